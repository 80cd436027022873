#!/usr/bin/env python3
"""Draws the program's cursors, its icon, the button images of the tool bar,
the status line and the transport strip, the splash screen's picture and
the About box's background, and writes them as Windows .cur, .ico and .bmp files into
qvsolivane/resources/images/ (the button images into its toolbar/ folder).

Every picture is drawn here from simple shapes (lines, discs, arcs, a tiny
pixel font for the few letters), in black with a white rim so it reads on
light and dark backgrounds. Run it again after changing a drawing:

    python3 scripts/make_ui_images.py
"""

import math
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "qvsolivane", "resources", "images")

SIZE = 32


class Canvas:
    """A square of RGBA pixels, transparent at first."""

    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour


class Mask:
    """Which pixels a shape covers; drawn with thick strokes."""

    def __init__(self, size):
        self.size = size
        self.on = [[False] * size for _ in range(size)]

    def dot(self, x, y, r=0.5):
        for yy in range(int(y - r - 1), int(y + r + 2)):
            for xx in range(int(x - r - 1), int(x + r + 2)):
                if 0 <= xx < self.size and 0 <= yy < self.size:
                    if (xx + 0.5 - x) ** 2 + (yy + 0.5 - y) ** 2 <= r * r:
                        self.on[yy][xx] = True

    def line(self, x0, y0, x1, y1, width=1.5):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
        for i in range(steps + 1):
            t = i / steps
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2)

    def rect(self, x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if 0 <= x < self.size and 0 <= y < self.size:
                    self.on[y][x] = True

    def ellipse(self, cx, cy, rx, ry, angle=0.0):
        c, s = math.cos(angle), math.sin(angle)
        for y in range(self.size):
            for x in range(self.size):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                u, v = dx * c + dy * s, -dx * s + dy * c
                if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
                    self.on[y][x] = True

    def arc(self, cx, cy, rx, ry, start, end, width=1.5):
        steps = 60
        points = []
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            points.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            self.line(xa, ya, xb, yb, width)

    def text(self, x, y, rows):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    self.rect(x + i, y + j, x + i + 1, y + j + 1)


def stamp(canvas, mask, ink=(0, 0, 0, 255), rim=(255, 255, 255, 255)):
    """Ink where the mask is; a one-pixel rim around it."""
    n = mask.size
    for y in range(n):
        for x in range(n):
            if mask.on[y][x]:
                continue
            near = any(
                0 <= x + dx < n and 0 <= y + dy < n and mask.on[y + dy][x + dx]
                for dx in (-1, 0, 1)
                for dy in (-1, 0, 1)
            )
            if near:
                canvas.put(x, y, rim)
    for y in range(n):
        for x in range(n):
            if mask.on[y][x]:
                canvas.put(x, y, ink)


def crosshair(mask, x, y):
    """A small cross marking the hot spot."""
    mask.line(x - 4, y, x + 4, y, 1.0)
    mask.line(x, y - 4, x, y + 4, 1.0)


def dib(canvas):
    """BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask."""
    n = canvas.size
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = canvas.px[y][x]
            xor += bytes((b, g, r, a))
    row_bytes = ((n + 31) // 32) * 4
    andmask = bytearray()
    for y in reversed(range(n)):
        row = bytearray(row_bytes)
        for x in range(n):
            if canvas.px[y][x][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        andmask += row
    return header + bytes(xor) + bytes(andmask)


def write_group(path, images, cursor):
    """An .ico (cursor False) or .cur file of (canvas, hotspot) images."""
    out = struct.pack("<HHH", 0, 2 if cursor else 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for canvas, (hx, hy) in images:
        blob = dib(canvas)
        n = canvas.size
        if cursor:
            planes_or_x, bits_or_y = hx, hy
        else:
            planes_or_x, bits_or_y = 1, 32
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, planes_or_x, bits_or_y, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def note_head(mask, cx, cy, scale=1.0):
    mask.ellipse(cx, cy, 3.4 * scale, 2.4 * scale, math.radians(-25))


FONT = {
    "3": ["####", "   #", " ###", "   #", "####"],
    "L": ["#   ", "#   ", "#   ", "#   ", "####"],
    "a": ["    ", " ## ", "  ##", "# ##", " ###"],
}


def cursor_note():
    m = Mask(SIZE)
    note_head(m, 9, 23)
    m.line(12, 22, 12, 6, 1.4)
    m.line(12, 6, 17, 11, 1.6)
    return m, (9, 23)


def cursor_tie():
    m = Mask(SIZE)
    crosshair(m, 5, 5)
    m.arc(19, 24, 9, 6, 0, 180, 2.0)
    return m, (5, 5)


def cursor_slur():
    m = Mask(SIZE)
    crosshair(m, 5, 5)
    m.arc(19, 28, 10, 12, 10, 170, 1.4)
    return m, (5, 5)


def cursor_triplet():
    m = Mask(SIZE)
    crosshair(m, 5, 5)
    m.line(11, 22, 11, 18, 1.0)
    m.line(11, 18, 15, 18, 1.0)
    m.line(23, 18, 27, 18, 1.0)
    m.line(27, 18, 27, 22, 1.0)
    m.text(17, 16, FONT["3"])
    return m, (5, 5)


def cursor_beam():
    m = Mask(SIZE)
    crosshair(m, 5, 5)
    for x in (13, 26):
        m.line(x, 14, x, 28, 1.2)
    m.line(13, 14, 26, 11, 3.0)
    return m, (5, 5)


def cursor_zoom():
    m = Mask(SIZE)
    m.arc(12, 12, 8, 8, 0, 360, 2.0)
    m.line(18, 18, 28, 28, 3.0)
    m.line(8, 12, 16, 12, 1.4)
    m.line(12, 8, 12, 16, 1.4)
    return m, (12, 12)


def cursor_lyric():
    m = Mask(SIZE)
    m.line(6, 2, 6, 16, 1.0)
    m.line(3, 2, 9, 2, 1.0)
    m.line(3, 16, 9, 16, 1.0)
    m.text(12, 20, FONT["L"])
    m.text(18, 20, FONT["a"])
    return m, (6, 9)


def cursor_text():
    m = Mask(SIZE)
    m.line(6, 2, 6, 16, 1.0)
    m.line(3, 2, 9, 2, 1.0)
    m.line(3, 16, 9, 16, 1.0)
    m.line(13, 18, 25, 18, 2.0)
    m.line(19, 18, 19, 29, 2.0)
    return m, (6, 9)


CURSORS = {
    "note.cur": cursor_note,       # 1000
    "tie.cur": cursor_tie,         # 1001
    "slur.cur": cursor_slur,       # 1002
    "triplet.cur": cursor_triplet, # 1004
    "beam.cur": cursor_beam,       # 1005
    "zoomin.cur": cursor_zoom,     # 1006
    "lyric.cur": cursor_lyric,     # 1007
    "text.cur": cursor_text,       # 1008
}


def program_icon(size):
    """A deep blue rounded square with a white pair of beamed quavers."""
    c = Canvas(size)
    k = size / 32.0
    radius = 6 * k
    for y in range(size):
        for x in range(size):
            dx = max(radius - x - 0.5, 0, x + 0.5 - (size - radius))
            dy = max(radius - y - 0.5, 0, y + 0.5 - (size - radius))
            if dx * dx + dy * dy <= radius * radius:
                shade = int(40 + 50 * y / size)
                c.put(x, y, (24, shade, 120 + shade, 255))
    m = Mask(size)
    note_head(m, 9.5 * k, 23 * k, k)
    note_head(m, 21.5 * k, 21 * k, k)
    m.line(12.2 * k, 22 * k, 12.2 * k, 8 * k, max(1.2, 1.6 * k))
    m.line(24.2 * k, 20 * k, 24.2 * k, 6 * k, max(1.2, 1.6 * k))
    m.line(12.2 * k, 8.5 * k, 24.2 * k, 6.5 * k, max(2.0, 3.2 * k))
    for y in range(size):
        for x in range(size):
            if m.on[y][x]:
                c.put(x, y, (255, 255, 255, 255))
    return c


# Button images: 24 x 20 pictograms on the bar's own grey; the pressed image
# sits on a darker grey, the alternate (inverted tool) is the pictogram
# upside down. Transport symbols are white on dark grey when up and coloured
# when pressed.
BW, BH = 24, 20
UP_BG = (200, 200, 210)
DOWN_BG = (150, 150, 165)
DARK_BG = (64, 64, 72)
INK = (20, 20, 20)


def bmp(pixels):
    """A 24-bit bottom-up BMP of rows of (r, g, b)."""
    h, w = len(pixels), len(pixels[0])
    row_bytes = (w * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(row_bytes - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


class ButtonMask(Mask):
    """Lines between pixel centres, never thinner than a pixel and a bit."""

    def line(self, x0, y0, x1, y1, width=1.5):
        Mask.line(self, x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5, max(width, 1.3))


def picture(draw, bg, ink, flip=False):
    m = ButtonMask(max(BW, BH))
    draw(m)
    rows = []
    for y in range(BH):
        sy = BH - 1 - y if flip else y
        rows.append([ink if m.on[sy][x] else bg for x in range(BW)])
    return rows


def p_new(m):
    for a, b, c, d in ((6, 2, 14, 2), (14, 2, 18, 6), (18, 6, 18, 18), (18, 18, 6, 18), (6, 18, 6, 2), (14, 2, 14, 6),
                       (14, 6, 18, 6)):
        m.line(a, b, c, d, 1.0)


def p_open(m):
    m.line(3, 6, 9, 6, 1.0)
    m.line(9, 6, 11, 8, 1.0)
    m.line(11, 8, 20, 8, 1.0)
    m.rect(3, 8, 21, 17)


def p_save(m):
    m.rect(4, 3, 20, 18)
    m.clear(7, 3, 17, 8)
    m.clear(7, 12, 17, 18)


def p_print(m):
    m.rect(7, 2, 17, 7)
    m.rect(3, 8, 21, 14)
    m.rect(7, 14, 17, 18)


def p_pointer(m):
    m.line(8, 3, 8, 16, 1.4)
    m.line(8, 3, 17, 12, 1.4)
    m.line(8, 16, 12, 12, 1.4)
    m.line(12, 12, 17, 12, 1.4)
    m.line(12, 12, 15, 18, 1.6)


def p_note(m):
    note_head(m, 10, 15)
    m.line(13, 14, 13, 3, 1.4)
    m.line(13, 3, 17, 8, 1.4)


def p_beam(m):
    note_head(m, 6, 16, 0.8)
    note_head(m, 17, 14, 0.8)
    m.line(8.5, 15, 8.5, 5, 1.2)
    m.line(19.5, 13, 19.5, 3, 1.2)
    m.line(8.5, 5.5, 19.5, 3.5, 2.6)


def p_tie(m):
    note_head(m, 6, 8, 0.8)
    note_head(m, 18, 8, 0.8)
    m.arc(12, 11, 7, 5, 20, 160, 1.4)


def p_slur(m):
    m.arc(12, 17, 9, 12, 15, 165, 1.4)


def p_tuplet(m):
    m.line(3, 12, 3, 8, 1.0)
    m.line(3, 8, 8, 8, 1.0)
    m.line(16, 8, 21, 8, 1.0)
    m.line(21, 8, 21, 12, 1.0)
    m.text(10, 6, FONT["3"])


def p_lyric(m):
    m.text(7, 8, FONT["L"])
    m.text(13, 8, FONT["a"])
    m.line(4, 16, 20, 16, 1.0)


def p_text(m):
    m.line(6, 4, 18, 4, 2.0)
    m.line(12, 4, 12, 17, 2.0)


def magnifier(m):
    m.arc(10, 9, 6, 6, 0, 360, 1.4)
    m.line(14.5, 13.5, 20, 19, 2.4)


def p_zoom_in(m):
    magnifier(m)
    m.line(7, 9, 13, 9, 1.2)
    m.line(10, 6, 10, 12, 1.2)


def p_zoom_out(m):
    magnifier(m)
    m.line(7, 9, 13, 9, 1.2)


def p_page_width(m):
    m.line(3, 10, 21, 10, 1.2)
    m.line(3, 10, 7, 6, 1.2)
    m.line(3, 10, 7, 14, 1.2)
    m.line(21, 10, 17, 6, 1.2)
    m.line(21, 10, 17, 14, 1.2)
    m.line(2, 3, 2, 17, 1.0)
    m.line(22, 3, 22, 17, 1.0)


def p_page(m):
    for a, b, c, d in ((7, 2, 17, 2), (17, 2, 17, 18), (17, 18, 7, 18), (7, 18, 7, 2)):
        m.line(a, b, c, d, 1.0)
    for y in (6, 9, 12, 15):
        m.line(9, y, 15, y, 0.8)


def ruler_marks(m, step):
    m.line(2, 15, 22, 15, 1.0)
    x = 2
    while x <= 22:
        m.line(x, 15, x, 9, 1.0)
        x += step


def p_larger_divisions(m):
    ruler_marks(m, 10)
    m.line(9, 4, 15, 4, 1.2)
    m.line(12, 1, 12, 7, 1.2)


def p_smaller_divisions(m):
    ruler_marks(m, 4)
    m.line(9, 4, 15, 4, 1.2)


def p_less_space(m):
    note_head(m, 5, 12, 0.7)
    note_head(m, 19, 12, 0.7)
    m.line(9, 12, 15, 12, 1.0)
    m.line(9, 12, 11, 10, 1.0)
    m.line(15, 12, 13, 10, 1.0)


def p_more_space(m):
    note_head(m, 5, 12, 0.7)
    note_head(m, 19, 12, 0.7)
    m.line(9, 6, 15, 6, 1.0)
    m.line(9, 6, 11, 4, 1.0)
    m.line(9, 6, 11, 8, 1.0)
    m.line(15, 6, 13, 4, 1.0)
    m.line(15, 6, 13, 8, 1.0)


def p_speaker(m):
    m.rect(4, 8, 8, 13)
    for i in range(0, 6):
        m.line(8 + i, 8 - i, 8 + i, 13 + i, 1.0)
    m.arc(14, 10, 4, 5, -60, 60, 1.0)
    m.arc(14, 10, 7, 8, -60, 60, 1.0)


def p_snap(m):
    ruler_marks(m, 5)
    m.line(12, 2, 12, 8, 1.4)
    m.line(9, 5, 12, 8, 1.2)
    m.line(15, 5, 12, 8, 1.2)


def p_divisions_note(m):
    ruler_marks(m, 6)
    note_head(m, 8, 6, 0.6)
    m.line(10, 5.5, 10, 0, 1.0)


def p_previous(m):
    for i in range(7):
        m.line(8 + i, 10 - i, 8 + i, 10 + i, 1.0)


def p_next(m):
    for i in range(7):
        m.line(16 - i, 10 - i, 16 - i, 10 + i, 1.0)


def p_rewind(m):
    m.rect(5, 4, 7, 17)
    for i in range(7):
        m.line(8 + i, 10 - i, 8 + i, 10 + i, 1.0)
        m.line(14 + i, 10 - i, 14 + i, 10 + i, 1.0)


def p_play(m):
    for i in range(10):
        m.line(8 + i, 2 + i * 0.8, 8 + i, 18 - i * 0.8, 1.0)


def p_pause(m):
    m.rect(7, 4, 10, 17)
    m.rect(14, 4, 17, 17)


def p_stop(m):
    m.rect(6, 4, 18, 16)


def p_record(m):
    m.ellipse(12, 10, 6, 6)


def mask_clear(self, x0, y0, x1, y1):
    for y in range(y0, y1):
        for x in range(x0, x1):
            if 0 <= x < self.size and 0 <= y < self.size:
                self.on[y][x] = False


Mask.clear = mask_clear

# Resource id: (pictogram, background, ink, upside down).
GREEN, BLUE, RED, WHITE = (40, 200, 70), (70, 120, 255), (230, 40, 40), (255, 255, 255)
BUTTONS = {
    132: (p_new, UP_BG, INK, False), 2088: (p_open, UP_BG, INK, False), 2240: (p_save, UP_BG, INK, False),
    2190: (p_print, UP_BG, INK, False),
    2187: (p_pointer, UP_BG, INK, False), 2188: (p_pointer, DOWN_BG, INK, False),
    2129: (p_note, UP_BG, INK, False), 2130: (p_note, DOWN_BG, INK, False),
    2017: (p_beam, UP_BG, INK, False), 2018: (p_beam, DOWN_BG, INK, False), 5015: (p_beam, DOWN_BG, INK, True),
    2259: (p_tie, UP_BG, INK, False), 2260: (p_tie, DOWN_BG, INK, False), 5012: (p_tie, DOWN_BG, INK, True),
    2243: (p_slur, UP_BG, INK, False), 2244: (p_slur, DOWN_BG, INK, False), 5013: (p_slur, DOWN_BG, INK, True),
    2269: (p_tuplet, UP_BG, INK, False), 2270: (p_tuplet, DOWN_BG, INK, False),
    5014: (p_tuplet, DOWN_BG, INK, True),
    2091: (p_lyric, UP_BG, INK, False), 2092: (p_lyric, DOWN_BG, INK, False),
    2257: (p_text, UP_BG, INK, False), 2258: (p_text, DOWN_BG, INK, False),
    2289: (p_zoom_in, UP_BG, INK, False), 2291: (p_zoom_out, UP_BG, INK, False),
    2293: (p_page_width, UP_BG, INK, False), 2292: (p_page, UP_BG, INK, False),
    2024: (p_larger_divisions, UP_BG, INK, False), 2022: (p_smaller_divisions, UP_BG, INK, False),
    2262: (p_less_space, UP_BG, INK, False), 2090: (p_more_space, UP_BG, INK, False),
    2025: (p_speaker, UP_BG, INK, False), 2026: (p_speaker, DOWN_BG, INK, False),
    2248: (p_snap, UP_BG, INK, False), 2249: (p_snap, DOWN_BG, INK, False),
    2093: (p_divisions_note, UP_BG, INK, False), 2094: (p_divisions_note, DOWN_BG, INK, False),
    2189: (p_previous, UP_BG, INK, False), 2105: (p_next, UP_BG, INK, False),
    2239: (p_rewind, DARK_BG, WHITE, False), 2252: (p_stop, DARK_BG, WHITE, False),
    2185: (p_play, DARK_BG, WHITE, False), 2186: (p_play, DARK_BG, GREEN, False),
    2179: (p_pause, DARK_BG, WHITE, False), 2180: (p_pause, DARK_BG, BLUE, False),
    2195: (p_record, DARK_BG, WHITE, False), 2196: (p_record, DARK_BG, RED, False),
}


def write_buttons():
    folder = os.path.join(OUT, "toolbar")
    os.makedirs(folder, exist_ok=True)
    lines = ["// The button images of the tool bar, the status line and the transport",
             "// strip, drawn by scripts/make_ui_images.py; run it again after changing",
             "// a drawing.", ""]
    for resource_id, (draw, bg, ink, flip) in sorted(BUTTONS.items()):
        name = "b%d.bmp" % resource_id
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bmp(picture(draw, bg, ink, flip)))
        lines.append('%d BITMAP "qvsolivane/resources/images/toolbar/%s"' % (resource_id, name))
    with open(os.path.join(ROOT, "qvsolivane", "resources", "buttons.rc"), "w") as f:
        f.write("\n".join(lines) + "\n")


SPLASH_W, SPLASH_H = 400, 240


def splash():
    """The splash screen's picture: a stave with a few notes on a soft
    gradient, and a light band at the bottom where the program writes its
    notice and version."""
    ink = Mask(SPLASH_W)
    top, gap = 62, 15
    for i in range(5):
        ink.line(28, top + i * gap, 372, top + i * gap, 1.6)
    ink.line(28, top, 28, top + 4 * gap, 2.0)
    ink.line(372, top, 372, top + 4 * gap, 2.0)
    ink.line(366, top, 366, top + 4 * gap, 5.0)
    # A clef drawn from a spiral and its stem.
    ink.arc(62, top + 3 * gap, 13, 15, 90, 450, 3.0)
    ink.arc(60, top + 3 * gap, 6, 7, 270, 450, 2.5)
    ink.line(66, top - 22, 60, top + 5 * gap + 6, 2.5)
    ink.arc(56, top + 5 * gap + 6, 5, 5, 180, 360, 2.5)
    # Notes: (x, line steps below the top line), stems up.
    heads = [(120, 4), (150, 3), (180, 2), (210, 3.5), (250, 1.5), (280, 2.5), (320, 3)]
    # The last three joined by a beam, their stems up to it.
    beam = ((257.5, top + 1.5 * gap - 48), (327.5, top + 3 * gap - 48))

    def beam_y(x):
        (xa, ya), (xb, yb) = beam
        return ya + (yb - ya) * (x - xa) / (xb - xa)

    for x, step in heads:
        y = top + step * gap
        ink.ellipse(x, y, 8.5, 6.0, math.radians(-20))
        end = beam_y(x + 7.5) if x + 7.5 >= beam[0][0] else y - 48
        ink.line(x + 7.5, y - 2, x + 7.5, end, 1.8)
    ink.line(beam[0][0], beam[0][1], beam[1][0], beam[1][1], 6.0)
    accent = Mask(SPLASH_W)
    draw_five(accent, 190, 150)

    def background(y):
        t = min(y / 210.0, 1.0)
        if y >= 214:
            return (246, 246, 246)
        return (int(250 - 24 * t), int(247 - 13 * t), int(240 + 4 * t))

    write_inked_bmp("splash.bmp", SPLASH_W, SPLASH_H, background, [(ink, (32, 32, 40)), (accent, (190, 60, 40))])


def draw_five(mask, x, y):
    """A large 5 whose top bar starts at (x, y)."""
    mask.line(x, y, x + 40, y, 7.0)
    mask.line(x + 2, y, x - 2, y + 26, 7.0)
    mask.arc(x + 14, y + 38, 18, 16, 150, -150, 7.0)


def write_inked_bmp(name, width, height, background, layers):
    """Writes a picture of that size into OUT: each pixel takes the colour of
    the first (mask, colour) layer that covers it, else its row's
    background."""
    rows = []
    for y in range(height):
        bg = background(y)
        row = []
        for x in range(width):
            for mask, colour in layers:
                if mask.on[y][x]:
                    row.append(colour)
                    break
            else:
                row.append(bg)
        rows.append(row)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bmp(rows))


ABOUT_W, ABOUT_H = 490, 320


def about_picture():
    """The About box's background: a pale wash from top to bottom with, at
    the right, a short stave of rising notes under one beam and a large 5
    beneath it. The left stays light, since the box writes its texts there."""
    ink = Mask(ABOUT_W)
    top, gap = 44, 12
    left, right = 300, 470
    for i in range(5):
        ink.line(left, top + i * gap, right, top + i * gap, 1.4)
    ink.line(right, top, right, top + 4 * gap, 1.8)
    # Four notes climbing a step at a time, stems down to one beam.
    for n, step in enumerate((4, 3.5, 3, 2.5)):
        x, y = 330 + n * 36, top + step * gap
        ink.ellipse(x, y, 7.0, 5.0, math.radians(-20))
        ink.line(x - 6.2, y + 2, x - 6.2, y + 38, 1.6)
    ink.line(323.8, top + 4 * gap + 38, 431.8, top + 2.5 * gap + 38, 5.0)
    accent = Mask(ABOUT_W)
    draw_five(accent, 380, 148)

    def background(y):
        t = y / (ABOUT_H - 1)
        return (int(252 - 14 * t), int(250 - 8 * t), int(244 + 6 * t))

    write_inked_bmp("about.bmp", ABOUT_W, ABOUT_H, background, [(ink, (70, 70, 90)), (accent, (200, 90, 70))])

# Pictures of clefs and braces: 30 x 20 clefs on a stave (the stave dialog's
# clef choices and the stave palette's buttons) and 12 x 30 brace and
# bracket (the stave dialog's brace styles), drawn four times larger and
# scaled down for soft edges, in black on the dialog's own grey. The
# palettes key their pictures on the top-left pixel, so that grey becomes
# transparent there.
FINE = 4
PICTURE_BG = (240, 240, 240)


class Fine:
    """Drawing in picture pixels on a mask FINE times larger."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.mask = Mask(max(w, h) * FINE)
        self.under = Mask(max(w, h) * FINE)  # drawn in a lighter ink

    def guide(self, x0, y0, x1, y1):
        self.under.line(x0 * FINE, y0 * FINE, x1 * FINE, y1 * FINE, FINE)

    def line(self, x0, y0, x1, y1, width):
        self.mask.line(x0 * FINE, y0 * FINE, x1 * FINE, y1 * FINE, width * FINE)

    def dot(self, x, y, r):
        self.mask.dot(x * FINE, y * FINE, r * FINE)

    def arc(self, cx, cy, rx, ry, start, end, width):
        self.mask.arc(cx * FINE, cy * FINE, rx * FINE, ry * FINE, start, end, width * FINE)

    def ellipse(self, cx, cy, rx, ry, angle=0.0):
        self.mask.ellipse(cx * FINE, cy * FINE, rx * FINE, ry * FINE, angle)

    def rows(self, bg=PICTURE_BG, ink=INK, light=(150, 150, 150)):
        def cover(mask, x, y):
            return sum(mask.on[y * FINE + j][x * FINE + i] for j in range(FINE) for i in range(FINE)) / FINE ** 2

        out = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                t, g = cover(self.mask, x, y), cover(self.under, x, y)
                base = tuple(b + (k - b) * g for b, k in zip(bg, light))
                row.append(tuple(int(round(b + (k - b) * t)) for b, k in zip(base, ink)))
            out.append(row)
        return out


SPACE = 3  # between stave lines, in pixels


def stave(f, middle):
    """Five lines round the line at y = middle (a pixel centre)."""
    for i in range(-2, 3):
        f.guide(1, middle + i * SPACE, 29, middle + i * SPACE)


def treble(f, x, g, u):
    """A treble clef whose curl sits on the line at y = g; u is its size."""
    points = []
    # The curl: from its centre outwards, round the bottom and up the left.
    for i in range(0, 41):
        a = math.radians(-30 - 300 * i / 40.0)
        r = 0.35 + 0.75 * i / 40.0
        points.append((x + 0.15 * u + r * u * math.cos(a), g - 0.1 * u - r * u * 1.05 * math.sin(a)))
    # Over the top of the curl to the right and up to the head.
    points += [(x + 0.75 * u, g - 1.5 * u), (x + 0.75 * u, g - 2.6 * u), (x + 0.35 * u, g - 3.4 * u),
               (x - 0.1 * u, g - 3.1 * u), (x - 0.15 * u, g - 2.4 * u)]
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        f.line(xa, ya, xb, yb, 1.1)
    # The stem down through the curl, ending in a hook.
    f.line(x - 0.15 * u, g - 2.4 * u, x + 0.35 * u, g + 2.3 * u, 1.0)
    f.arc(x - 0.05 * u, g + 2.3 * u, 0.4 * u, 0.35 * u, 0, -180, 1.0)
    f.dot(x - 0.35 * u, g + 2.2 * u, 0.8)


def bass(f, x, fline):
    """A bass clef whose head and dots sit round the line at y = fline."""
    u = SPACE
    f.dot(x - 0.6 * u, fline, 1.2)
    f.arc(x + 0.2 * u, fline + 0.05 * u, 0.85 * u, 0.85 * u, 170, -40, 1.3)
    end = math.radians(-40)
    f.line(x + 0.2 * u + 0.85 * u * math.cos(end), fline + 0.05 * u - 0.85 * u * math.sin(end),
           x - 0.9 * u, fline + 2.6 * u, 1.2)
    f.dot(x + 2.1 * u, fline - 0.5 * u, 0.9)
    f.dot(x + 2.1 * u, fline + 0.5 * u, 0.9)


def c_clef(f, x, centre):
    """A C clef centred on the line at y = centre."""
    u = SPACE
    f.line(x - 1.2 * u, centre - 2 * u, x - 1.2 * u, centre + 2 * u, 1.6)
    f.line(x - 0.55 * u, centre - 2 * u, x - 0.55 * u, centre + 2 * u, 0.8)
    for side in (-1, 1):
        f.line(x - 0.55 * u, centre, x, centre + side * 0.5 * u, 1.0)
        f.arc(x + 0.45 * u, centre + side * 1.2 * u, 0.6 * u, 0.75 * u, 200, -110, 1.1)


def percussion(f, x, middle):
    u = SPACE
    for dx in (-0.5 * u, 0.5 * u):
        f.line(x + dx, middle - u, x + dx, middle + u, 1.5)


def small_eight(f, x, y):
    """A small 8 whose middle is at (x, y)."""
    f.arc(x, y - 1.0, 0.9, 0.9, 0, 360, 0.8)
    f.arc(x, y + 1.1, 1.1, 1.0, 0, 360, 0.8)


def clef_picture(kind):
    f = Fine(30, 20)
    if kind == "treble":
        stave(f, 9.5)
        treble(f, 13, 9.5 + SPACE, 2.6)
    elif kind == "treble8vb":
        stave(f, 8.5)
        treble(f, 13, 8.5 + SPACE, 2.3)
        small_eight(f, 15.5, 17.5)
    elif kind == "bass":
        stave(f, 9.5)
        bass(f, 13, 9.5 - SPACE)
    elif kind == "bass8va":
        stave(f, 11.5)
        bass(f, 13, 11.5 - SPACE)
        small_eight(f, 11.5, 2.3)
    elif kind == "alto":
        stave(f, 9.5)
        c_clef(f, 15, 9.5)
    elif kind == "tenor":
        stave(f, 10.5)
        c_clef(f, 15, 10.5 - SPACE)
    elif kind == "percussion":
        stave(f, 9.5)
        percussion(f, 15, 9.5)
    return f.rows()


def brace_picture(kind):
    f = Fine(12, 30)
    if kind == "brace":
        f.arc(10, 7, 4, 6, 90, 180, 1.6)
        f.line(6, 7, 6, 10, 1.8)
        f.arc(2, 10, 4, 5, 0, -90, 1.6)
        f.arc(2, 20, 4, 5, 90, 0, 1.6)
        f.line(6, 20, 6, 23, 1.8)
        f.arc(10, 23, 4, 6, 180, 270, 1.6)
    else:
        f.line(5, 2, 5, 28, 2.2)
        f.line(5, 2, 10, 2, 1.2)
        f.line(5, 28, 10, 28, 1.2)
    return f.rows()


PICTURES = {
    2267: lambda: clef_picture("treble"), 2015: lambda: clef_picture("bass"), 2012: lambda: clef_picture("alto"),
    2255: lambda: clef_picture("tenor"), 3007: lambda: clef_picture("percussion"),
    2318: lambda: clef_picture("treble8vb"), 2319: lambda: clef_picture("bass8va"),
    3004: lambda: brace_picture("brace"), 3005: lambda: brace_picture("bracket"),
}


def stave_icon(size):
    """Five stave lines, for the stave titles dialog."""
    c = Canvas(size)
    k = size / 32.0
    m = Mask(size)
    for i in range(5):
        y = round((8 + 4 * i) * k)
        m.rect(round(2 * k), y, size - round(2 * k), y + 1)
    m.rect(round(2 * k), round(8 * k), round(2 * k) + 1, round(24 * k) + 1)
    m.rect(size - round(2 * k) - 1, round(8 * k), size - round(2 * k), round(24 * k) + 1)
    for y in range(size):
        for x in range(size):
            if m.on[y][x]:
                c.put(x, y, (0, 0, 0, 255))
    return c


def write_pictures():
    folder = os.path.join(OUT, "pictures")
    os.makedirs(folder, exist_ok=True)
    lines = ["// The pictures of clefs and braces that the stave dialog shows (the clefs",
             "// are the stave palette's buttons too), drawn by scripts/make_ui_images.py;",
             "// run it again after changing a drawing. (Its picture of a stave is an",
             "// icon, listed in ui.rc: icons of two files would take the same numbers.)", ""]
    for resource_id, draw in sorted(PICTURES.items()):
        name = "p%d.bmp" % resource_id
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bmp(draw()))
        lines.append('%d BITMAP "qvsolivane/resources/images/pictures/%s"' % (resource_id, name))
    write_group(os.path.join(folder, "stave.ico"), [(stave_icon(n), (0, 0)) for n in (16, 32)], cursor=False)
    with open(os.path.join(ROOT, "qvsolivane", "resources", "pictures.rc"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write_buttons()
    write_pictures()
    splash()
    about_picture()
    for name, draw in CURSORS.items():
        mask, hotspot = draw()
        canvas = Canvas(SIZE)
        stamp(canvas, mask)
        write_group(os.path.join(OUT, name), [(canvas, hotspot)], cursor=True)
    write_group(os.path.join(OUT, "qvsolivane.ico"),
                [(program_icon(n), (0, 0)) for n in (16, 32, 48)], cursor=False)
    # The Layout dialog's blank icon beside the divisions: fully transparent.
    write_group(os.path.join(OUT, "blank.ico"), [(Canvas(n), (0, 0)) for n in (16, 32)], cursor=False)


if __name__ == "__main__":
    main()
