#!/bin/bash
# Control scripts become replay files in the recording layout and read back.
set -eu
BUILD=$1
R=$BUILD/quarrow-replay
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/walk.txt" <<'SCRIPT'
map data/practice   # the stage
seed 42
60 right
1 right+jump
649 none
SCRIPT
"$R" write "$work/walk.txt" "$work/walk.dat"
# 710 frames and the closing zero frame: two blocks after the 4120-byte header
[ "$(stat -c %s "$work/walk.dat")" -eq $((4120 + 2 * 5850)) ]
"$R" read "$work/walk.dat" > "$work/back.txt"
grep -qx 'map data/practice' "$work/back.txt"
grep -qx 'seed 42' "$work/back.txt"
grep -qx '60 right' "$work/back.txt"
grep -qx '1 right+jump' "$work/back.txt"
grep -qx '650 none' "$work/back.txt"

printf 'map x\n5 left+dance\n' > "$work/bad.txt"
if "$R" write "$work/bad.txt" "$work/bad.dat" 2> "$work/err.txt"; then echo "FAIL: bad control accepted"; exit 1; fi
grep -q 'bad.txt:2' "$work/err.txt"
printf '5 left\n' > "$work/nomap.txt"
if "$R" write "$work/nomap.txt" "$work/nomap.dat" 2>/dev/null; then echo "FAIL: script without map accepted"; exit 1; fi
echo "replay tool ok"
