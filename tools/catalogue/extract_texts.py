#!/usr/bin/env python3
"""Collects the texts the player reads from the game's data files into a
gettext template, in the same pieces the game translates them: widget
labels and options, briefings and scene captions as whole paragraphs, intro
rows, credit lines, stage names, items, objectives and stage messages.

    extract_texts.py OUT.pot FILE...

Each file is read by its name: content/data/NAME or content/stages/*.stage.
"""
import os
import re
import sys

NONE = "@none@"
QUOTED = re.compile(r'"([^"]*)"')


def widget_texts(lines):
    for number, line in lines:
        words = line.split()
        if not words or words[0] == "END":
            break
        quoted = QUOTED.findall(line)
        if len(quoted) >= 1:
            yield number, quoted[0]
        if len(quoted) >= 2 and quoted[1] != "-":
            for option in quoted[1].split("|"):
                yield number, option


def section_texts(lines):
    """Briefings: "[Stage]" starts a section whose lines form one paragraph."""
    start, parts = 0, []
    for number, line in lines + [(0, "[")]:
        if line.startswith("@EOF@"):
            line = "["
        if line.startswith("["):
            if parts:
                yield start, " ".join(parts)
            start, parts = number, []
        elif start and line.rstrip("\r"):
            # the game joins the lines as they are, so the key must too
            parts.append(line.rstrip("\r"))


def scene_texts(lines):
    """Cut scenes: NEW, picture, seconds, then caption lines up to NEW or END."""
    start, parts, skip = 0, [], 0
    for number, line in lines:
        text = line.strip()
        if text in ("NEW", "END") or text.startswith("["):
            if parts:
                yield start, " ".join(parts)
            parts, skip = [], (2 if text == "NEW" else 0)
            start = number
            continue
        if skip:
            skip -= 1
        elif start and text and text != NONE:
            parts.append(text)
    if parts:
        yield start, " ".join(parts)


def credit_texts(lines):
    for number, line in lines[1:]:
        match = re.match(r"\s*-?\d+\s+\d+\s+(.+)", line)
        if match:
            yield number, match.group(1).strip()


def intro_texts(lines):
    in_rows, shot_line = False, 0
    for number, line in lines[1:]:
        text = line.strip()
        if in_rows:
            if text == "@end@":
                in_rows = False
            elif text and text != NONE:
                yield number, text
        elif shot_line == 1:
            in_rows, shot_line = True, 0
        elif re.match(r"-?\d+\s+-?\d+\s+-?\d+$", text):
            shot_line = 1


def first_quoted(lines):
    for number, line in lines:
        quoted = QUOTED.findall(line)
        if quoted:
            yield number, quoted[0]


# Which quoted fields of a stage line the player reads.
STAGE_FIELDS = {"STAGENAME": [0], "OBJECTIVE": [0], "ITEM": [0], "LINEDEF": [0], "SWITCH": [1, 2]}


def stage_texts(lines):
    for number, line in lines:
        words = line.split()
        if len(words) < 2 or words[1] not in STAGE_FIELDS:
            continue
        quoted = QUOTED.findall(line)
        for field in STAGE_FIELDS[words[1]]:
            if field < len(quoted):
                yield number, quoted[field]


# The key settings show SDL's own names of the bound keys through the
# catalogue; these are the keys a player is likely to bind.
KEY_NAMES = ["up", "down", "left", "right", "space", "return", "enter", "escape", "tab", "pause",
             "backspace", "insert", "delete", "home", "end", "page up", "page down", "left shift",
             "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "caps lock"]


def reader_for(path):
    name = os.path.basename(path)
    if name.endswith(".stage"):
        return stage_texts
    if name == "introText.wiz":
        return intro_texts
    if name.endswith(".wiz") or name.endswith("Widgets"):
        return widget_texts
    return {"levelBrief": section_texts, "ending": scene_texts, "credits": credit_texts,
            "hub": first_quoted, "defItems": first_quoted, "weapons": first_quoted}.get(name)


def escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def wanted(text):
    """Names of nothing, bare numbers and placeholders are not read as words."""
    return text and text != NONE and not text.startswith("@") and re.search(r"[A-Za-z]", text)


def collect(paths, root):
    found = {}
    for path in paths:
        reader = reader_for(path)
        if reader is None:
            continue
        with open(path, encoding="utf-8") as source:
            lines = list(enumerate(source.read().split("\n"), 1))
        where = os.path.relpath(path, root)
        for number, text in reader(lines):
            if wanted(text):
                found.setdefault(text, []).append("%s:%d" % (where, number))
    return found


def add_key_names(found):
    for name in KEY_NAMES:
        found.setdefault(name, []).append("SDL key name")


def write_template(found, out):
    with open(out, "w", encoding="utf-8") as pot:
        pot.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for text, places in found.items():
            # "%" in a data text is printed as it is, never used as a format
            flag = "#, no-c-format\n" if "%" in text else ""
            where = "#. %s\n" % places[0] if places == ["SDL key name"] else "#: %s\n" % " ".join(places)
            pot.write("%s%smsgid \"%s\"\nmsgstr \"\"\n\n" % (where, flag, escape(text)))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: extract_texts.py OUT.pot FILE...\n")
        return 2
    root = os.path.commonpath([os.path.abspath(p) for p in argv[2:]] + [os.getcwd()])
    found = collect(argv[2:], root)
    add_key_names(found)
    write_template(found, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
