"""The top twenty: small pictures drawn by code, each at least 25 rows tall."""

import math
import random

from art import (Picture, Shade, Stars, Centre, Logo, Mountains, Moon, Frame,
                 RAMP_FIRE, RAMP_ICE, RAMP_GREY)
from canvas import Canvas, WIDTH, FULL_BLOCK
import font


def _Signature(c, text):
    c.Pipe(WIDTH - len(text) - 2, c.rows - 1, "|08" + text)


@Picture("neon-sunset")
def NeonSunset():
    c = Canvas(28)
    horizon = 30
    for py in range(horizon):
        colour = 1 if py < 10 else 5 if py < 22 else 4
        for px in range(WIDTH):
            c.SetPixel(px, py, colour)
    for py in range(6, horizon):
        half = math.sqrt(max(0, 14 ** 2 - (py - 20) ** 2)) * 1.8
        if py > 18 and py % 3 == 0:
            continue
        for px in range(int(40 - half), int(40 + half)):
            c.SetPixel(px, py, 14 if py < 14 else 12 if py < 22 else 13)
    for py in range(horizon, 56):
        for px in range(WIDTH):
            depth = py - horizon + 1
            line = (py - horizon) in (0, 1, 3, 6, 10, 15, 21)
            ray = abs(((px - 40) * 8 / depth) % 12) < 1.2
            c.SetPixel(px, py, 13 if line or ray else 0)
    _Signature(c, "neon sunset / vex")
    return c


@Picture("plasma")
def Plasma():
    c = Canvas(26)
    for y in range(c.rows):
        for x in range(WIDTH):
            v = (math.sin(x / 7.0) + math.sin(y / 3.0) + math.sin((x + y * 2) / 9.0)
                 + math.sin(math.hypot(x - 40, (y - 13) * 2.2) / 5.0))
            Shade(c, x, y, (v + 4) / 8, RAMP_FIRE)
    c.Fill(27, 11, 26, 3, " ", 0x00)
    Centre(c, 12, "|0Eplasma|08 \u2219 |0Ccooked at 70 hz")
    return c


@Picture("moon-hills")
def MoonHills():
    rng = random.Random(11)
    c = Canvas(27)
    Stars(c, rng, 60, 0, 14)
    Moon(c, 58, 10, 7)
    Mountains(c, rng, 36, 16, 8, 1.0, 0.5, 54)
    Mountains(c, rng, 44, 14, 1, 0.8, 1.7, 54)
    Mountains(c, rng, 54, 10, 2, 0.6, 3.3)
    _Signature(c, "moon over hills / oona")
    return c


@Picture("night-city")
def NightCity():
    rng = random.Random(12)
    c = Canvas(28)
    Stars(c, rng, 50, 0, 10)
    x = 0
    while x < WIDTH:
        w, h = rng.randrange(5, 11), rng.randrange(8, 22)
        colour = rng.choice([0x08, 0x01, 0x05])
        for yy in range(c.rows - h, c.rows):
            for xx in range(x, min(WIDTH, x + w)):
                lit = (xx - x) % 2 == 1 and yy % 2 == 0 and rng.random() < 0.45
                ch = "\u25a0" if lit else FULL_BLOCK
                c.Put(xx, yy, ch, ((colour & 7) << 4 | 0x0E) if lit else colour)
        if h > 17:
            c.Put(x + w // 2, c.rows - h - 1, "\u2502", 0x07)
            c.Put(x + w // 2, c.rows - h - 2, "\u2219", 0x0C)
        x += w + rng.randrange(0, 2)
    Centre(c, 3, "|0Bnight |03city")
    return c


@Picture("mandelbrot")
def Mandelbrot():
    c = Canvas(27)
    palette = [1, 9, 3, 11, 2, 10, 14, 6, 12, 4, 5, 13, 15, 7, 8]
    for py in range(c.rows * 2):
        for px in range(WIDTH):
            cr = -2.2 + px * 3.0 / WIDTH
            ci = -1.2 + py * 2.4 / (c.rows * 2)
            zr = zi = 0.0
            n = 0
            while n < 60 and zr * zr + zi * zi < 4:
                zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
                n += 1
            c.SetPixel(px, py, 0 if n == 60 else palette[n % len(palette)])
    return c


@Picture("tunnel")
def Tunnel():
    c = Canvas(26)
    ramp = [(" ", 0x00), ("\u2591", 0x05), ("\u2592", 0x05), ("\u2593", 0x05), ("\u2588", 0x05),
            ("\u2591", 0x5D), ("\u2592", 0x5D), ("\u2593", 0x5D), ("\u2588", 0x0D),
            ("\u2592", 0x5F), ("\u2588", 0x0F)]
    for y in range(c.rows):
        for x in range(WIDTH):
            dx, dy = (x - 40) / 2.0, (y - 13) * 1.0
            r = math.hypot(dx, dy) + 0.01
            ring = (12.0 / r + math.atan2(dy, dx) / math.pi) % 1.0
            light = min(1.0, r / 20.0)
            Shade(c, x, y, ring * light, ramp)
    return c


@Picture("spheres")
def Spheres():
    c = Canvas(26)
    balls = [(20, 12, 9, RAMP_FIRE), (44, 15, 7, RAMP_ICE), (64, 10, 6, RAMP_GREY)]
    for y in range(c.rows):
        for x in range(WIDTH):
            c.Put(x, y, "\u2591" if (x + y) % 2 else " ", 0x08 if y > 20 else 0x00)
    for bx, by, r, ramp in balls:
        for y in range(c.rows):
            for x in range(WIDTH):
                dx, dy = (x - bx) / 2.0, y - by
                d = dx * dx + dy * dy
                if d <= r * r:
                    z = math.sqrt(r * r - d)
                    light = (-dx * 0.5 - dy * 0.6 + z * 0.6) / r
                    Shade(c, x, y, 0.1 + light * 0.9, ramp)
    _Signature(c, "three balls / vex")
    return c


@Picture("copper-bars")
def CopperBars():
    c = Canvas(25)
    bars = [[1, 9, 11, 15, 11, 9, 1], [4, 12, 14, 15, 14, 12, 4], [2, 10, 15, 10, 2],
            [5, 13, 15, 13, 5]]
    py = 2
    for bar in bars:
        for colour in bar:
            for px in range(WIDTH):
                c.SetPixel(px, py, colour)
            py += 1
        py += 5
    for px in range(WIDTH):
        c.SetPixel(px, 46, 8)
    font.HalfText(c, (WIDTH - font.Measure("copper")) // 2, 21, "copper", [15, 15, 7, 7, 8, 8])
    return c


@Picture("starfield")
def Starfield():
    rng = random.Random(15)
    c = Canvas(27)
    for _ in range(260):
        angle, dist = rng.uniform(0, 2 * math.pi), rng.uniform(0.05, 1.0)
        x = int(40 + math.cos(angle) * dist * 44)
        y = int(13 + math.sin(angle) * dist * 15)
        ch, at = ((".", 0x08) if dist < 0.3 else ("\u00b7", 0x07) if dist < 0.6
                  else ("+", 0x0F) if dist < 0.85 else ("*", 0x0F))
        c.Put(x, y, ch, at)
        if dist > 0.7:
            c.Put(int(40 + math.cos(angle) * (dist - 0.06) * 44),
                  int(13 + math.sin(angle) * (dist - 0.06) * 15), "\u00b7", 0x08)
    Centre(c, 13, "|0Fwarp|08.|07speed")
    return c


# Letters of slashes, bars and underscores, drawn for this logo, one list of rows a letter.
_ASCII_LETTERS = {
    "k": [" ___  ___", "|   |/  /", "|      /", "|   |\\  \\", "|___| \\__\\"],
    "r": [" ______", "|   _  \\", "|  |_)  )", "|   _  <", "|__| \\__\\"],
    "o": [" _______", "|   _   |", "|  | |  |", "|  |_|  |", "|_______|"],
    "n": [" ___   __", "|   \\ |  |", "|    \\|  |", "|  |\\    |", "|__| \\___|"],
    "i": [" ___", "|   |", "|   |", "|   |", "|___|"],
}


def _AsciiWord(word):
    letters = [_ASCII_LETTERS[ch] for ch in word]
    widths = [max(len(row) for row in letter) for letter in letters]
    return ["  ".join(letter[r].ljust(w) for letter, w in zip(letters, widths)).rstrip()
            for r in range(5)]


@Picture("ascii-logo")
def AsciiLogo():
    c = Canvas(25)
    colours = [0x0F, 0x0F, 0x0F, 0x07, 0x07]
    rows = _AsciiWord("kronik")
    x = (WIDTH - max(len(row) for row in rows)) // 2
    for i, line in enumerate(rows):
        c.Text(x, 7 + i, line, colours[i])
    Centre(c, 15, "|08no blocks were harmed in the making of this logo")
    Centre(c, 17, "|07pure |0Fascii|07, seven bits and proud")
    return c


@Picture("chessboard")
def Chessboard():
    c = Canvas(26)
    horizon = 14
    for py in range(horizon * 2, c.rows * 2):
        depth = (py - horizon * 2 + 2) / 6.0
        for px in range(WIDTH):
            u = (px - 40) / (depth * 4.0)
            v = 8.0 / depth
            c.SetPixel(px, py, 15 if (math.floor(u) + math.floor(v)) % 2 == 0 else 4)
    for py in range(horizon * 2):
        for px in range(WIDTH):
            c.SetPixel(px, py, 1 if py > 20 else 0)
    for y in range(c.rows):
        for x in range(WIDTH):
            dx, dy = (x - 40) / 2.0, y - 10
            d = dx * dx + dy * dy
            if d <= 36:
                Shade(c, x, y, 0.2 + (-dx - dy + math.sqrt(36 - d)) / 10.0, RAMP_ICE)
    return c


@Picture("rain")
def Rain():
    rng = random.Random(17)
    c = Canvas(27)
    glyphs = "kronikKRONIK0123456789:=+*<>\u00b0\u00b1\u00f7"
    for x in range(0, WIDTH, 2):
        head = rng.randrange(-5, c.rows + 8)
        length = rng.randrange(4, 16)
        for i in range(length):
            y = head - i
            attr = 0x0F if i == 0 else 0x0A if i < 3 else 0x02 if i < length - 2 else 0x08
            c.Put(x, y, rng.choice(glyphs), attr)
    return c


@Picture("lighthouse")
def Lighthouse():
    rng = random.Random(18)
    c = Canvas(28)
    Stars(c, rng, 40, 0, 12)
    for py in range(34, 56):
        for px in range(WIDTH):
            c.SetPixel(px, py, 1 if (px + py * 3) % 7 else 9)
    for py in range(38, 56):
        for px in range(8, 30 - (py - 38)):
            c.SetPixel(px, py, 8)
    for py in range(12, 40):
        half = 2 + (py - 12) // 9
        for px in range(18 - half, 18 + half + 1):
            c.SetPixel(px, py, 15 if (py // 4) % 2 else 4)
    for py in range(8, 12):
        for px in range(16, 21):
            c.SetPixel(px, py, 14)
    for i in range(1, 50):
        spread = i * 0.28
        for py in range(int(10 - spread), int(10 + spread) + 1):
            if rng.random() < 0.6:
                c.SetPixel(20 + i, py, 14 if i < 18 else 6)
    return c


@Picture("volcano")
def Volcano():
    rng = random.Random(19)
    c = Canvas(27)
    for py in range(c.rows * 2):
        for px in range(WIDTH):
            c.SetPixel(px, py, 4 if py > 40 else 0 if py < 20 else 5 if (px + py) % 5 else 0)
    for py in range(14, 54):
        half = (py - 14) * 1.1 + 3
        for px in range(int(40 - half), int(40 + half)):
            lava = abs(px - 40 - math.sin(py / 3.0) * 2) < 1.5 and py > 16
            c.SetPixel(px, py, 12 if lava else 8 if (px + py) % 3 else 6)
    for _ in range(40):
        px, py = 40 + rng.randrange(-18, 19), rng.randrange(0, 14)
        c.SetPixel(px, py, rng.choice([12, 14, 4]))
    return c


@Picture("block-logo")
def BlockLogo():
    c = Canvas(25)
    for y in range(c.rows):
        for x in range(WIDTH):
            c.Put(x, y, "\u2591", 0x01 if (x // 4 + y // 2) % 2 else 0x00)
    c.Fill(0, 8, WIDTH, 9, " ", 0x00)
    Logo(c, 9, colours=(0x0F, 0x0D, 0x0D, 0x05, 0x05, 0x05))
    Centre(c, 19, "|0Dthe logo|08, |07nothing else")
    return c


@Picture("island")
def Island():
    c = Canvas(27)
    for py in range(c.rows * 2):
        for px in range(WIDTH):
            sky = 11 if py < 8 else 3 if py < 30 else 1
            c.SetPixel(px, py, sky if py < 30 else (9 if (px * 5 + py * 7) % 13 == 0 else 1))
    Moon(c, 60, 8, 5, 14, 14)
    for py in range(30, 38):
        half = 14 - (py - 30) * 0.5 if py > 30 else 10
        for px in range(int(30 - half), int(30 + half)):
            c.SetPixel(px, py, 14 if py < 34 else 6)
    for i in range(18):
        c.SetPixel(31 + i // 4, 30 - i, 6)
    for leaf in range(-12, 13):
        for t in range(abs(leaf) // 3 + 1):
            c.SetPixel(35 + leaf, 12 + t + abs(leaf) // 2, 2 if t else 10)
    _Signature(c, "island / oona")
    return c


@Picture("robot")
def Robot():
    c = Canvas(26)
    for x in range(WIDTH):
        c.Put(x, 23, "\u2580", 0x08)
    Frame(c, 30, 3, 20, 9, 0x0F, 0x08)
    c.Fill(31, 4, 18, 7, " ", 0x70)
    for eye_x in (35, 43):
        c.Put(eye_x, 6, FULL_BLOCK, 0x7C)
        c.Put(eye_x + 1, 6, FULL_BLOCK, 0x7C)
    c.Text(36, 9, "\u2550" * 8, 0x78)
    c.Put(40, 2, "\u2502", 0x07)
    c.Put(40, 1, "\u2219", 0x0C)
    c.Fill(28, 13, 24, 9, " ", 0x10)
    c.Text(31, 15, "kronik-bot 2000", 0x1F)
    c.Text(31, 17, "\u25a0 \u25a0 \u25a0", 0x1A)
    c.Fill(24, 14, 3, 6, FULL_BLOCK, 0x08)
    c.Fill(53, 14, 3, 6, FULL_BLOCK, 0x08)
    c.Fill(32, 22, 4, 1, FULL_BLOCK, 0x07)
    c.Fill(44, 22, 4, 1, FULL_BLOCK, 0x07)
    _Signature(c, "robot / mr.t")
    return c


@Picture("floppy")
def Floppy():
    c = Canvas(26)
    c.Fill(24, 2, 32, 22, FULL_BLOCK, 0x01)
    c.Fill(32, 2, 16, 8, FULL_BLOCK, 0x07)
    c.Fill(42, 3, 3, 6, FULL_BLOCK, 0x01)
    c.Fill(28, 13, 24, 10, " ", 0x70)
    c.Text(30, 14, "kronik #1", 0x74)
    c.Text(30, 16, "disk 1 of 1", 0x70)
    c.Text(30, 18, "do not bend!", 0x71)
    c.Put(25, 3, "\u25a0", 0x08)
    c.Put(54, 3, "\u25a0", 0x08)
    for y in range(3, 24):
        c.Put(56, y, "\u2591", 0x08)
    c.Text(25, 24, "\u2591" * 32, 0x08)
    return c


@Picture("waves")
def Waves():
    c = Canvas(25)
    for y in range(c.rows):
        for x in range(WIDTH):
            v = math.sin(x / 6.0 + y / 2.0) * 0.5 + 0.5
            v = v * (0.3 + 0.7 * y / c.rows)
            Shade(c, x, y, v, RAMP_ICE)
    return c


@Picture("fire")
def Fire():
    rng = random.Random(21)
    c = Canvas(26)
    heat = [[0.0] * WIDTH for _ in range(c.rows + 1)]
    for x in range(WIDTH):
        heat[c.rows][x] = rng.uniform(0.6, 1.0)
    for y in range(c.rows - 1, -1, -1):
        for x in range(WIDTH):
            below = heat[y + 1]
            avg = (below[x - 1] + below[x] + below[(x + 1) % WIDTH] + below[x]) / 4
            heat[y][x] = max(0.0, avg - rng.uniform(0.0, 0.06))
    for y in range(c.rows):
        for x in range(WIDTH):
            Shade(c, x, y, heat[y][x], RAMP_FIRE)
    font.HalfText(c, (WIDTH - font.Measure("hot")) // 2, 3, "hot", [15, 15, 14, 14, 12, 12])
    return c
