#!/usr/bin/env python3
"""Checks a built sample issue against what the reader needs of it, beyond the file format
that `emag-dat check` covers: the record counts of each file, the sizes of the intro, exit
and menu screens, the cells that the program writes over, the blink bit on screens that are
shown with blinking on, and the font credit.

    check_issue.py DIR     (DIR holds the six DAT files; exit status 1 on any fault)
"""

import os
import sys

ROW = 160


def Records(path):
    data = open(path, "rb").read()
    records, at = [], 0
    while at < len(data):
        title = data[at + 1:at + 1 + data[at]].decode("cp437")
        length = int.from_bytes(data[at + 20:at + 24], "little", signed=True)
        records.append((title, data[at + 24:at + 24 + length]))
        at += 24 + length
    return records


def Cell(payload, row, col):
    """Character and attribute of a cell, rows and columns from 1."""
    at = (row - 1) * ROW + (col - 1) * 2
    return payload[at], payload[at + 1]


def Check(directory):
    faults = []

    def Expect(condition, message):
        if not condition:
            faults.append(message)

    dats = {name: Records(os.path.join(directory, name + ".dat"))
            for name in ("misc", "intrface", "int-art", "bbs-pack", "top20", "about")}

    Expect(len(dats["misc"]) == 2, "misc.dat holds the intro and the exit screen")
    intro, exit_screen = dats["misc"][0][1], dats["misc"][1][1]
    Expect(len(intro) % ROW == 0 and 320 <= len(intro) // ROW <= 379,
           f"the intro is {len(intro) / ROW} rows, not 320 to 379 whole rows")
    exit_rows = len(exit_screen) // ROW
    for row in (22, 23):
        if row <= exit_rows:
            Expect(all(Cell(exit_screen, row, c)[0] in (0, 32) for c in range(1, 81)),
                   f"exit screen row {row} is written over by the closing lines")

    Expect(len(dats["intrface"]) == 2, "intrface.dat holds two menu screens")
    for number, (_, screen) in enumerate(dats["intrface"], 1):
        Expect(len(screen) == 24 * ROW, f"menu screen {number} is {len(screen)} bytes, not 3840")
        if len(screen) == 24 * ROW:
            hint_cells = [Cell(screen, 24, c) for c in range(30, 52)]
            Expect(all(ch in (0, 32) and attr >> 4 == 0 for ch, attr in hint_cells),
                   f"menu screen {number} has art under the F2 hint on screen row 25")

    Expect(len(dats["top20"]) == 20, f"top20.dat has {len(dats['top20'])} pictures, not 20")
    Expect(len(dats["int-art"]) >= 3, "int-art.dat has fewer than three articles")
    Expect(any(len(p) // ROW >= 150 for _, p in dats["int-art"]),
           "no article is 150 rows or more")
    for name in ("int-art", "bbs-pack", "top20", "about"):
        Expect(1 <= len(dats[name]) <= 20, f"{name}.dat has {len(dats[name])} items")
        for title, payload in dats[name]:
            Expect(len(title.rstrip()) <= 16, f"{name}.dat: {title!r} is cut in the drop-down")
            Expect("|" not in title, f"{name}.dat: {title!r} carries a colour code")
            Expect(len(payload) >= 25 * ROW, f"{name}.dat: {title!r} is shorter than a screen")

    blinking = [("intro", intro), ("exit screen", exit_screen)]
    for name in ("int-art", "bbs-pack", "top20", "about"):
        blinking += [(f"{name}.dat {t!r}", p) for t, p in dats[name]]
    for name, payload in blinking:
        Expect(not any(attr & 0x80 for attr in payload[1::2]), f"{name} would blink")

    credits = " ".join("".join(p[0::2].decode("cp437") for _, p in dats["about"]).split())
    for words in ("The Ultimate Oldschool PC Font Pack", "VileR", "int10h.org", "CC BY-SA 4.0"):
        Expect(words in credits, f"the font credit lacks {words!r}")
    return faults


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    faults = Check(argv[1])
    for fault in faults:
        print(f"sample issue: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
