#!/usr/bin/env python3
"""Turns the icon's text drawing into PNG files and an SVG.

    make_icon.py DRAWING OUT_DIR SIZE...

writes OUT_DIR/emag-SIZE.png for each SIZE (a multiple of the drawing's width, each pixel a
square of SIZE/width) and OUT_DIR/emag.svg. Only Python's standard library is needed.
"""
import struct
import sys
import zlib

# The VGA's sixteen text colours (the BIOS default palette, 6-bit values widened to 8 bits).
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def read_drawing(path):
    rows = []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            for column, c in enumerate(line, 1):
                if c != "." and c not in "0123456789ABCDEF":
                    sys.exit(f"{path}:{number}:{column}: {c!r} is neither a colour digit nor '.'")
            rows.append((number, line))
    if not rows:
        sys.exit(f"{path}: no pixel rows")
    width = len(rows[0][1])
    for number, line in rows:
        if len(line) != width:
            sys.exit(f"{path}:{number}: {len(line)} pixels, the first row has {width}")
    return [line for _, line in rows]


def pixel(c):
    """RGBA of one drawing character."""
    if c == ".":
        return (0, 0, 0, 0)
    return PALETTE[int(c, 16)] + (255,)


def png(rows, scale):
    raw = bytearray()
    for line in rows:
        row = bytearray()
        for c in line:
            row += bytes(pixel(c)) * scale
        for _ in range(scale):
            raw += b"\x00" + row  # filter type 0 for every scan line

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    width, height = len(rows[0]) * scale, len(rows) * scale
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def svg(rows):
    width, height = len(rows[0]), len(rows)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * 4}" height="{height * 4}" '
           f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">']
    for y, line in enumerate(rows):
        x = 0
        while x < width:  # one rectangle for each run of one colour
            end = x
            while end < width and line[end] == line[x]:
                end += 1
            if line[x] != ".":
                r, g, b, _ = pixel(line[x])
                out.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                           f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make_icon.py DRAWING OUT_DIR SIZE...")
    rows = read_drawing(sys.argv[1])
    out_dir = sys.argv[2]
    for size in sys.argv[3:]:
        size = int(size)
        if size % len(rows[0]) != 0 or len(rows) != len(rows[0]):
            sys.exit(f"{size}: not a whole multiple of a square drawing {len(rows[0])} wide")
        with open(f"{out_dir}/emag-{size}.png", "wb") as f:
            f.write(png(rows, size // len(rows[0])))
    with open(f"{out_dir}/emag.svg", "w", encoding="ascii") as f:
        f.write(svg(rows))


if __name__ == "__main__":
    main()
