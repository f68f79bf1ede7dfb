#!/bin/bash
# A game recorded with -record plays back to the same end: the hero is
# steered with real key presses on a virtual X display (Xvfb and xdotool),
# Escape ends the recording, and the headless playback must reach the
# score and time written into the recording's header.
set -eu
BUILD=$1
work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# options of our own: blood on or off changes the random draws
mkdir "$work/run"
ln -s "$BUILD/quarrow.pak" "$work/run/quarrow.pak"
cd "$work/run"

# 77 is the test's "skipped" status (SKIP_RETURN_CODE), so CTest shows the
# test as not run instead of passed
if ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null; then
    echo "skipped: recording needs Xvfb and xdotool"
    exit 77
fi

# a display number of our own, so other virtual displays are left alone
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -1 "$work/display")"

hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# One recording: the game starts, and after `settle` seconds (loading and the
# second of black before the first frame) the keys are played.
record_once() {
    local settle=$1
    rm -f "$work/rec.dat"
    env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$BUILD/quarrow" -map data/grasslands1 -record "$work/rec.dat" \
        > "$work/record.out" 2>&1 &
    game=$!
    local window
    window=$(timeout 30 xdotool search --sync --name Quarrow | head -1)
    xdotool mousemove 160 120 click 1
    xdotool windowfocus --sync "$window"
    sleep "$settle"
    xdotool keydown Right keydown x
    sleep 1.5
    xdotool keyup x
    hold b 0.1
    sleep 1.0
    xdotool keyup Right
    hold a 0.1        # the jetpack, which Extreme always gives
    hold b 0.6
    sleep 2           # no shot left in the air when the recording stops
    hold Escape 0.1
    local status=0
    wait "$game" || status=$?
    game=""
    if [ "$status" -ne 0 ]; then
        echo "FAIL: the recording ended with status $status"
        cat "$work/record.out"
        exit 1
    fi
    "$BUILD/quarrow-replay" read "$work/rec.dat" > "$work/rec.txt"
    grep -q 'right+fire' "$work/rec.txt"
}

# On a busy machine loading can outlast the wait, and the first keys then
# land before the stage: such a take is recorded again with a longer wait.
recorded=0
for settle in 3 6 12; do
    if record_once "$settle"; then
        recorded=1
        break
    fi
done
if [ "$recorded" -ne 1 ]; then
    echo "FAIL: the key presses did not reach the recording"
    cat "$work/rec.txt"
    exit 1
fi

SDL_VIDEODRIVER=dummy "$BUILD/quarrow" -playback "$work/rec.dat" > "$work/play.out" 2>&1
field() {
    sed -n "/$1/,\$p" "$work/play.out" | sed -n "s/^$2 *: //p" | head -1
}
seconds() {
    echo "$1" | awk '{ gsub(/[hms]/, ""); print $1 * 3600 + $2 * 60 + $3 }'
}
recordedScore=$(field 'REPLAY HEADER DATA' Score)
playedScore=$(field 'ACTUAL PLAYBACK DATA' Score)
recordedTime=$(seconds "$(field 'REPLAY HEADER DATA' Time)")
playedTime=$(seconds "$(field 'ACTUAL PLAYBACK DATA' Time)")
# Playback runs the closing empty frame the recording stopped before, which
# may finish one more second of the clock.
if [ "$recordedScore" != "$playedScore" ] || [ "$playedTime" -lt "$recordedTime" ] ||
    [ "$playedTime" -gt $((recordedTime + 1)) ]; then
    echo "FAIL: recorded score $recordedScore in ${recordedTime}s, played back score $playedScore in ${playedTime}s"
    cat "$work/play.out"
    exit 1
fi
echo "recording played back: score $playedScore, ${playedTime}s"
