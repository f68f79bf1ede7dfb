#!/bin/bash
# Every control script in tests/replays/ is played back headless: the run
# must reach the end of its recording, finish with the score and time its
# "# expect score N time T" line names, and print the same twice over.
set -eu
BUILD=$1
SOURCE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game reads and writes its options in the working folder, and blood
# on or off changes what the random numbers are drawn for: every playback
# starts from the default options in a folder of its own.
mkdir "$work/run"
ln -s "$BUILD/quarrow-test.pak" "$work/run/quarrow.pak"
cd "$work/run"

# The block of lines after a header line in the program's output.
block() {
    sed -n "/$1/,\$p" "$2" | sed -n '2,5p'
}

failures=0
for script in "$SOURCE"/tests/replays/*.txt; do
    name=$(basename "$script" .txt)
    "$BUILD/quarrow-replay" write "$script" "$work/$name.dat"
    for run in 1 2; do
        rm -f config keyboard.cfg joystick.cfg
        if ! "$BUILD/quarrow" -playback "$work/$name.dat" > "$work/$name.$run.out" 2>&1; then
            echo "FAIL $name: playback $run did not end cleanly"
            failures=$((failures + 1))
        fi
    done
    if ! cmp -s "$work/$name.1.out" "$work/$name.2.out"; then
        echo "FAIL $name: two playbacks of one file differ"
        diff "$work/$name.1.out" "$work/$name.2.out" || true
        failures=$((failures + 1))
    fi
    actual=$(block 'ACTUAL PLAYBACK DATA' "$work/$name.1.out")
    score=$(echo "$actual" | sed -n 's/^Score *: //p')
    time=$(echo "$actual" | sed -n 's/^Time *: //p')
    expected=$(sed -n 's/^# expect score \([0-9-]*\) time \(.*\)$/\1|\2/p' "$script")
    if [ "$score|$time" != "$expected" ]; then
        echo "FAIL $name: reached score $score, time $time; the script expects ${expected/|/, time }"
        echo "  (a change of the stage or of the game's rules moves a replay: play it again"
        echo "   and record the new result in the script's expect line)"
        failures=$((failures + 1))
    else
        echo "ok $name: score $score, time $time"
    fi
done
exit $failures
