#!/bin/bash
# Instructions per mission frame, start-up and stage load cost and peak
# memory of every control script in tests/solutions/ and tests/replays/
# (or of the scripts named), played back headless with -timedemo.
# Columns: mission frames; p50, p99 and max instructions per frame and the
# frames over half the handheld's frame; start-up (everything before the
# first mission frame); the stage load alone, the zlib inflation of what
# it takes from the archive, and the load against its goal of 3x that
# inflation plus 10 ms of the handheld (1.00 = on the goal); peak RSS.
# The Space Station's three-second arrival, shown before its first mission
# frame, is left out of start-up.
# Instructions are counted by callgrind, which the game asks for one dump
# per mission frame: unlike wall time on a shared machine they do not
# move from run to run. Peak RSS comes from a separate run without valgrind.
# The mixer's thread is left out: on the handheld it mixes 735 samples a
# frame whatever the game draws.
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

# the handheld's 533 MHz: 10 ms of its time, in instructions at one a cycle
TEN_MS=5330000
printf '%-28s %6s %7s %7s %7s %5s %9s %7s %8s %9s %7s\n' script frames p50_M p99_M max_M over startup_M load_M inflate_M load/goal rss_MiB
for script in "$@"; do
    name=$(basename "$(dirname "$script")")/$(basename "$script" .txt)
    "$BUILD/quarrow-replay" write "$script" "$work/replay.dat" > /dev/null
    rm -rf "$work/cg"
    mkdir "$work/cg"
    (
        cd "$work/run"
        rm -f config keyboard.cfg joystick.cfg
        valgrind --tool=callgrind --separate-threads=yes --dump-instr=no \
            --callgrind-out-file="$work/cg/out" "$BUILD/quarrow" -timedemo "$work/replay.dat" > "$work/play.out" 2>&1
        rm -f config keyboard.cfg joystick.cfg
        /usr/bin/time -f '%M' -o "$work/rss" "$BUILD/quarrow" -timedemo "$work/replay.dat" > /dev/null 2>&1
    )
    # every numbered dump is named by the game: start-up, stage load,
    # start-up after the stage load, then one per mission frame; the
    # unnumbered one is the shutdown. Only the game's own thread (-01) is
    # counted: the mixer's thread runs by the clock, and under callgrind the
    # clock runs fifty times too fast for the game.
    : > "$work/counts"
    grep -H -E '^(desc: Trigger: Client Request: |totals: )' "$work"/cg/out.*-01 |
        sed -e 's/^.*\/out\.\([0-9]*\)-01:desc: Trigger: Client Request: /\1 what /' \
            -e 's/^.*\/out\.\([0-9]*\)-01:totals: *\([0-9]*\).*/\1 total \2/' |
        sort -s -n -k1,1 > "$work/dumps"
    while read -r part kind value; do
        if [ "$kind" = what ]; then
            what=$value
            continue
        fi
        inflate=0
        if [ "$what" = "stage load" ]; then
            # what the stage takes from the archive, inflated by zlib
            inflate=$(callgrind_annotate --inclusive=yes "$work/cg/out.$part-01" 2>/dev/null |
                sed -n 's/^ *\([0-9,]*\) .*:uncompress \[.*/\1/p' | head -1 | tr -d ,)
        fi
        printf '%s\t%s\t%s\n' "$what" "$value" "${inflate:-0}" >> "$work/counts"
    done < "$work/dumps"
    rss=$(cat "$work/rss")
    python3 - "$name" "$work/counts" "$BUDGET" "$rss" "$TEN_MS" <<'PY'
import sys
name, path, budget, rss, ten_ms = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
frames, startup, load, inflate = [], 0, 0, 0
for line in open(path):
    what, total, inflated = line.rstrip("\n").split("\t")
    if what == "mission frame":
        frames.append(int(total))
    elif what == "arrival":
        # the Space Station's 180 shown arrival frames are play, not start-up
        continue
    elif not frames:
        startup += int(total)
        if what == "stage load":
            load, inflate = int(total), int(inflated)
frames.sort()
def pick(p):
    return frames[(len(frames) - 1) * p // 100] / 1e6
over = sum(1 for c in frames if c > budget)
goal = 3 * inflate + ten_ms
print("%-28s %6d %7.2f %7.2f %7.2f %5d %9.1f %7.1f %8.2f %9.2f %7.1f" % (
    name, len(frames), pick(50), pick(99), frames[-1] / 1e6, over, startup / 1e6, load / 1e6, inflate / 1e6,
    load / goal, rss / 1024.0))
PY
done
