#!/bin/bash
# One control script played back headless, twice: both playbacks must print
# the same block, reach the score and time of the script's
# "# expect score N time T" line, and, where an outcome is asked for (the
# stage solutions ask for "complete"), end that way.
# usage: play_script.sh BUILD SCRIPT [OUTCOME]
set -eu
BUILD=$1
SCRIPT=$2
OUTCOME=${3:-}
name=$(basename "$SCRIPT" .txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game reads and writes its options in the working folder, and blood
# on or off changes what the random numbers are drawn for: every playback
# starts from the default options in a folder of its own. The test archive
# is the game's own with the test grounds added.
mkdir "$work/run"
ln -s "$BUILD/quarrow-test.pak" "$work/run/quarrow.pak"
cd "$work/run"

"$BUILD/quarrow-replay" write "$SCRIPT" "$work/$name.dat"
# -timedemo plays the same frames as -playback, only without waiting for the
# clock, so a stage that takes minutes to play is checked in seconds.
for run in 1 2; do
    rm -f config keyboard.cfg joystick.cfg
    if ! "$BUILD/quarrow" -timedemo "$work/$name.dat" > "$work/$run.out" 2>&1; then
        echo "FAIL $name: playback $run did not end cleanly"
        tail -20 "$work/$run.out"
        exit 1
    fi
done
# the block without the timedemo's own line of frame times, which vary
block() {
    sed -n '/ACTUAL PLAYBACK DATA/,$p' "$1" | grep -v '^Timedemo '
}
if [ "$(block "$work/1.out")" != "$(block "$work/2.out")" ]; then
    echo "FAIL $name: two playbacks of one file differ"
    diff <(block "$work/1.out") <(block "$work/2.out") || true
    exit 1
fi
actual=$(block "$work/1.out")
echo "$actual"
score=$(echo "$actual" | sed -n 's/^Score *: //p')
time=$(echo "$actual" | sed -n 's/^Time *: //p')
outcome=$(echo "$actual" | sed -n 's/^Outcome *: //p')
expected=$(sed -n 's/^# expect score \([0-9-]*\) time \(.*\)$/\1|\2/p' "$SCRIPT")
status=0
if [ -n "$OUTCOME" ] && [ "$outcome" != "$OUTCOME" ]; then
    echo "FAIL $name: the playback ended '$outcome', not '$OUTCOME'"
    status=1
fi
if [ "$score|$time" != "$expected" ]; then
    echo "FAIL $name: reached score $score, time $time; the script expects ${expected/|/, time }"
    echo "  (a change of the stage or of the game's rules moves a replay: play it again"
    echo "   and record the new result in the script's expect line)"
    status=1
fi
exit $status
