#!/bin/bash
# Instructions per mission frame, start-up and stage load cost and peak
# memory of every control script in tests/solutions/ and tests/replays/
# (or of the scripts named), played back headless with -timedemo.
# Instructions are counted by callgrind, which the game asks for one dump
# per mission frame: unlike wall time on a shared machine they do not
# move from run to run. Peak RSS comes from a separate run without valgrind.
# usage: bench/frame_cost.sh BUILD [SCRIPT...]
# Takes minutes per stage (callgrind runs the game about 50 times slower).
set -eu
BUILD=$(cd "$1" && pwd)
shift
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
    set -- "$SOURCE"/tests/solutions/*.txt "$SOURCE"/tests/replays/*.txt
fi
# the handheld's frame: 533 MHz at 60 frames/s, and half of it
BUDGET=4300000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
ln -s "$BUILD/quarrow-test.pak" "$work/run/quarrow.pak"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

printf '%-28s %6s %8s %8s %8s %6s %10s %8s\n' script frames p50_M p99_M max_M over load_M rss_MiB
for script in "$@"; do
    name=$(basename "$(dirname "$script")")/$(basename "$script" .txt)
    "$BUILD/quarrow-replay" write "$script" "$work/replay.dat" > /dev/null
    rm -rf "$work/cg"
    mkdir "$work/cg"
    (
        cd "$work/run"
        rm -f config keyboard.cfg joystick.cfg
        valgrind --tool=callgrind --dump-instr=no --compress-pos=no \
            --callgrind-out-file="$work/cg/out" "$BUILD/quarrow" -timedemo "$work/replay.dat" > "$work/play.out" 2>&1
        rm -f config keyboard.cfg joystick.cfg
        /usr/bin/time -f '%M' -o "$work/rss" "$BUILD/quarrow" -playback "$work/replay.dat" > /dev/null 2>&1
    )
    # dump 1 is start-up and stage load, each later numbered dump one
    # mission frame; the unnumbered one is the shutdown
    for f in $(ls "$work/cg" | grep '^out\.[0-9]*$' | sort -t. -k2 -n); do
        sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$work/cg/$f"
    done > "$work/counts"
    rss=$(cat "$work/rss")
    python3 - "$name" "$work/counts" "$BUDGET" "$rss" <<'PY'
import sys
name, path, budget, rss = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
counts = [int(line) for line in open(path) if line.strip()]
load, frames = counts[0], sorted(counts[1:])
def pick(p):
    return frames[(len(frames) - 1) * p // 100] / 1e6
over = sum(1 for c in frames if c > budget)
print("%-28s %6d %8.2f %8.2f %8.2f %6d %10.1f %8.1f" % (name, len(frames), pick(50), pick(99), frames[-1] / 1e6, over,
                                                  load / 1e6, rss / 1024.0))
PY
done
