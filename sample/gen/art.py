"""Pictures drawn by code, looked up by name: the intro, the exit screen and the interface
screens live here, the top twenty in art_top20.py. Every picture is seeded, so each build
draws the same cells."""

import math
import random

from canvas import Canvas, VisibleLength, WIDTH, FULL_BLOCK
import font

_REGISTRY = {}


def Picture(name):
    def Register(function):
        _REGISTRY[name] = function
        return function
    return Register


def Make(name):
    import art_top20  # noqa: F401  (registers the top twenty)
    if name not in _REGISTRY:
        raise SystemExit(f"no picture named @{name}")
    return _REGISTRY[name]()


# Shade ramps from dark to light: (character, attribute); backgrounds stay below 8.
RAMP_FIRE = [(" ", 0x00), ("\u2591", 0x04), ("\u2592", 0x04), ("\u2593", 0x04),
             ("\u2591", 0x4C), ("\u2592", 0x4C), ("\u2593", 0x4C), ("\u2588", 0x0C),
             ("\u2591", 0x6C), ("\u2592", 0x6E), ("\u2593", 0x6E), ("\u2588", 0x0E),
             ("\u2592", 0x6F), ("\u2593", 0x6F), ("\u2588", 0x0F)]
RAMP_ICE = [(" ", 0x00), ("\u2591", 0x01), ("\u2592", 0x01), ("\u2593", 0x01),
            ("\u2591", 0x19), ("\u2592", 0x19), ("\u2593", 0x19), ("\u2588", 0x09),
            ("\u2591", 0x3B), ("\u2592", 0x3B), ("\u2593", 0x3B), ("\u2588", 0x0B),
            ("\u2592", 0x3F), ("\u2593", 0x3F), ("\u2588", 0x0F)]
RAMP_GREY = [(" ", 0x00), ("\u2591", 0x08), ("\u2592", 0x08), ("\u2593", 0x08),
             ("\u2591", 0x78), ("\u2592", 0x07), ("\u2593", 0x07), ("\u2588", 0x07),
             ("\u2592", 0x7F), ("\u2593", 0x7F), ("\u2588", 0x0F)]


def Shade(canvas, x, y, value, ramp):
    """A cell of a shade ramp for a value from 0 to 1."""
    value = min(max(value, 0.0), 0.9999)
    ch, at = ramp[int(value * len(ramp))]
    canvas.Put(x, y, ch, at)


_STAR_CELLS = [(".", 0x08), (".", 0x07), ("\u00b7", 0x07), ("\u2219", 0x08), ("*", 0x08),
               ("+", 0x07), ("\u00b7", 0x0F)]


def Stars(canvas, rng, count, top=0, bottom=None):
    bottom = canvas.rows if bottom is None else bottom
    for _ in range(count):
        x, y = rng.randrange(WIDTH), rng.randrange(top, bottom)
        ch, at = rng.choice(_STAR_CELLS)
        canvas.Put(x, y, ch, at)


def Centre(canvas, y, text, attr=0x07):
    canvas.Pipe((WIDTH - VisibleLength(text)) // 2, y, text, attr)


def Logo(canvas, y, text="kronik", colours=(0x0F, 0x0B, 0x0B, 0x03, 0x03, 0x01)):
    x = (WIDTH - font.Measure(text, 2)) // 2
    font.BlockText(canvas, x, y, text, list(colours))


def Mountains(canvas, rng, base_px, height_px, colour, roughness, seed_phase, floor_px=None):
    """A ridge of half-block pixels: every column filled from its crest, which rises up to
    height_px above base_px, down to floor_px (base_px unless given). Ridges drawn back to
    front down to one floor leave no sky showing between them."""
    floor_px = base_px if floor_px is None else floor_px
    for px in range(WIDTH):
        crest = base_px - height_px * (0.5 + 0.3 * math.sin(px / 9.0 + seed_phase)
                                       + 0.2 * math.sin(px / 3.7 + 2 * seed_phase))
        crest += rng.uniform(-roughness, roughness)
        for py in range(int(crest), floor_px):
            canvas.SetPixel(px, py, colour)


# A 4x4 ordered dither: a pixel is lit where its threshold lies below the wanted density.
_BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def Dithered(px, py, density):
    return _BAYER[py % 4][px % 4] < density * 16


def Moon(canvas, cx, cy, r, colour=15, shadow=7):
    for py in range(int(cy - r), int(cy + r) + 1):
        for px in range(int(cx - r * 1.2), int(cx + r * 1.2) + 1):
            d = math.hypot((px - cx) / 1.1, py - cy)
            if d <= r:
                inner = math.hypot((px - cx - r * 0.4) / 1.1, py - cy + r * 0.2)
                canvas.SetPixel(px, py, shadow if inner > r * 0.95 else colour)


def Frame(canvas, x, y, w, h, attr_light=0x0F, attr_dark=0x08):
    """A thin box in the line-drawing characters, light along the top and left."""
    canvas.Put(x, y, "\u250c", attr_light)
    canvas.Put(x + w - 1, y, "\u2510", attr_dark)
    canvas.Put(x, y + h - 1, "\u2514", attr_light)
    canvas.Put(x + w - 1, y + h - 1, "\u2518", attr_dark)
    for xx in range(x + 1, x + w - 1):
        canvas.Put(xx, y, "\u2500", attr_light)
        canvas.Put(xx, y + h - 1, "\u2500", attr_dark)
    for yy in range(y + 1, y + h - 1):
        canvas.Put(x, yy, "\u2502", attr_light)
        canvas.Put(x + w - 1, yy, "\u2502", attr_dark)


INTRO_ROWS = 320


@Picture("intro")
def Intro():
    rng = random.Random(1)
    c = Canvas(INTRO_ROWS)
    Stars(c, rng, 420, 0, 200)
    Centre(c, 11, "|08k  r  o  n  d")
    Centre(c, 13, "|07p r e s e n t s")
    Moon(c, 62, 70, 9)
    Logo(c, 46)
    font.HalfText(c, (WIDTH - font.Measure("issue one")) // 2, 55, "issue one",
                  [12, 12, 4, 4, 4, 4])
    Centre(c, 60, "|08\u2500\u2500\u2500\u2500\u2500 |07the text-mode magazine of |0Fkrond "
           "|08\u2500\u2500\u2500\u2500\u2500")
    contents = [("intvuz/artiklz", "how this reader works, how an issue is made,",
                 "and a short history of drawing with characters"),
                ("bbs/pack revuz", "two boards and two art packs, all of them",
                 "dreamt up for this issue"),
                ("top twenty pix", "twenty pictures, each one drawn for kronik", ""),
                ("about krond", "who we are, and who made what", "")]
    y = 78
    Centre(c, y, "|0C\u2584\u2584 |0Fin this issue |0C\u2584\u2584")
    y += 3
    for name, line1, line2 in contents:
        Centre(c, y, f"|0E{name}")
        Centre(c, y + 1, f"|07{line1}")
        if line2:
            Centre(c, y + 2, f"|07{line2}")
        y += 5
    _Landscape(c, rng, 118)
    credits = [("|0Cwords", "mr.t |08\u2219|07 oona"), ("|0Cpictures", "vex |08\u2219|07 oona |08\u2219|07 mr.t"),
               ("|0Ccode and tools", "the krond workshop"), ("|0Cmusic", "none: listen to your modem")]
    y = 200
    for role, names in credits:
        Centre(c, y, role)
        Centre(c, y + 1, "|07" + names)
        y += 4
    Centre(c, 220, "|07written, drawn and coded by the people of |0Fkrond")
    Centre(c, 222, "|08released under the MIT licence, like the reader that shows it")
    Centre(c, 232, "|08\u2219 |07use the |0Farrows|07, |0FEnter|07 and |0FEsc|07 "
           "in the menus |08\u2219")
    Centre(c, 234, "|08\u2219 |0FF2|07 swaps the look of the menu screen |08\u2219")
    Stars(c, rng, 90, 238, 296)
    _Skyline(c, rng, 262, 294)
    _TitleScreen(c, 296, rng)
    return c


def _Landscape(c, rng, top):
    """Rows top to top + 75: a sky that lightens towards the hills, a moon, three ridges
    and a lake that mirrors the moon."""
    ptop = top * 2
    # Night above, deep blue at the horizon: the dither thickens over 50 pixel rows.
    for py in range(ptop + 20, ptop + 124):
        density = min(1.0, (py - ptop - 20) / 50.0)
        for px in range(WIDTH):
            if Dithered(px, py, density):
                c.SetPixel(px, py, 1)
    Stars(c, rng, 50, top, top + 10)
    Moon(c, 22, ptop + 30, 7, 14, 6)
    lake = ptop + 124
    Mountains(c, rng, ptop + 100, 40, 8, 1.5, 0.3, lake)
    Mountains(c, rng, ptop + 112, 30, 5, 1.0, 2.1, lake)
    Mountains(c, rng, ptop + 124, 22, 4, 0.8, 4.0, lake)
    for py in range(ptop + 124, ptop + 150):
        for px in range(WIDTH):
            ripple = (px + py * 5) % 9 == 0
            reflection = abs(px - 22) < 5 - (py - ptop - 124) // 6 and (py % 2 == 0)
            c.SetPixel(px, py, 14 if reflection else 9 if ripple else 1)


def _Skyline(c, rng, top, bottom):
    """A row of dark towers with a few lit windows, standing on row bottom."""
    x = 0
    while x < WIDTH:
        w, h = rng.randrange(4, 9), rng.randrange(6, bottom - top)
        for yy in range(bottom - h, bottom):
            for xx in range(x, min(WIDTH, x + w)):
                lit = (xx - x) % 2 == 1 and yy % 2 == 0 and rng.random() < 0.3
                c.Put(xx, yy, "\u25a0" if lit else FULL_BLOCK, 0x1E if lit else 0x01)
        x += w + rng.randrange(0, 3)


def _TitleScreen(c, top, rng):
    """The last 24 rows: the view stops here and waits for a key."""
    Stars(c, rng, 40, top, top + 24)
    Frame(c, 2, top + 1, 77, 21, 0x09, 0x01)
    Logo(c, top + 4)
    Centre(c, top + 12, "|0Cissue |0F#1")
    Centre(c, top + 14, "|07the text-mode magazine of |0Fkrond")
    Centre(c, top + 18, "|08\u2500\u2500\u2500 |07press any key |08\u2500\u2500\u2500")


@Picture("exit")
def Exit():
    """21 rows: rows 22 and 23 of the screen take the program's closing lines."""
    rng = random.Random(2)
    c = Canvas(21)
    Stars(c, rng, 70, 0, 21)
    Logo(c, 2, colours=(0x0F, 0x0E, 0x0E, 0x0C, 0x0C, 0x04))
    Centre(c, 10, "|07thanks for reading |0Fkronik |0C#1")
    Centre(c, 12, "|08issue two comes when it is ready. send art, words and bug reports.")
    Centre(c, 15, "|0Cgreetz |08\u2219 |07the late-night editors |08\u2219 "
           "|07every sysop who kept a node up")
    for x in range(WIDTH):
        c.Put(x, 19, "\u2580", 0x08 if x % 4 else 0x04)
    return c


INTERFACE_ROWS = 24


def _StatusRow(c, attr_text, attr_line):
    """Screen row 25: art at both ends; columns 30 to 51 stay black for the hint line."""
    y = INTERFACE_ROWS - 1
    c.Pipe(1, y, attr_text)
    c.Pipe(56, y, attr_line)


@Picture("interface-night")
def InterfaceNight():
    rng = random.Random(3)
    c = Canvas(INTERFACE_ROWS, ice=True)
    for y in range(22):
        for x in range(WIDTH):
            c.Put(x, y, " ", 0x00 if y < 12 else 0x10)
    for y in range(12):
        for x in range(WIDTH):
            if rng.random() < 0.05:
                c.Put(x, y, rng.choice([".", "\u00b7", "\u2219"]), rng.choice([0x01, 0x08, 0x09]))
    for x in range(WIDTH):
        c.Put(x, 11, "\u2584", 0x01)
    Moon(c, 71, 16, 4, 7, 8)  # low over the sea, below every drop-down
    x = (WIDTH - font.Measure("kronik", 2)) // 2
    font.BlockText(c, x, 13, "kronik", [0x1F, 0x1B, 0x1B, 0x19, 0x19, 0x19], shadow_attr=0x10)
    for x in range(WIDTH):
        c.Put(x, 20, "\u2580", 0x01)
        c.Put(x, 21, "\u2584" if x % 2 else "\u2580", 0x08)
    c.Fill(0, 22, WIDTH, 2, " ", 0x00)
    _StatusRow(c, "|09kronik |01\u2219 |08issue |07#1", "|08krond |01\u2219 |09text-mode mag")
    return c


@Picture("interface-brick")
def InterfaceBrick():
    """Dark red bricks in black mortar: courses of three pixel rows, joints every eight."""
    c = Canvas(INTERFACE_ROWS, ice=True)
    rng = random.Random(5)
    for py in range(44):
        course = py // 3
        for px in range(WIDTH):
            joint = (px + (4 if course % 2 else 0)) % 8 == 0
            mortar = py % 3 == 0 or joint
            brick = 6 if (px // 8 + course * 3) % 11 == 0 else 4
            c.SetPixel(px, py, 0 if mortar else brick)
    for _ in range(30):
        c.SetPixel(rng.randrange(WIDTH), rng.randrange(44), 8)
    # A tag sprayed across the lower wall, its paint dripping.
    x = (WIDTH - font.Measure("kronik", 2)) // 2
    font.BlockText(c, x, 13, "kronik", [0x0F, 0x0E, 0x0E, 0x0E, 0x06, 0x06], shadow_attr=0x00)
    rng = random.Random(4)
    for _ in range(10):
        dx = x + rng.randrange(font.Measure("kronik", 2))
        for dy in range(19, 19 + rng.randrange(1, 3)):
            c.Put(dx, dy, "\u2502" if dy > 19 else FULL_BLOCK, 0x46)
    c.Fill(0, 22, WIDTH, 2, " ", 0x00)
    for x in range(WIDTH):
        c.Put(x, 22, "\u2580", 0x08)
    _StatusRow(c, "|0Ckronik |04\u2219 |08issue |07#1", "|08krond |04\u2219 |0Ctext-mode mag")
    return c
