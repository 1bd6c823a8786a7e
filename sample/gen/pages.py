"""Pages: the readable source of the articles, reviews and credits.

A page is UTF-8 text. Plain lines are joined into paragraphs and wrapped to the column; an
empty line ends a paragraph, a line starting with "- " starts a bullet. Pipe codes ("|0F") set
the colour inside the text, background digit first; "||" is a bar. A no-break space (U+00A0,
code page 437's FFh, drawn blank) holds two words together on one row. Lines starting with "@"
are directives:

  @title TEXT          the page's name in big half-block letters, centred
  @kicker TEXT         a centred pipe-coded line under the title
  @head TEXT           a section heading
  @rule                a divider
  @center TEXT         one centred pipe-coded line
  @pix NAME            a pixel picture from pix/NAME.pix, centred
  @pre ... @end        lines kept as they are (pipe codes still work), from the left margin
  @keys KEY = TEXT     one row of a two-column key table
  @space N             N empty rows
  @end-mark            the closing ornament of an article
"""

import os

from canvas import Canvas, PipeCells, VisibleLength, WIDTH
import font
import pixels

BODY = 0x07
LEFT = 6
TEXT_W = 68
TITLE_GRADIENT = [15, 15, 11, 11, 3, 3]


def _Wrap(text, width, first_prefix, next_prefix):
    """Word-wrap pipe-coded text into rows of cells, colours carried over the breaks."""
    cells, _ = PipeCells(text, BODY)
    words, word = [], []
    for cell in cells:
        if cell[0] == " ":
            if word:
                words.append(word)
            word = []
        else:
            word.append(cell)
    if word:
        words.append(word)
    rows, row, prefix = [], list(first_prefix), first_prefix
    used = len(prefix)
    for w in words:
        need = len(w) + (0 if used == len(prefix) else 1)
        if used + need > width and used > len(prefix):
            rows.append(row)
            prefix = next_prefix
            row, used = list(prefix), len(prefix)
            need = len(w)
        if used > len(prefix):
            row.append((" ", w[0][1]))
        row.extend(w)
        used += need
    rows.append(row)
    return rows


class Page:
    def __init__(self):
        self.lines = []  # each a list of (x, cells) runs or a callable drawing on a canvas

    def AddCells(self, x, cells):
        self.lines.append(("cells", x, cells, 1))

    def AddDrawing(self, rows, draw):
        self.lines.append(("draw", 0, draw, rows))

    def Render(self):
        total = sum(item[3] for item in self.lines)
        canvas = Canvas(total)
        y = 0
        for kind, x, payload, rows in self.lines:
            if kind == "cells":
                for i, (ch, at) in enumerate(payload):
                    canvas.Put(x + i, y, ch, at)
            else:
                payload(canvas, y)
            y += rows
        return canvas


def _Centre(text):
    return max(0, (WIDTH - VisibleLength(text)) // 2)


def _TitleDrawing(text):
    def Draw(canvas, y):
        width = font.Measure(text)
        x = (WIDTH - width) // 2
        for px in range(WIDTH):
            shade = 8 if (px // 2) % 2 == 0 else 0
            canvas.Put(px, y + 3, "\u2580", shade)
        font.HalfText(canvas, x, y, text, TITLE_GRADIENT)
    return Draw


def _HeadCells(text):
    cells, _ = PipeCells(f"|0C\u25a0 |0F{text} ", BODY)
    fill = TEXT_W - len(cells)
    cells += [("\u2500", 0x04)] * max(0, fill - 2) + [("\u2500", 0x0C), ("\u25a0", 0x0C)]
    return cells


def _RuleCells():
    half = (TEXT_W - 5) // 2
    text = "|08" + "\u2500" * half + "|04\u2500 |0C\u25a0 |04\u2500|08" + "\u2500" * half
    return PipeCells(text, BODY)[0]


def _KeyCells(key, text):
    cells, _ = PipeCells(f"|0E{key:<12}|08\u2502 |07{text}", BODY)
    return cells


def Parse(path, pix_dir):
    page = Page()
    paragraph = []

    def Flush():
        if not paragraph:
            return
        text = " ".join(paragraph)
        if text.startswith("- "):
            rows = _Wrap(text[2:], TEXT_W, [("\u25a0", 0x0C), (" ", BODY)], [(" ", BODY)] * 2)
        else:
            rows = _Wrap(text, TEXT_W, [], [])
        for row in rows:
            page.AddCells(LEFT, row)
        paragraph.clear()

    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("#!"):
            continue
        if not line.startswith("@"):
            if line.strip() == "":
                Flush()
                page.AddCells(0, [])
            else:
                if line.startswith("- "):
                    Flush()
                paragraph.append(line.strip())
            continue
        Flush()
        word, _, arg = line.partition(" ")
        if word == "@title":
            page.AddCells(0, [])
            page.AddDrawing(4, _TitleDrawing(arg))
        elif word == "@kicker" or word == "@center":
            page.AddCells(_Centre(arg), PipeCells(arg, BODY)[0])
        elif word == "@head":
            page.AddCells(LEFT, _HeadCells(arg))
        elif word == "@rule":
            page.AddCells(LEFT, _RuleCells())
        elif word == "@keys":
            key, _, text = arg.partition(" = ")
            page.AddCells(LEFT + 2, _KeyCells(key, text))
        elif word == "@space":
            for _ in range(int(arg)):
                page.AddCells(0, [])
        elif word == "@pix":
            picture = pixels.Load(os.path.join(pix_dir, arg + ".pix"))
            page.AddDrawing(picture.text_rows, picture.Drawer())
        elif word == "@pre":
            while lines[i] != "@end":
                page.AddCells(LEFT, PipeCells(lines[i], BODY)[0])
                i += 1
            i += 1
        elif word == "@end-mark":
            mark = "|08\u2500\u2500\u2500\u2500 |04\u00bb |0Ckronik |04\u00ab |08\u2500\u2500\u2500\u2500"
            page.AddCells(_Centre(mark), PipeCells(mark, BODY)[0])
        else:
            raise ValueError(f"{path}:{i}: unknown directive {word}")
    Flush()
    return page.Render()
