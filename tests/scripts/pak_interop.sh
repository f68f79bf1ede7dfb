#!/bin/bash
# The archive layout against an independent reader and writer (Python's
# zlib), and the archive tool's three commands.
set -eu
BUILD=$1
PAK=$BUILD/quarrow-pak
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Python writes, our tool reads.
python3 - "$work/py.pak" <<'PY'
import struct, sys, zlib
entries = [("data/a.txt", b"alpha\n"), ("gfx/b.bin", bytes(range(256)) * 8), ("empty", b"")]
out, records = bytearray(), []
for name, data in entries:
    packed = zlib.compress(data)
    records.append(struct.pack("<60sIII", name.encode(), len(packed), len(data), len(out)))
    out += packed
offset = len(out)
for r in records:
    out += r
out += struct.pack("<II", offset, len(records))
open(sys.argv[1], "wb").write(out)
PY
"$PAK" list "$work/py.pak" > "$work/list.txt"
grep -q '^gfx/b.bin 2048 ' "$work/list.txt"
[ "$(head -1 "$work/list.txt" | cut -d' ' -f1)" = data/a.txt ]
[ "$("$PAK" extract "$work/py.pak" data/a.txt)" = alpha ]
if "$PAK" extract "$work/py.pak" data/A.txt > /dev/null 2>&1; then echo "FAIL: wrong case found"; exit 1; fi

# Our tool writes, Python reads.
mkdir -p "$work/tree/data/sub"
printf 'one' > "$work/tree/data/sub/one"
printf 'zz' > "$work/tree/b"
"$PAK" build "$work/ours.pak" "$work/tree"
python3 - "$work/ours.pak" <<'PY'
import struct, sys, zlib
raw = open(sys.argv[1], "rb").read()
offset, count = struct.unpack("<II", raw[-8:])
names = []
for i in range(count):
    name, csize, fsize, loc = struct.unpack("<60sIII", raw[offset + 72 * i: offset + 72 * (i + 1)])
    name = name.split(b"\0")[0].decode()
    data = zlib.decompress(raw[loc:loc + csize])
    assert len(data) == fsize, name
    names.append((name, data))
assert names == [("b", b"zz"), ("data/sub/one", b"one")], names
PY

# Two trees make one archive; the later tree's file wins a shared name.
mkdir -p "$work/extra/data"
printf 'new' > "$work/extra/b"
printf 'two' > "$work/extra/data/two"
"$PAK" build "$work/both.pak" "$work/tree" "$work/extra"
[ "$("$PAK" list "$work/both.pak" | cut -d' ' -f1 | tr '\n' ' ')" = "b data/sub/one data/two " ]
[ "$("$PAK" extract "$work/both.pak" b)" = new ]

# A name over 59 characters is refused and the tool fails.
long=$(printf 'n%.0s' $(seq 1 60))
mkdir -p "$work/long"
printf x > "$work/long/$long"
if "$PAK" build "$work/long.pak" "$work/long" > "$work/long.out" 2>&1; then echo "FAIL: long name accepted"; exit 1; fi
grep -q "FILENAME EXCEEDS 60 CHARACTERS" "$work/long.out"

# A truncated archive ends the game with the report and status 1.
head -c 100 "$BUILD/quarrow.pak" > "$work/quarrow.pak"
set +e
out=$(cd "$work" && "$BUILD/quarrow" --help)
rc=$?
set -e
[ $rc -eq 1 ]
echo "$out" | grep -q "was either not found or was not accessable"
echo "pak interop ok"
