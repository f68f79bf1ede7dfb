#!/bin/bash
# An installed game run from any folder: the archive comes from the data
# folder, the player's files go to the XDG folder, the work files to the
# runtime folder (and are gone at exit), and nothing is written where the
# game was started. A user folder that cannot be made is a clear message.
set -u
BUILD=$1
SOURCE=$2
Q=$BUILD/quarrow
fail=0
bad() { echo "FAIL: $*"; fail=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/data" "$work/runtime"
ln -s "$BUILD/quarrow.pak" "$work/data/quarrow.pak"
"$BUILD/quarrow-replay" write "$SOURCE/tests/solutions/practice.txt" "$work/replay.dat" > /dev/null

installed() {
    (cd "$work/start" && env QUARROW_DATA_DIR="$work/data" XDG_DATA_HOME="$work/xdg" \
        XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" "$Q" "$@")
}

out=$(installed --help); rc=$?
[ $rc -eq 0 ] || bad "--help from any folder exits $rc"
echo "$out" | grep -qF "Data archive:       $work/data/quarrow.pak" || bad "--help names the installed archive"
echo "$out" | grep -qF "Settings and saves: $work/xdg/quarrow/" || bad "--help names the XDG folder"
echo "$out" | grep -qF "Work files:         $work/runtime/quarrow/" || bad "--help names the runtime folder"

installed -playback "$work/replay.dat" > "$work/out" 2>&1 || bad "the replay did not run: $(tail -3 "$work/out")"
[ -z "$(ls -A "$work/start")" ] || bad "files written in the starting folder: $(ls -A "$work/start")"
[ -f "$work/xdg/quarrow/config" ] || bad "no config in the XDG folder"
[ -d "$work/runtime/quarrow" ] || bad "no work folder in the runtime folder"
[ -z "$(ls -A "$work/runtime/quarrow" 2>/dev/null)" ] || bad "work files left behind: $(ls -A "$work/runtime/quarrow")"
[ ! -e "$work/home" ] || bad "HOME was used although XDG_DATA_HOME was set"

# without XDG_DATA_HOME the folder is ~/.local/share/quarrow, and without
# a runtime folder the work files go there too
(cd "$work/start" && env -u XDG_DATA_HOME -u XDG_RUNTIME_DIR QUARROW_DATA_DIR="$work/data" HOME="$work/home" \
    "$Q" -playback "$work/replay.dat" > "$work/out2" 2>&1) || bad "the replay under HOME did not run"
[ -f "$work/home/.local/share/quarrow/config" ] || bad "no config under HOME"
[ ! -e "$work/home/.local/share/quarrow/font.ttf" ] || bad "the font work file was left behind"

# a file where the user folder should be
touch "$work/blocked"
out=$(cd "$work/start" && env QUARROW_DATA_DIR="$work/data" XDG_DATA_HOME="$work/blocked" "$Q" -noaudio); rc=$?
[ $rc -eq 1 ] || bad "an impossible user folder exits $rc"
echo "$out" | grep -qF "cannot create or write the folder $work/blocked/quarrow/" || bad "no clear message: $out"

[ $fail -eq 0 ] && echo "desktop files ok"
exit $fail
