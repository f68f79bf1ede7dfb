#!/bin/sh
# One entry point for a fresh Debian 12 machine:
#   ./build.sh play   installs what is missing, builds the game and its archive, starts the game
#   ./build.sh test   installs what is missing, builds everything and runs every test
set -e
cd "$(dirname "$0")"

PACKAGES="cmake g++ make pkg-config python3 gettext zlib1g-dev \
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev \
  libpng-dev libjpeg-dev libgif-dev fonts-dejavu-core \
  libgtest-dev libbenchmark-dev libsdl-gfx1.2-dev \
  openmpt123 xmp sox xvfb xdotool \
  desktop-file-utils appstream man-db"

install_missing() {
  missing=""
  for p in $PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
  fi
}

build() {
  cmake -S . -B build "$@"
  cmake --build build -j"$(nproc)"
}

case "$1" in
  play)
    install_missing
    build
    cd build && exec ./quarrow
    ;;
  test)
    install_missing
    build -DQUARROW_TESTS=ON
    ctest --test-dir build -j"$(nproc)" --output-on-failure
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
