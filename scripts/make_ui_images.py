#!/usr/bin/env python3
"""Draws the program's cursors and its icon and writes them as Windows .cur
and .ico files into qvsolivane/resources/images/.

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


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in CURSORS.items():
        mask, hotspot = draw()
        canvas = Canvas(SIZE)
        stamp(canvas, mask)
        write_group(os.path.join(OUT, name), [(canvas, hotspot)], cursor=True)
    write_group(os.path.join(OUT, "qvsolivane.ico"),
                [(program_icon(n), (0, 0)) for n in (16, 32, 48)], cursor=False)


if __name__ == "__main__":
    main()
