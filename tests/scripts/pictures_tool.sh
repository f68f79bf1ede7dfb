#!/bin/bash
# The picture tool on small made-up sources: a good file builds paletted
# frames, mirrored frames and a sprite list line; bad files are refused
# with the file and line of the fault.
set -u
BUILD=$1
TOOL=$BUILD/quarrow-pics
SRC=$(dirname "$0")/../../content/gfx
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1"; echo "  expected: $2"; echo "  got:      $3"; fail=1; fi; }

mkdir -p "$WORK/good" "$WORK/out"
cp "$SRC/font.txt" "$WORK/good/"
cat > "$WORK/good/thing.pix" <<'PIX'
palette
k 101010 outline
r ff0000 red
end
frame a
kr.
rrk

flip b a
sprite ThingRight 10 0 0 a 5 b 7
mirror ThingLeft ThingRight
PIX
"$TOOL" build "$WORK/good" "$WORK/out" > /dev/null; rc=$?
check "good source builds" 0 $rc
check "frame doubled and paletted (colour type 3)" "00000006 00000004 08 03" \
  "$(od -An -tx1 -j16 -N10 "$WORK/out/gfx/sprites/thing/a.png" | tr -d ' \n' | sed 's/\(........\)\(........\)\(..\)\(..\)/\1 \2 \3 \4/')"
check "sprite line with its hue and the end marker" \
  "ThingRight 10 0 0 gfx/sprites/thing/a.png 5 gfx/sprites/thing/b.png 7 @none@ 0" \
  "$(sed -n 1p "$WORK/out/data/mainSprites")"
check "mirrored sprite uses mirrored frames" \
  "ThingLeft 10 0 0 gfx/sprites/thing/a_m.png 5 gfx/sprites/thing/b_m.png 7 @none@ 0" \
  "$(sed -n 2p "$WORK/out/data/mainSprites")"
check "list ends with @EOF@" "@EOF@" "$(tail -1 "$WORK/out/data/mainSprites")"
check "mirrored frame written" yes "$([ -f "$WORK/out/gfx/sprites/thing/b_m.png" ] && echo yes)"

"$TOOL" sheet "$WORK/good" "$WORK/sheet.png" 2 > /dev/null
check "contact sheet written" yes "$([ -s "$WORK/sheet.png" ] && echo yes)"

# A source whose sprite went away leaves no stale picture behind.
sed -i 's/^sprite.*//; s/^mirror.*//; s/^flip b a//' "$WORK/good/thing.pix"
"$TOOL" build "$WORK/good" "$WORK/out" > /dev/null
check "stale frame removed" no "$([ -f "$WORK/out/gfx/sprites/thing/b_m.png" ] && echo yes || echo no)"

bad() {  # name, source text, expected message part
  rm -rf "$WORK/bad" && mkdir -p "$WORK/bad" && cp "$SRC/font.txt" "$WORK/bad/"
  printf '%s\n' "$2" > "$WORK/bad/bad.pix"
  msg=$("$TOOL" build "$WORK/bad" "$WORK/badout" 2>&1 > /dev/null); rc=$?
  check "$1: refused" 1 $rc
  check "$1: names the place" 1 "$(echo "$msg" | grep -c "bad.pix:[0-9]*: .*$3")"
}
bad "unknown colour" "$(printf 'palette\nk 101010 x\nend\nframe a\nkz\n')" "colour 'z' not in palette"
bad "ragged rows" "$(printf 'palette\nk 101010 x\nend\nframe a\nkk\nk\n')" "rows of different lengths"
bad "missing frame" "$(printf 'palette\nk 101010 x\nend\nframe a\nk\n\nsprite S 0 0 0 nope 5\n')" "no frame nope"
bad "nine frames" "$(printf 'palette\nk 101010 x\nend\nframe a\nk\n\nsprite S 0 0 0 a 1 a 1 a 1 a 1 a 1 a 1 a 1 a 1 a 1\n')" "more than 8 frames"
bad "value shift wraps" "$(printf 'palette\nk f0f0f0 x\nend\nframe a\nk\n\nsprite S 0 0 40 a 5\n')" "out of range"
bad "frame time" "$(printf 'palette\nk 101010 x\nend\nframe a\nk\n\nsprite S 0 0 0 a 256\n')" "frame time must be 1-255"

exit $fail
