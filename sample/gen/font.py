"""The magazine's big letters: a square 5x6 pixel alphabet, drawn three ways.

  HalfText:  one pixel a half cell (5 columns x 3 rows a letter), for article headings;
  BlockText: one pixel two cells wide and one row high (10 x 6), shaded, with a drop shadow,
             for the logos;
  Measure:   the width in columns that either of them takes.
"""

from canvas import FULL_BLOCK

_GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#"],
    "B": ["####.", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".####", "#....", "#....", "#....", "#....", ".####"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "####.", "#....", "#....", "#...."],
    "G": [".####", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "#####"],
    "J": ["..###", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "###..", "#..#.", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#..#.", "#...#"],
    "S": [".####", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", ".###.", "....#", "....#", "####."],
    "4": ["#..#.", "#..#.", "#####", "...#.", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "####."],
    "6": [".###.", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", "..#..", "..#.."],
    "8": [".###.", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", ".###."],
    "!": ["..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    "?": [".###.", "#...#", "...#.", "..#..", ".....", "..#.."],
    "-": [".....", ".....", "#####", ".....", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", "..#.."],
    "/": ["....#", "...#.", "..#..", ".#...", "#....", "....."],
    "#": [".#.#.", "#####", ".#.#.", ".#.#.", "#####", ".#.#."],
    "'": ["..#..", "..#..", ".....", ".....", ".....", "....."],
    " ": [".....", ".....", ".....", ".....", ".....", "....."],
}

GLYPH_W = 5
GLYPH_H = 6


def _Glyph(ch):
    return _GLYPHS[ch.upper()]


def Measure(text, scale=1, gap=1):
    """Columns taken by text at scale 1 (half blocks) or 2 (block letters)."""
    return len(text) * (GLYPH_W + gap) * scale - gap * scale


def HalfText(canvas, x, y, text, colours, gap=1):
    """Letters with one pixel a half cell; colours[i] paints pixel row i (a gradient)."""
    px0 = x
    for ch in text:
        glyph = _Glyph(ch)
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "#":
                    canvas.SetPixel(px0 + gx, y * 2 + gy, colours[gy % len(colours)])
        px0 += GLYPH_W + gap
    return px0


def BlockText(canvas, x, y, text, colours, shadow_attr=0x08, gap=1):
    """Letters with one pixel two full cells: each pixel row in its own colour, the top
    edge of every stroke in the first (lightest) colour, a shade one cell down and right."""
    cells = set()
    cx = x
    for ch in text:
        glyph = _Glyph(ch)
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "#":
                    cells.add((cx + gx * 2, y + gy))
                    cells.add((cx + gx * 2 + 1, y + gy))
        cx += (GLYPH_W + gap) * 2
    for (px, py) in sorted(cells):
        if (px + 1, py + 1) not in cells:
            canvas.Put(px + 1, py + 1, "\u2591", shadow_attr)
    for (px, py) in sorted(cells):
        top_edge = (px, py - 1) not in cells
        colour = colours[0] if top_edge else colours[(py - y) % len(colours)]
        canvas.Put(px, py, FULL_BLOCK, colour)
    return cx
