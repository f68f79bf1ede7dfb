#!/bin/bash
# The replays that walk into the exit with every objective met (the
# training stage, and the doors test ground, where the way leads through
# doors, a key door, a switched gate and up a lift) must end with the
# mission (completed, beamed out), not by running out of recorded frames;
# the training walk stopped short of the exit must not.
set -eu
BUILD=$1
SOURCE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
ln -s "$BUILD/quarrow.pak" "$work/run/quarrow.pak"
cd "$work/run"

play() {
    "$BUILD/quarrow-replay" write "$1" "$work/replay.dat"
    rm -f config keyboard.cfg joystick.cfg
    "$BUILD/quarrow" -playback "$work/replay.dat" > "$work/out" 2>&1
}

failures=0
for name in practice_exit doors_course; do
    play "$SOURCE/tests/replays/$name.txt"
    if grep -q "END OF REPLAY" "$work/out"; then
        echo "FAIL $name: the recording ran out; the exit did not end the mission"
        failures=$((failures + 1))
    else
        echo "ok $name: the mission ended at the exit"
    fi
done
# the walk without its last stretch stops short of the exit
grep -v "^300 right$" "$SOURCE/tests/replays/practice_exit.txt" > "$work/short.txt"
play "$work/short.txt"
if ! grep -q "END OF REPLAY" "$work/out"; then
    echo "FAIL short walk: the mission ended before the hero reached the exit"
    failures=$((failures + 1))
else
    echo "ok short walk: the recording ran out before the exit"
fi
exit $failures
