#!/bin/sh
# CI's extra steps after the README's test command: the whole test suite
# (unit, script and replay tests) built with AddressSanitizer and
# UndefinedBehaviorSanitizer, halting at the first finding, and every fuzz
# target run for a short time. By hand:
#   .ci/sanitize.sh [FUZZ_SECONDS]     (default 45; 0 skips the fuzzers)
# It needs clang and the normal build in build/ (for the seed corpora).
set -e
cd "$(dirname "$0")/.."
seconds=${1:-45}
if ! command -v clang++ > /dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y clang
fi
export CC=clang CXX=clang++
cmake -S . -B build-sanitize -DQUARROW_TESTS=ON -DQUARROW_SANITIZE=ON -DQUARROW_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-sanitize -j2
cmake --build build-sanitize -j2 --target fuzzers
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0
# Nothing is left out: the stage solutions, recorded with the gcc build,
# must play out the same in this clang build, which also guards against
# random numbers drawn in an order C++ leaves to the compiler (clang
# evaluates call arguments left to right, gcc right to left).
ctest --test-dir build-sanitize -j2 --output-on-failure
if [ "$seconds" -gt 0 ]; then
  fuzz/run.sh build-sanitize build "$seconds"
fi
