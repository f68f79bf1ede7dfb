#!/bin/bash
# How a playback ends, read from the last line of its block: the replay
# that walks into the exit with every objective met (the doors test ground
# through doors, a key door, a switched gate and up a lift) ends
# "complete"; the training solution stopped short of the exit runs out
# of frames ("unfinished"); the hero whose Extreme clock runs out is "dead";
# and a hero who stands still for twenty seconds on Extreme on a stage whose
# limit is longer (or that has none) is still alive when the frames end.
set -eu
BUILD=$1
SOURCE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
ln -s "$BUILD/quarrow-test.pak" "$work/run/quarrow.pak"
cd "$work/run"

outcome() {
    "$BUILD/quarrow-replay" write "$1" "$work/replay.dat"
    rm -f config keyboard.cfg joystick.cfg
    "$BUILD/quarrow" -playback "$work/replay.dat" > "$work/out" 2>&1
    sed -n '/ACTUAL PLAYBACK DATA/,$ s/^Outcome     : //p' "$work/out"
}

idle() {
    printf 'map data/%s\nseed 5\nskill 3\n1200 none\n' "$1" > "$work/idle_$1.txt"
    echo "$work/idle_$1.txt"
}

grep -v "^300 right$" "$SOURCE/tests/solutions/practice.txt" > "$work/short.txt"
cases=(
    "doors_course|$SOURCE/tests/replays/doors_course.txt|complete"
    "short walk|$work/short.txt|unfinished"
    "objects_timeup|$SOURCE/tests/replays/objects_timeup.txt|dead"
    "idle practice|$(idle practice)|unfinished"
    "idle spaceStation|$(idle spaceStation)|unfinished"
    "idle finalBattle|$(idle finalBattle)|unfinished"
)
failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r name script expected <<< "$c"
    got=$(outcome "$script")
    if [ "$got" != "$expected" ]; then
        echo "FAIL $name: outcome '$got', expected '$expected'"
        tail -8 "$work/out"
        failures=$((failures + 1))
    else
        echo "ok $name: $got"
    fi
    if [ "$expected" = unfinished ] && ! grep -q "END OF REPLAY" "$work/out"; then
        echo "FAIL $name: a playback that runs out of frames says so before its block"
        failures=$((failures + 1))
    fi
done
exit $failures
