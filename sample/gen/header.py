"""The sample issue's viewer header, header.ans: five rows in the layout the reader writes into
(the title slot on row 3, columns 22-33; the percentage on row 3, columns 36-39; the legend on
row 4, columns 17-40), with the issue's own name where the reader's header has its own.

Usage: header.py OUT.ans"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import canvas as canvas_mod  # noqa: E402

GREY, DARK, WHITE, CYAN, BLUE = 0x07, 0x08, 0x0F, 0x0B, 0x01


def Header():
    c = canvas_mod.Canvas(5)
    c.Fill(0, 0, 80, 1, "\u2584", BLUE)
    c.Fill(0, 4, 80, 1, "\u2580", BLUE)
    for y in (1, 2, 3):
        c.Put(0, y, "\u2588", BLUE)
        c.Put(42, y, "\u2588", BLUE)
        c.Put(79, y, "\u2588", BLUE)
    c.Text(4, 1, "kronik \u2219 issue #1", CYAN)
    c.Text(26, 1, "krond", DARK)
    c.Text(7, 2, "now reading :", GREY)
    c.Text(21, 2, " " * 12, WHITE)  # the title slot, columns 22-33
    c.Text(34, 2, "[100%]", DARK)
    c.Text(14, 3, "[ ", DARK)
    c.Text(40, 3, " ]", DARK)
    c.Text(47, 1, "the text-mode magazine", GREY)
    c.Text(47, 2, "of the krond art group", DARK)
    c.Text(47, 3, "Esc: back to the menus", DARK)
    return c


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    data = canvas_mod.ToAnsi(Header(), "kronik viewer header")
    with open(argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
