"""A screen of 80-column text cells and its ANSI (with SAUCE) writer.

Colours are the PC's attribute colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
6 brown, 7 light grey, 8 dark grey, 9..15 the bright ones. An attribute is bg * 16 + fg.
Screens shown with blinking on (intro, exit, articles, pictures) keep backgrounds in 0..7;
only a canvas made with ice=True may use the bright backgrounds.
"""

WIDTH = 80

# BIOS colour order to ANSI SGR colour order: the PC puts blue at 1, ANSI puts red there.
_SGR_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]

# Characters that an ANSI reader takes as controls, so they can never stand in a cell.
_CONTROL_BYTES = {0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B}

# The SAUCE date is fixed so that every build writes the same bytes.
SAUCE_DATE = "20240601"
SAUCE_AUTHOR = "kronik staff"
SAUCE_GROUP = "krond"

FULL_BLOCK = "\u2588"


def Cp437(text):
    """One CP437 byte per character; a character outside the code page is a fault in a source."""
    return text.encode("cp437")


def PipeCells(text, attr):
    """Text with pipe codes as (char, attr) cells: "|" and two hex digits, background first,
    set the attribute for what follows; "||" is a literal bar. Returns the cells and the
    attribute in force after them."""
    cells, i = [], 0
    while i < len(text):
        if text[i] == "|" and text[i + 1:i + 2] == "|":
            cells.append(("|", attr))
            i += 2
        elif text[i] == "|" and i + 3 <= len(text):
            attr = int(text[i + 1:i + 3], 16)
            i += 3
        else:
            cells.append((text[i], attr))
            i += 1
    return cells, attr


def VisibleLength(text):
    """The columns that pipe-coded text takes."""
    return len(PipeCells(text, 0)[0])


class Canvas:
    def __init__(self, rows, ice=False):
        self.rows = rows
        self.ice = ice
        self.chars = [[0x20] * WIDTH for _ in range(rows)]
        self.attrs = [[0x07] * WIDTH for _ in range(rows)]

    def Put(self, x, y, char, attr):
        """One cell, 0-based; writes outside the canvas are dropped, as on a screen."""
        if 0 <= x < WIDTH and 0 <= y < self.rows:
            byte = Cp437(char)[0] if isinstance(char, str) else char
            if not self.ice and attr & 0x80:
                raise ValueError(f"bright background {attr:02X}h at {x},{y} on a blinking screen")
            self.chars[y][x] = byte
            self.attrs[y][x] = attr

    def Fill(self, x, y, w, h, char, attr):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.Put(xx, yy, char, attr)

    def Text(self, x, y, text, attr=0x07):
        """Plain text in one attribute; returns the column after it."""
        for ch in text:
            self.Put(x, y, ch, attr)
            x += 1
        return x

    def Pipe(self, x, y, text, attr=0x07):
        """Text with pipe codes (PipeCells); returns the column after the text."""
        for ch, at in PipeCells(text, attr)[0]:
            self.Put(x, y, ch, at)
            x += 1
        return x

    # Half-block pixels: each cell holds two pixels, the top one as an upper half block.
    def SetPixel(self, px, py, colour):
        if not (0 <= px < WIDTH and 0 <= py < self.rows * 2):
            return
        x, y = px, py // 2
        top, bottom = self.GetPixels(x, y)
        if py % 2 == 0:
            top = colour
        else:
            bottom = colour
        self._SetPixelPair(x, y, top, bottom)

    def GetPixels(self, x, y):
        """The two pixel colours a cell shows, read back from its character and attribute."""
        ch, at = self.chars[y][x], self.attrs[y][x]
        fg, bg = at & 0x0F, at >> 4
        if ch == 0xDF:
            return fg, bg
        if ch == 0xDC:
            return bg, fg
        if ch == 0xDB:
            return fg, fg
        return bg, bg

    def _SetPixelPair(self, x, y, top, bottom):
        limit = 15 if self.ice else 7
        if top == bottom:
            if top <= limit:
                self.chars[y][x], self.attrs[y][x] = 0x20, top << 4
            else:
                self.chars[y][x], self.attrs[y][x] = 0xDB, top
        elif bottom <= limit:
            self.chars[y][x], self.attrs[y][x] = 0xDF, (bottom << 4) | top
        elif top <= limit:
            self.chars[y][x], self.attrs[y][x] = 0xDC, (top << 4) | bottom
        else:
            # Two bright colours cannot share a blinking cell: the lower one is dimmed.
            self.chars[y][x], self.attrs[y][x] = 0xDF, ((bottom & 7) << 4) | top

    def Row(self, y):
        return list(zip(self.chars[y], self.attrs[y]))


def _Sgr(attr):
    fg, bg = attr & 0x0F, attr >> 4
    parts = ["0"]
    if fg & 8:
        parts.append("1")
    if bg & 8:
        parts.append("5")
    parts.append(str(30 + _SGR_COLOUR[fg & 7]))
    parts.append(str(40 + _SGR_COLOUR[bg & 7]))
    return "\x1b[" + ";".join(parts) + "m"


def _IsBlank(char, attr):
    return char in (0x00, 0x20) and attr >> 4 == 0


def ToAnsi(canvas, title):
    """The canvas as ANSI art: a full 80-cell row wraps by itself and gets no line break,
    a shorter row is cut after its last visible cell and ends with CR LF. Then the DOS end of
    file mark and a SAUCE record that gives the size, the iCE flag and the 9-dot font."""
    out = bytearray()
    attr = None
    for y in range(canvas.rows):
        row = canvas.Row(y)
        end = WIDTH
        while end > 0 and _IsBlank(*row[end - 1]):
            end -= 1
        for ch, at in row[:end]:
            if ch in _CONTROL_BYTES:
                raise ValueError(f"control byte {ch:02X}h in row {y + 1} of {title!r}")
            if at != attr:
                out += _Sgr(at).encode("ascii")
                attr = at
            out.append(ch)
        if end < WIDTH and y + 1 < canvas.rows:
            out += b"\x1b[0m\r\n"
            attr = None
    out += b"\x1b[0m"
    size = len(out)
    out += b"\x1a"
    out += Sauce(title, size, canvas.rows, canvas.ice)
    return bytes(out)


def _Field(text, width):
    data = Cp437(text)[:width]
    return data + b" " * (width - len(data))


def Sauce(title, file_size, rows, ice):
    flags = 0x01 if ice else 0x00
    flags |= 0x04  # letter spacing: 9 dots, as the VGA shows text mode
    record = bytearray(b"SAUCE00")
    record += _Field(title, 35)
    record += _Field(SAUCE_AUTHOR, 20)
    record += _Field(SAUCE_GROUP, 20)
    record += SAUCE_DATE.encode("ascii")
    record += file_size.to_bytes(4, "little")
    record += bytes([1, 1])  # data type character, file type ANSi
    record += WIDTH.to_bytes(2, "little")
    record += rows.to_bytes(2, "little")
    record += (0).to_bytes(4, "little")
    record += bytes([0, flags])
    font = b"IBM VGA"
    record += font + b"\x00" * (22 - len(font))
    assert len(record) == 128
    return bytes(record)
