#!/bin/sh
# Runs every fuzz target for SECONDS seconds (default 60), one after the
# other with one job each, on seed corpora taken from the built archive's
# staging tree. Findings land in FUZZ_DIR/findings/<target>/.
#   fuzz/run.sh FUZZ_BUILD NORMAL_BUILD [SECONDS] [TARGET...]
# FUZZ_BUILD is a clang build with -DQUARROW_FUZZ=ON; NORMAL_BUILD holds
# quarrow.pak and pakroot/ (any build of the game).
set -eu
fuzzBuild=$(cd "$1" && pwd)
gameBuild=$(cd "$2" && pwd)
seconds=${3:-60}
shift 2
[ $# -gt 0 ] && shift
targets=${*:-"archive stage stagestate save config replay widgets definitions"}
work=${FUZZ_DIR:-$fuzzBuild/fuzz-runs}
root=$gameBuild/pakroot
source=$(cd "$(dirname "$0")/.." && pwd)
export QUARROW_PAK="$gameBuild/quarrow.pak"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# seeds: the game's own files of the kind each reader takes
seed() {
    target=$1
    dir=$work/seeds/$target
    rm -rf "$dir"
    mkdir -p "$dir"
    case $target in
    archive)
        # small archives packed from a few of the game's own files
        for set in "defines.h defItems" "weapons defEnemies optionWidgets.wiz" "credits"; do
            small=$work/seeds/small
            rm -rf "$small"
            mkdir -p "$small/data"
            for name in $set; do
                cp "$root/data/$name" "$small/data/"
            done
            "$gameBuild/quarrow-pak" build "$dir/$(echo "$set" | tr -c 'a-zA-Z\n' _).pak" "$small" > /dev/null
        done
        rm -rf "$work/seeds/small" ;;
    stage | stagestate)
        for f in "$root"/data/*; do
            if grep -q 'STAGENAME' "$f"; then
                # the keyword lines, without the 300 tile rows
                grep -v '^[0-9 ]*$' "$f" > "$dir/$(basename "$f")" || true
            fi
        done ;;
    save)
        # a sound record (skill 1) and records and stage lines of the game's
        # own stages as the persistence text
        record() {
            head -c 108 /dev/zero
            printf '\001\000\000\000\001\000\000\000'
            head -c 180 /dev/zero
        }
        for f in "$root"/data/*; do
            if grep -q 'STAGENAME' "$f"; then
                { record; printf '"Grasslands" "Reach the Exit" 1 1\n"@EOF@" "@EOF@" -1 -1\nGrasslands\n20\n'
                  grep -v '^[0-9 ]*$' "$f" | head -20; echo "@EOF@"; } > "$dir/$(basename "$f")"
            fi
        done ;;
    config) printf '%s' "1.170000 1
0 50 64 2 10 0 1
" > "$dir/config" ;;
    replay)
        for script in "$source"/tests/replays/*.txt; do
            "$gameBuild/quarrow-replay" write "$script" "$dir/$(basename "$script" .txt).dat" > /dev/null || true
        done ;;
    widgets) cp "$root"/data/*.wiz "$dir/" ;;
    definitions)
        for f in "$root"/data/*; do
            case $f in *.wiz) continue ;; esac
            if ! grep -q 'STAGENAME' "$f"; then
                cp "$f" "$dir/"
            fi
        done ;;
    esac
    [ -n "$(ls "$dir")" ] || echo > "$dir/empty"
}

status=0
for target in $targets; do
    seed "$target"
    corpus=$work/corpus/$target
    findings=$work/findings/$target
    mkdir -p "$corpus" "$findings"
    log=$work/$target.log
    echo "== fuzz_$target for ${seconds}s"
    if ! "$fuzzBuild/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -max_len=65536 -timeout=30 -artifact_prefix="$findings/" "$corpus" "$work/seeds/$target" > "$log" 2>&1; then
        echo "fuzz_$target found a fault; see $log and $findings/"
        tail -40 "$log"
        status=1
    fi
    grep -E '^(#[0-9]+\s+DONE|Done [0-9]+ runs)' "$log" | tail -2 || true
done
exit $status
