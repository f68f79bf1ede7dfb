#!/usr/bin/env python3
"""Writes the field manual: manual.html.in with every picture mark

    {{pic ENTRY ZOOM ALT TEXT}}

replaced by that archive entry, inlined as a data: URI and shown ZOOM times
its size with sharp pixels, so the manual is one file with the game's own
pictures.

    make_manual.py TEMPLATE QUARROW-PAK ARCHIVE OUT.html
"""
import base64
import os
import re
import struct
import subprocess
import sys
import zlib

MARK = re.compile(r"\{\{pic (\S+) (\d+) ([^}]*)\}\}")
TYPES = {"png": "image/png", "jpg": "image/jpeg", "gif": "image/gif"}


def picture_size(data):
    """Width and height from a PNG header, a GIF screen or a JPEG frame."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    if data[:3] == b"GIF":
        return struct.unpack("<HH", data[6:10])
    at = 2
    while at + 9 < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    raise ValueError("no picture size found")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def black_see_through(data):
    """Black is the game's see-through colour; a PNG says so with tRNS."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or b"tRNS" in data:
        return data
    colour_type = data[25]
    out, at = bytearray(data[:8]), 8
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IDAT" and colour_type == 2:
            out += chunk(b"tRNS", bytes(6))
        out += data[at:at + 12 + length]
        if kind == b"PLTE" and colour_type == 3:
            alphas = bytes(0 if body[i:i + 3] == b"\0\0\0" else 255 for i in range(0, len(body), 3))
            out += chunk(b"tRNS", alphas)
        at += 12 + length
    return bytes(out)


def extract(tool, archive, entry):
    result = subprocess.run([tool, "extract", archive, entry], capture_output=True, check=False)
    if result.returncode != 0 or not result.stdout:
        raise SystemExit("make_manual.py: %s is not in %s" % (entry, archive))
    return result.stdout


def inline(tool, archive, match):
    entry, zoom, alt = match.group(1), int(match.group(2)), match.group(3).strip()
    data = extract(tool, archive, entry)
    if "/sprites/" in entry:
        data = black_see_through(data)
    width, height = picture_size(data)
    kind = TYPES[entry.rsplit(".", 1)[1].lower()]
    return '<img src="data:%s;base64,%s" width="%d" height="%d" alt="%s" title="%s">' % (
        kind, base64.b64encode(data).decode("ascii"), width * zoom, height * zoom, alt, alt)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write("usage: make_manual.py TEMPLATE QUARROW-PAK ARCHIVE OUT.html\n")
        return 2
    template, tool, archive, out = argv[1:]
    with open(template, encoding="utf-8") as source:
        text = source.read()
    text = MARK.sub(lambda match: inline(tool, archive, match), text)
    with open(out + ".tmp", "w", encoding="utf-8") as manual:
        manual.write(text)
    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
