#!/bin/bash
# Start-up of the graphics against small archives: without the font the
# program prints the font report and ends with status 1, leaving no work
# file; with the font but without a required picture it ends on the fatal
# message (at once, as nobody can press Escape on the dummy display).
set -u
BUILD=$1
Q=$BUILD/quarrow
PAK=$BUILD/quarrow-pak
fail=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1"; echo "  expected: $2"; echo "  got:      $3"; fail=1; fi; }
contains() { if ! grep -qF -- "$2" <<<"$3"; then echo "FAIL: $1"; echo "  missing: $2"; echo "  in: $3"; fail=1; fi; }

FONT=$BUILD/pakroot/data/vera.ttf
[ -f "$FONT" ] || FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# A 1x1 24-bit BMP; the picture loader reads it whatever the entry is named.
tinyPicture() {
  printf '\x42\x4d\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x04\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x40\x80\xc0\x00' > "$1"
}

WORK=$(mktemp -d /tmp/quarrow-gfx-start.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# 1. no font in the archive
mkdir -p "$WORK/nofont/tree/data" "$WORK/nofont/run"
echo "@EOF@" > "$WORK/nofont/tree/data/readme"
"$PAK" build "$WORK/nofont/run/quarrow.pak" "$WORK/nofont/tree" || fail=1
echo stale > "$WORK/nofont/run/font.ttf"
out=$(cd "$WORK/nofont/run" && "$Q" -noaudio 2>&1); rc=$?
check "no font: exit status" 1 $rc
contains "no font: report" "Unable to load font. The game cannot continue without it." "$out"
contains "no font: archive line" "Expected location of PAK file: quarrow.pak" "$out"
contains "no font: work folder line" "Location of TMP directory: " "$out"
check "no font: no work file left" "" "$(ls "$WORK/nofont/run" | grep font.ttf)"

# 2. the font but no medal icons
mkdir -p "$WORK/nopic/tree/data" "$WORK/nopic/tree/gfx/main" "$WORK/nopic/run"
cp "$FONT" "$WORK/nopic/tree/data/vera.ttf"
tinyPicture "$WORK/nopic/tree/gfx/main/medal_bronze_1.png"
"$PAK" build "$WORK/nopic/run/quarrow.pak" "$WORK/nopic/tree" || fail=1
out=$(cd "$WORK/nopic/run" && timeout 30 "$Q" -noaudio 2>&1); rc=$?
check "missing picture: exit status" 1 $rc
contains "missing picture: fatal message" \
  "A required file (gfx/main/award_star_silver_3.png) was not found in PAK file" "$out"
check "missing picture: font work file removed at exit" "" "$(ls "$WORK/nopic/run" | grep font.ttf)"

exit $fail
