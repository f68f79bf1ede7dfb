#!/bin/bash
# The sound and music tools themselves: a note comes out at its pitch in all
# three module formats (an octave or tuning slip would pass every loader),
# a recipe's pitch is its pitch, and bad sources are refused with the file
# and line of the fault. Needs openmpt123 and python3.
set -u
BUILD=$1
MUSIC=$BUILD/quarrow-music
SFX=$BUILD/quarrow-sfx
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

# Frequency of the first channel between 1 s and 3 s, by zero crossings.
cat > "$WORK/freq.py" <<'EOF'
import struct, sys, wave
w = wave.open(sys.argv[1])
ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
data = struct.unpack('<%dh' % (n * ch), w.readframes(n))[::ch]
start = int(float(sys.argv[2]) * rate)
part = data[start:start + 2 * rate]
rises = sum(1 for i in range(1, len(part)) if part[i - 1] < 0 <= part[i])
print(rises / 2.0)
EOF
near() { python3 -c "import sys; sys.exit(0 if abs($1 / $2 - 1) < 0.015 else 1)"; }

# --- pitch in every format: A4 on an instrument made at C5, and E5, each
# held for seconds on a sample whose loop starts after its layer's default
# length ---
cat > "$WORK/tune.score" <<'EOF'
instrument tone
  base C5
  hold 0.3
  layer sine
  env 0.001 0.01 1 0
end
pattern p
  1 tone /32 : A4 E5
end
order p
EOF
for ext in mod xm s3m; do
  "$MUSIC" "$WORK/tune.score" "$WORK/tune.$ext" || { problem "tune.$ext not compiled"; continue; }
  openmpt123 --quiet --force --no-float --render "$WORK/tune.$ext" >/dev/null 2>&1
  a=$(python3 "$WORK/freq.py" "$WORK/tune.$ext.wav" 0.5)
  e=$(python3 "$WORK/freq.py" "$WORK/tune.$ext.wav" 4.5)
  near "$a" 440 || problem "$ext: A4 plays at $a Hz"
  near "$e" 659.26 || problem "$ext: E5 plays at $e Hz"
done

# --- an effect's pitch ---
printf 'layer sine\nlength 3\nnote A4\nenv 0.01 0.01 1 0.01\n' > "$WORK/a.sfx"
"$SFX" "$WORK/a.sfx" "$WORK/a.wav" || problem "a.sfx not synthesized"
a=$(python3 "$WORK/freq.py" "$WORK/a.wav" 0.5)
near "$a" 440 || problem "effect A4 plays at $a Hz"

# --- bad sources: each must fail and name the file and line ---
refuse() {  # tool, extension, expected line, text
  local src="$WORK/bad.$2"
  printf "$4" > "$src"
  out=$("$1" "$src" "$WORK/out.${5:-mod}" 2>&1) && { problem "accepted: $4"; return; }
  echo "$out" | grep -q "bad.$2:$3:" || problem "no place for '$4': $out"
}
refuse "$SFX" sfx 2 'layer sine\nwobble 3\n' wav
refuse "$SFX" sfx 1 'freq 440\nlayer sine\n' wav
refuse "$SFX" sfx 3 'layer sine\nlength 1\nenv 1 2\n' wav
refuse "$SFX" sfx 1 'layer plucked\n' wav
INST='instrument t\n  layer sine\n  length 0.1\nend\n'
refuse "$MUSIC" score 6 "${INST}pattern p\n  1 t : H4\nend\norder p\n"
refuse "$MUSIC" score 6 "${INST}pattern p\n  1 t : r\nend\norder p\n"
refuse "$MUSIC" score 6 "${INST}pattern p\n  1 t : \$nothing\nend\norder p\n"
refuse "$MUSIC" score 6 "${INST}pattern p\n  5 t : C4\nend\norder p\n"
refuse "$MUSIC" score 6 "${INST}pattern p\n  chords Qm\nend\norder p\n"
refuse "$MUSIC" score 6 "${INST}pattern p\n  1 t : C4\n"
refuse "$MUSIC" score 8 "${INST}pattern p\n  1 t : C4\nend\norder q\n"
refuse "$MUSIC" score 6 "${INST}pattern p\n  1 t /32 : C4 C4 C4\nend\norder p\n"
# A MOD part reaches two octaves below its base and eleven semitones above.
"$MUSIC" <(printf "${INST}pattern p\n  1 t : C6\nend\norder p\n") "$WORK/high.mod" 2>/dev/null &&
  problem "a MOD note an octave above its base was accepted"
"$MUSIC" <(printf "${INST}pattern p\n  1 t : C6\nend\norder p\n") "$WORK/high.xm" ||
  problem "an XM note an octave above its base was refused"

[ $fail -eq 0 ] && echo "audio tools OK"
exit $fail
