#!/usr/bin/env python3
"""Turns the sample issue's sources into ANSI files and a manifest of them.

    mkissue.py ISSUE_FILE OUT_DIR

ISSUE_FILE names the records of each DAT file in order, under a "[name.dat]" line, as
"TITLE = SOURCE": a .page file (text with pipe codes, pages.py), a .pix file (pixel picture,
pixels.py) or "@name", a picture drawn by code (art.py). OUT_DIR gets one ANSI file per
record and issue.txt, the same manifest line for line with each SOURCE the ANSI file drawn
from it, which `emag-dat issue build` builds.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art  # noqa: E402
import canvas as canvas_mod  # noqa: E402
import pages  # noqa: E402
import pixels  # noqa: E402

MAX_TITLE = 19


def ReadIssue(path):
    dats, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = (line[1:-1], [])
                dats.append(current)
                continue
            title, sep, source = line.partition(" = ")
            if not sep or current is None:
                raise SystemExit(f"{path}:{number}: expected TITLE = SOURCE under a [file.dat]")
            if len(title) > MAX_TITLE or "=" in title:
                raise SystemExit(f"{path}:{number}: title {title!r} does not fit a record")
            current[1].append((title, source, number))
    return dats


def MakeCanvas(source, base):
    if source.startswith("@"):
        return art.Make(source[1:])
    path = os.path.join(base, source)
    if source.endswith(".page"):
        return pages.Parse(path, os.path.join(base, "pix"))
    if source.endswith(".pix"):
        picture = pixels.Load(path)
        canvas = canvas_mod.Canvas(max(25, picture.text_rows))
        picture.Drawer()(canvas, (canvas.rows - picture.text_rows) // 2)
        return canvas
    raise SystemExit(f"unknown source kind: {source}")


def StemOf(dat_name, index):
    return f"{dat_name[:-4]}-{index:02d}"


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    issue_path, out_dir = argv[1], argv[2]
    base = os.path.dirname(os.path.abspath(issue_path))
    os.makedirs(out_dir, exist_ok=True)
    with open(issue_path, encoding="utf-8") as f:
        manifest = f.read().splitlines()
    for dat_name, items in ReadIssue(issue_path):
        for index, (title, source, number) in enumerate(items, 1):
            canvas = MakeCanvas(source, base)
            ans_name = StemOf(dat_name, index) + ".ans"
            data = canvas_mod.ToAnsi(canvas, title)
            _WriteIfChanged(os.path.join(out_dir, ans_name), data)
            # Line for line the sample's, so that a problem's line is the same in both.
            manifest[number - 1] = f"{title} = {ans_name}"
    _WriteIfChanged(os.path.join(out_dir, "issue.txt"),
                    "".join(line + "\n" for line in manifest).encode("utf-8"))

def _WriteIfChanged(path, data):
    """Leave an unchanged file alone so that the build does not redo the DAT files."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
