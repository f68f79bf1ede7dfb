#!/bin/bash
# The install: into a staged root (DESTDIR) every piece a desktop and a
# packager need lands where the desktop looks for it, the desktop entry
# names an installed icon and program, the metainfo names the installed
# entry, the man pages and catalogue are there, and the installed game
# starts headless from its data folder and finds its archive.
set -u
BUILD=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

PREFIX=/opt/quarrow-test
if ! DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1; then
  cat "$WORK/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
ROOT=$WORK/root$PREFIX

for file in bin/quarrow share/quarrow/quarrow.pak \
            share/applications/io.github.quarrow.ironmire.desktop \
            share/metainfo/io.github.quarrow.ironmire.metainfo.xml \
            share/icons/hicolor/32x32/apps/quarrow.png share/icons/hicolor/64x64/apps/quarrow.png \
            share/icons/hicolor/128x128/apps/quarrow.png share/icons/hicolor/256x256/apps/quarrow.png \
            share/man/man6/quarrow.6.gz share/doc/quarrow/manual.html share/doc/quarrow/copyright \
            share/locale/de/LC_MESSAGES/quarrow.mo; do
  [ -s "$ROOT/$file" ] || problem "$file is not installed"
done
for tool in quarrow-pak quarrow-replay quarrow-stagec quarrow-stageview quarrow-pics quarrow-sfx quarrow-music; do
  [ -x "$ROOT/bin/$tool" ] || problem "the tool $tool is not installed"
  [ -s "$ROOT/share/man/man1/$tool.1.gz" ] || problem "$tool has no man page"
done

# Each icon is the size its folder says.
for size in 32 64 128 256; do
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
        "$ROOT/share/icons/hicolor/${size}x${size}/apps/quarrow.png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || problem "the ${size}px icon is $got"
done

desktop=$ROOT/share/applications/io.github.quarrow.ironmire.desktop
icon=$(sed -n 's/^Icon=//p' "$desktop")
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -s "$ROOT/share/icons/hicolor/32x32/apps/$icon.png" ] || problem "the entry's icon '$icon' is not installed"
[ -x "$ROOT/bin/$program" ] || problem "the entry's program '$program' is not installed"
grep -q '<launchable type="desktop-id">io.github.quarrow.ironmire.desktop</launchable>' \
  "$ROOT/share/metainfo/io.github.quarrow.ironmire.metainfo.xml" || problem "the metainfo does not launch the entry"

# The manual is one file: every picture is inlined.
grep -q '<img src="data:image/png;base64,' "$ROOT/share/doc/quarrow/manual.html" || problem "the manual has no inlined pictures"
if grep -o '<img src="[^"]*' "$ROOT/share/doc/quarrow/manual.html" | grep -v 'src="data:' | grep -q .; then
  problem "the manual points at pictures outside itself"
fi

out=$(cd "$ROOT/share/quarrow" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$ROOT/bin/quarrow" -listmaps 2>&1)
status=$?
[ $status -eq 0 ] || problem "the installed game exits with $status: $out"
echo "$out" | grep -q 'data/grasslands1' || problem "the installed game does not list its stages"

exit $fail
