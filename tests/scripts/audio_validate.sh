#!/bin/bash
# The generated sounds and music, checked by players that are not ours:
# every entry the game asks for by name is staged; every effect is a clean
# 16-bit mono WAV; every module loads in openmpt123 and xmp without
# complaint, is in the format its name says, plays at least a minute,
# renders neither silent nor clipped and keeps sounding across its loop.
# Needs openmpt123, xmp, sox and python3.
set -u
BUILD=$1
SOURCE=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
STAGE=$BUILD/pakroot
fail=0
problem() { echo "FAIL: $*"; fail=1; }

for tool in openmpt123 xmp sox python3; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# --- names the game loads ---
SOUNDS="waterIn waterOut item pistol rico1 rico2 machinegun death1 death2 death3
  grenade rocket fireball punch splat teleport1 teleport2 teleport3 weaponPickup laser
  elecDeath1 elecDeath2 elecDeath3 doorLocked doorOpen switch drowning gulp eat throw
  grenadeBounce doorOpened plasma electricity1 electricity2 electricity3 clang
  fireCrackle clock pop1 stoneBreak cheer menu select tankBeam tankBeamFire
  droidChangeFreq droidFreakOut tarvexSplit tarvexPain tarvexDie"
MUSIC="helmet-shake.mod forAFriend.mod friendDied.mod commando.xm daisyChain2.mod
  sweetDreams.xm autumnsDawning.s3m"
for s in $SOUNDS; do
  [ -f "$STAGE/sound/$s.wav" ] || problem "sound/$s.wav is missing"
done
[ -f "$STAGE/sound/Lock And Load!!!" ] || problem "sound/Lock And Load!!! is missing"
for m in $MUSIC; do
  [ -f "$STAGE/music/$m" ] || problem "music/$m is missing"
done
# The names the READMEs promise to the stage authors exist too.
for name in $(grep -ho '`\(sound\|music\)/[A-Za-z0-9._-]\+`' \
                "$SOURCE/content/sound/README.md" "$SOURCE/content/music/README.md" | tr -d '`' | sort -u); do
  [ -f "$STAGE/$name" ] || problem "$name is documented but not staged"
done

# --- effects ---
python3 - "$STAGE/sound" <<'EOF' || fail=1
import os, struct, sys, wave
folder = sys.argv[1]
bad = 0
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    try:
        w = wave.open(path, 'rb')
    except Exception as e:
        print('FAIL: %s is not a WAV: %s' % (name, e)); bad = 1; continue
    # Ambiences may use half the mixer's rate: they are long and dark.
    if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() not in (11025, 22050):
        print('FAIL: %s is not 16-bit mono at 22050 or 11025 Hz' % name); bad = 1
        continue
    n = w.getnframes()
    data = struct.unpack('<%dh' % n, w.readframes(n))
    peak = max(abs(s) for s in data) / 32768.0
    mean = sum(data) / float(n) / 32768.0
    loop = name.startswith('amb')
    if peak >= 10 ** (-1.0 / 20) or peak < 0.05:
        print('FAIL: %s peaks at %.3f (must be loud but below -1 dBFS)' % (name, peak)); bad = 1
    if abs(mean) > 0.002:
        print('FAIL: %s has a DC offset of %.4f' % (name, mean)); bad = 1
    if loop:
        # An ambience loops forever: the step from its end to its start is
        # no bigger than the steps inside it.
        steps = (sum((data[i] - data[i - 1]) ** 2 for i in range(1, n)) / (n - 1)) ** 0.5
        jump = abs(data[-1] - data[0])
        if jump > 4 * steps or n < w.getframerate() * 3:
            print('FAIL: %s does not loop cleanly (jump %d, usual step %d, %d samples)'
                  % (name, jump, steps, n)); bad = 1
        # No swell or dip at the seam: both ends as loud as the whole.
        rms = lambda part: (sum(s * s for s in part) / len(part)) ** 0.5
        whole, half = rms(data), w.getframerate() // 2
        for end in (data[:half], data[-half:]):
            if not whole / 2 < rms(end) < whole * 2:
                print('FAIL: %s changes loudness at its seam' % name); bad = 1
    elif abs(data[0]) > 400 or abs(data[-1]) > 400:
        print('FAIL: %s starts or ends with a click' % name); bad = 1
sys.exit(bad)
EOF

# --- music ---
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
declare -A TYPE=([mod]="mod" [xm]="xm" [s3m]="s3m")
for f in "$STAGE"/music/*; do
  name=$(basename "$f")
  ext=${name##*.}
  info=$(openmpt123 --info "$f" 2>&1)
  echo "$info" | grep -qi 'warn' && problem "$name: openmpt123 warns: $(echo "$info" | grep -i warn)"
  echo "$info" | grep -q "^Type\.*: ${TYPE[$ext]:-none} " || problem "$name is not a ${ext} module"
  duration=$(echo "$info" | awk '/^Duration/ { split($2, t, ":"); print t[1] * 60 + t[2] }')
  python3 -c "import sys; sys.exit(0 if float('${duration:-0}') >= 60 else 1)" ||
    problem "$name plays only ${duration:-0} s before it loops"
  # xmp exits 0 whatever happens; what it prints tells.
  loaded=$(xmp --load-only "$f" 2>&1 | awk -F': ' '/^Module type/ { print $2 }')
  case "$ext:$loaded" in
    mod:*M.K.* | xm:*XM* | s3m:*S3M*) ;;
    *) problem "xmp does not load $name as $ext (${loaded:-not loaded})" ;;
  esac
  # Rendered twice through, so the loop point lies inside the render.
  cp "$f" "$WORK/$name"
  openmpt123 --quiet --force --no-float --samplerate 22050 --repeat 1 --render "$WORK/$name" >/dev/null 2>&1 ||
    { problem "openmpt123 cannot render $name"; continue; }
  stats=$(sox "$WORK/$name.wav" -n stats 2>&1)
  peak=$(echo "$stats" | awk '/^Pk lev dB/ { print $4 }')
  rms=$(echo "$stats" | awk '/^RMS lev dB/ { print $4 }')
  python3 -c "import sys; sys.exit(0 if -40 < float('$rms') and float('$peak') < -0.5 else 1)" ||
    problem "$name renders at peak $peak dB, RMS $rms dB (silent or clipping)"
  around=$(sox "$WORK/$name.wav" -n trim "$(python3 -c "print(float('$duration') - 1)")" 2 stats 2>&1 |
           awk '/^RMS lev dB/ { print $4 }')
  python3 -c "import sys; sys.exit(0 if float('${around:--999}'.replace('-inf', '-999')) > -45 else 1)" ||
    problem "$name falls silent around its loop point (RMS $around dB)"
  xmp --quiet -o "$WORK/xmp.wav" "$f" >/dev/null 2>&1 || problem "xmp cannot render $name"
  xrms=$(sox "$WORK/xmp.wav" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  python3 -c "import sys; sys.exit(0 if float('${xrms:--999}'.replace('-inf', '-999')) > -40 else 1)" ||
    problem "$name renders silent in xmp"
done

[ $fail -eq 0 ] && echo "audio content OK"
exit $fail
