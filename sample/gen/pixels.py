"""Pixel pictures: one character a pixel, two pixel rows a text row (half blocks).

In a .pix file each line is one pixel row; the hexadecimal digits 0-9 and A-F are the colours,
"." and " " are black. Lines starting with "#!" are comments. A picture of an odd number of
rows gets a black row at the bottom.
"""

from canvas import WIDTH


class Picture:
    def __init__(self, rows):
        self.rows = rows
        self.width = max((len(r) for r in rows), default=0)
        self.text_rows = (len(rows) + 1) // 2
        if self.width > WIDTH:
            raise ValueError(f"picture {self.width} pixels wide")

    def Colour(self, x, y):
        if y >= len(self.rows) or x >= len(self.rows[y]):
            return 0
        ch = self.rows[y][x]
        return 0 if ch in ". " else int(ch, 16)

    def Draw(self, canvas, x0, row0, transparent=False):
        for y in range(self.text_rows * 2):
            for x in range(self.width):
                colour = self.Colour(x, y)
                if transparent and colour == 0:
                    continue
                canvas.SetPixel(x0 + x, row0 * 2 + y, colour)

    def Drawer(self):
        x0 = (WIDTH - self.width) // 2
        return lambda canvas, row0: self.Draw(canvas, x0, row0)


def Load(path):
    with open(path, encoding="utf-8") as f:
        rows = [line.rstrip("\n") for line in f if not line.startswith("#!")]
    while rows and rows[-1].strip() == "":
        rows.pop()
    return Picture(rows)
