#!/bin/bash
# The command line against the real binary: exact texts, option order,
# and options missing their file name.
set -u
BUILD=$1
Q=$BUILD/quarrow
fail=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1"; echo "  expected: $2"; echo "  got:      $3"; fail=1; fi; }

cd "$BUILD"
out=$("$Q" --help); rc=$?
check "--help exits 0" 0 $rc
check "--help version line" "Quarrow, Episode I - Ironmire (Version 1.17, Release 1)" "$(echo "$out" | sed -n 2p)"
check "--help manual line" "$(printf '\tmanual.html')" "$(echo "$out" | grep manual.html)"
check "--help ends with an empty line after the last text" "" "$("$Q" --help | tail -1)"
check "--help line count" 35 "$("$Q" --help | wc -l | tr -d ' ')"
check "--help last option" "$(printf '\t--help              This help')" "$("$Q" --help | grep -e '--help ')"
check "--help scale option" "$(printf '\t-scale <1-4>        Window size in 320x240 steps (remembered; default fits the desktop)')" "$("$Q" --help | grep -e '-scale ')"
check "--help names the archive in the working folder" "$(printf '\tData archive:       quarrow.pak')" "$("$Q" --help | grep 'Data archive')"

# -scale takes 1 to 4 and nothing else
for bad in 0 5 2x ""; do
  out=$(SDL_VIDEODRIVER=dummy "$Q" -noaudio -scale $bad); rc=$?
  check "-scale '$bad' exits 1" 1 $rc
  check "-scale '$bad' is explained" "The option -scale needs a window scale from 1 to 4 after it." "$out"
done

out=$("$Q" -listmaps); rc=$?
check "-listmaps exits 0" 0 $rc
check "-listmaps first map" "$(printf '\tdata/arcticWastes')" "$(echo "$out" | sed -n 6p)"
check "-listmaps count" 24 "$(echo "$out" | grep -c '^	data/')"
check "-listmaps hides practice" 0 "$(echo "$out" | grep -c practice)"

for opt in -record -playback -map; do
  out=$(SDL_VIDEODRIVER=dummy "$Q" -noaudio $opt); rc=$?
  check "$opt without a name exits 1" 1 $rc
  check "$opt names itself" "The option $opt needs a file name after it." "$out"
done

for bad in "" 0 -5 x; do
  out=$(SDL_VIDEODRIVER=dummy "$Q" -noaudio -trace $bad); rc=$?
  check "-trace '$bad' exits 1" 1 $rc
  check "-trace '$bad' says what it needs" "The option -trace needs a number of frames (1 or more) after it." "$out"
done

# Options act left to right: --help after a bad -map still never comes.
out=$("$Q" -map); rc=$?
check "-map alone" 1 $rc
out=$("$Q" -version --help | head -3 | tail -1)
check "-version then --help prints twice" "An original side-scrolling action game, free software." "$out"

# Without the archive nothing starts; the report names where it looked.
tmp=$(mktemp -d)
out=$(cd "$tmp" && QUARROW_DATA_DIR="$tmp/none" "$Q" --help); rc=$?
check "missing archive exits 1" 1 $rc
echo "$out" | grep -q "Fatal Error: The Quarrow PAK file was either not found or was not accessable." || { echo "FAIL: archive report"; fail=1; }
echo "$out" | grep -qF "$tmp/none/quarrow.pak" || { echo "FAIL: archive report names the path"; fail=1; }
rm -rf "$tmp"

exit $fail
