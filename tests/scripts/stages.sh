#!/bin/bash
# The compiled stages in the archive: the grid shape, the files every stage
# names, the definitions they rely on, and the viewer reading the archive.
set -u
BUILD=$1
SRC=$2
PAK=$BUILD/quarrow.pak
ROOT=$BUILD/pakroot
VIEW=$BUILD/quarrow-stageview
PAKTOOL=$BUILD/quarrow-pak
fail=0
bad() { echo "FAIL: $*"; fail=1; }

entries=$("$PAKTOOL" list "$PAK" | sed 's/ [0-9]* [0-9]*$//') || bad "cannot list $PAK"

# The game's 26 stages, and no test ground, are in the archive.
for stage in practice introMap grasslands1 grasslands2 grasslands3 caves1 caves2 caves3 caves4 \
             icecave1 icecave2 arcticWastes supply tomb1 tomb2 tomb3 tomb4 comm floodedTunnel1 \
             floodedTunnel2 floodedTunnel3 floodedTunnel4 assimilator hq spaceStation finalBattle; do
  echo "$entries" | grep -qxF "data/$stage" || bad "data/$stage is not in the archive"
done
for source in "$SRC"/tests/stages/*.stage; do
  stage=data/$(basename "$source" .stage)
  echo "$entries" | grep -qxF "$stage" && bad "the test ground $stage is in the game's archive"
done
for source in "$SRC"/content/stages/*.stage; do
  stage=data/$(basename "$source" .stage)
  echo "$entries" | grep -qxF "$stage" || bad "$stage is not in the archive"
  file=$ROOT/$stage
  [ -f "$file" ] || { bad "$stage was not compiled"; continue; }

  shape=$(head -300 "$file" | awk '{ if (NF != 400 || $0 !~ / $/) bad++; for (i = 1; i <= NF; i++) if ($i < 0 || $i > 255) bad++ } END { print NR, bad + 0 }')
  [ "$shape" = "300 0" ] || bad "$stage: tile grid is not 300 rows of 400 numbers 0-255 ($shape)"
  [ "$(tail -1 "$file")" = "@EOF@" ] || bad "$stage does not end with @EOF@"

  # Files the stage loads must be in the archive under those names.
  while read -r keyword name; do
    case $keyword in
      TILESET) [ -d "$ROOT/$name" ] || bad "$stage: no tile folder $name" ;;
      BACKGROUND|MUSIC|AMBIENCE) echo "$entries" | grep -qxF "$name" || bad "$stage: no $keyword file $name" ;;
    esac
  done < <(tail -n +301 "$file" | awk '$2 ~ /^(TILESET|BACKGROUND|MUSIC|AMBIENCE)$/ { print $2, $3 }')

  out=$BUILD/stageview_$(basename "$stage").png
  rm -f "$out"
  "$VIEW" -pak "$PAK" "$stage" "$out" >/dev/null || bad "$stage: the viewer failed on the archive"
  [ "$(head -c 4 "$out" 2>/dev/null | tail -c 3)" = "PNG" ] || bad "$stage: the viewer wrote no PNG"
done

# Every sprite the definitions name is in the sprite list, and every enemy
# weapon is a weapon (an unknown one silently becomes the pistol).
sprites=$(awk '$1 != "@EOF@" { print $1 }' "$ROOT/data/mainSprites")
has_sprite() { echo "$sprites" | grep -qx "$1" || bad "$2: unknown sprite $1"; }
while read -r right left; do
  has_sprite "$right" weapons; has_sprite "$left" weapons
done < <(grep -v '^@EOF@' "$SRC/content/data/weapons" | sed 's/"[^"]*"//' | awk '{ print $8, $9 }')
weapons=$(grep -o '"[^"]*"' "$SRC/content/data/weapons")
while IFS= read -r line; do
  [ "$line" = "@EOF@" ] && break
  set -- $(echo "$line" | sed 's/"[^"]*"/Q/g')
  has_sprite "$2" defEnemies; has_sprite "$3" defEnemies; has_sprite "$4" defEnemies
  weapon=$(echo "$line" | grep -o '"[^"]*"' | sed -n 2p)
  case $weapon in
    '"randomStraight"'|'"randomAimed"') ;;
    *) echo "$weapons" | grep -qxF "$weapon" || bad "defEnemies: unknown weapon $weapon" ;;
  esac
done < "$SRC/content/data/defEnemies"
while read -r index name; do
  has_sprite "$name" defItems
done < <(grep -v '^@EOF@' "$SRC/content/data/defItems" | sed 's/"[^"]*"//' | awk '{ print $1, $2 }')

exit $fail
