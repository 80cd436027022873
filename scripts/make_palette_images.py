#!/usr/bin/env python3
"""Draws the button pictures of the note, rest, clef, key signature,
time-signature, dynamics, MIDI event, ornament, region and play-mark palettes
and writes them, with the resource script that lists them, into a folder of
the build:

    make_palette_images.py MUSIC_FONT.otf TEXT_FONT_DIR OUT_DIR

Each picture is 30 x 20 pixels: the object in black on a light grey ground
(a button that is up) or on an orange ground (a button that is down or in
its third state). The palettes draw them keyed on that ground and tinted in
the theme's text colour, so only the ink counts. Notes, rests, accidentals,
articulations, clefs' neighbours, dynamics, ornaments, time signatures and
bar lines are the music font's own glyphs; letters come from the text font
(Liberation Sans); what no glyph shows (MIDI sockets, hairpins, arrows) is
drawn from lines as in make_ui_images.py, whose clef pictures the clef
palette's up buttons already are.
"""

import math
import os
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ui_images as ui  # noqa: E402

W, H = 30, 20
FINE = ui.FINE
UP_GROUND = (212, 212, 212)
DOWN_GROUND = (255, 170, 60)
INK = (16, 16, 16)


class FlatPen(BasePen):
    """Collects a glyph's contours as polygons, curves cut into short lines."""

    def __init__(self, glyphs):
        super().__init__(glyphs)
        self.contours = []
        self.current = []

    def _moveTo(self, p):
        self.current = [p]

    def _lineTo(self, p):
        self.current.append(p)

    def _curveToOne(self, p1, p2, p3):
        x0, y0 = self.current[-1]
        for i in range(1, 9):
            t = i / 8
            u = 1 - t
            self.current.append((u ** 3 * x0 + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                                 u ** 3 * y0 + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))

    def _qCurveToOne(self, p1, p2):
        x0, y0 = self.current[-1]
        for i in range(1, 7):
            t = i / 6
            u = 1 - t
            self.current.append((u * u * x0 + 2 * u * t * p1[0] + t * t * p2[0],
                                 u * u * y0 + 2 * u * t * p1[1] + t * t * p2[1]))

    def _closePath(self):
        if len(self.current) > 2:
            self.contours.append(self.current)
        self.current = []

    _endPath = _closePath


class Face:
    def __init__(self, path):
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upm = self.font["head"].unitsPerEm

    def outline(self, code):
        """The glyph's polygons in font units and its advance width."""
        name = self.cmap[code]
        pen = FlatPen(self.glyphs)
        self.glyphs[name].draw(pen)
        return pen.contours, self.glyphs[name].width


MUSIC = None
SANS = None
NARROW = None


class Pic:
    """A picture of glyph polygons and strokes, in picture pixels."""

    def __init__(self):
        self.fine = ui.Fine(W, H)
        self.polys = []

    def glyph(self, code, x, base, size, face=None):
        """The glyph with its origin at (x, base), one em = size pixels;
        returns the advance in pixels."""
        face = face or MUSIC
        contours, advance = face.outline(code)
        k = size / face.upm
        for c in contours:
            self.polys.append([(x + px * k, base - py * k) for px, py in c])
        return advance * k

    def text(self, s, x, base, size, face=None):
        face = face or SANS
        for ch in s:
            x += self.glyph(ord(ch), x, base, size, face)
        return x

    def bounds(self, polys):
        xs = [p[0] for c in polys for p in c]
        ys = [p[1] for c in polys for p in c]
        return min(xs), min(ys), max(xs), max(ys)

    def centre(self, cx=W / 2, cy=H / 2, first=0):
        """Moves the polygons added since `first` so that their ink is
        centred on (cx, cy) (None keeps that axis)."""
        part = self.polys[first:]
        x0, y0, x1, y1 = self.bounds(part)
        dx = 0 if cx is None else cx - (x0 + x1) / 2
        dy = 0 if cy is None else cy - (y0 + y1) / 2
        self.polys[first:] = [[(x + dx, y + dy) for x, y in c] for c in part]

    def line(self, x0, y0, x1, y1, width=1.0):
        self.fine.line(x0, y0, x1, y1, width)

    def guide(self, x0, y0, x1, y1):
        self.fine.guide(x0, y0, x1, y1)

    def _fill(self):
        """Non-zero winding fill of the polygons into the fine mask."""
        mask = self.fine.mask
        n = mask.size
        edges = []
        for c in self.polys:
            pts = [(x * FINE, y * FINE) for x, y in c]
            for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
                if ya != yb:
                    edges.append((xa, ya, xb, yb, 1 if yb > ya else -1))
        for row in range(n):
            yc = row + 0.5
            hits = []
            for xa, ya, xb, yb, wind in edges:
                if (ya <= yc < yb) or (yb <= yc < ya):
                    hits.append((xa + (yc - ya) * (xb - xa) / (yb - ya), wind))
            hits.sort()
            winding = 0
            for i, (x, wind) in enumerate(hits):
                before = winding
                winding += wind
                if before == 0 and winding != 0:
                    start = x
                elif before != 0 and winding == 0:
                    for col in range(max(0, int(start + 0.5)), min(n, int(x + 0.5))):
                        mask.on[row][col] = True
        self.polys = []

    def rows(self, ground):
        self._fill()
        return self.fine.rows(bg=ground, ink=INK)


# ---- SMuFL code points of the glyphs used

NOTE_UP = {7: 0xE1D0, 6: 0xE1D2, 5: 0xE1D3, 4: 0xE1D5, 3: 0xE1D7, 2: 0xE1D9, 1: 0xE1DB, 0: 0xE1DD}
NOTE_QUARTER_DOWN = 0xE1D6
AUG_DOT = 0xE1E7
SHARP, FLAT, NATURAL, DOUBLE_SHARP, DOUBLE_FLAT = 0xE262, 0xE260, 0xE261, 0xE263, 0xE264
HEAD_X = 0xE0A9
RESTS = {6: 0xE4E3, 5: 0xE4E4, 4: 0xE4E5, 3: 0xE4E6, 2: 0xE4E7, 1: 0xE4E8, 0: 0xE4E9}
TIME_DIGIT = 0xE080
COMMON_TIME, CUT_TIME = 0xE08A, 0xE08B
DYNAMIC = {"p": 0xE520, "m": 0xE521, "f": 0xE522, "r": 0xE523, "s": 0xE524, "z": 0xE525}
PED = 0xE650
OTTAVA = 0xE510
SEGNO, CODA = 0xE047, 0xE048
FERMATA_ABOVE, FERMATA_BELOW = 0xE4C0, 0xE4C1
TRILL, TURN, TURN_INVERTED, TURN_UP = 0xE566, 0xE567, 0xE568, 0xE569
SHORT_TRILL, MORDENT = 0xE56C, 0xE56D
UP_BOW, DOWN_BOW = 0xE612, 0xE610
WIGGLE = 0xEAA4
REPEAT_LEFT, REPEAT_RIGHT, FINAL_BAR = 0xE040, 0xE041, 0xE032
QUESTION = ord("?")

NOTE_SIZE = 16  # one em: four stave spaces of 4 pixels


def note_value(kind):
    def draw(p):
        p.glyph(NOTE_UP[kind], 0, 16, NOTE_SIZE)
        p.centre()
    return draw


def dots(count):
    def draw(p):
        for i in range(count):
            p.glyph(AUG_DOT, 11 + 7 * i, 10, 32)
        p.centre()
    return draw


def accidental(code):
    def draw(p):
        p.glyph(code, 0, 10, 20)
        p.centre()
    return draw


def arrow(p, x0, y, x1):
    """A short arrow from x0 to x1 at y."""
    p.line(x0, y, x1, y, 0.9)
    d = 2 if x1 > x0 else -2
    p.line(x1, y, x1 - d, y - 2, 0.9)
    p.line(x1, y, x1 - d, y + 2, 0.9)


def head_type(p):
    p.glyph(NOTE_UP[4], 2, 16, 13)
    arrow(p, 10, 11, 18)
    p.glyph(HEAD_X, 20, 16, 13)
    p.line(26.3, 16, 26.3, 5, 0.8)


def orientation(p):
    p.glyph(NOTE_QUARTER_DOWN, 2, 5.5, 13)
    arrow(p, 9, 10, 19)
    arrow(p, 19, 10, 9)
    p.glyph(NOTE_UP[4], 21, 16, 13)


def articulated(code, above):
    """A crotchet with the articulation's glyph above or below its head."""
    def draw(p):
        if above:
            p.glyph(NOTE_QUARTER_DOWN, 13, 9, 13)
            first = len(p.polys)
            p.glyph(code, 0, 0, 13)
            p.centre(cx=15.5, cy=15.5, first=first)
        else:
            p.glyph(NOTE_UP[4], 12, 13, 13)
            first = len(p.polys)
            p.glyph(code, 0, 0, 13)
            p.centre(cx=14.5, cy=16.5, first=first)
    return draw


def rest(kind):
    def draw(p):
        if kind in (5, 6):
            p.guide(8, 10, 22, 10)
        p.glyph(RESTS[kind], 0, 10, 16)
        p.centre(cy=None)
        if kind in (5, 6):
            x0, y0, x1, y1 = p.bounds(p.polys)
            p.centre(cy=8 if kind == 6 else 8.5)
        else:
            p.centre()
    return draw


# Positions on the treble stave, in half spaces above the middle line.
SHARP_STEPS = [4, 1, 5, 2, -1, 3, 0]
FLAT_STEPS = [0, 3, -1, 2, -2, 1, -3]
KEY_NAMES = {
    ("b", 1): "F", ("b", 2): "B FLAT", ("b", 3): "E FLAT", ("b", 4): "A FLAT", ("b", 5): "D FLAT",
    ("b", 6): "G FLAT", ("b", 7): "C FLAT",
    ("#", 1): "G", ("#", 2): "D", ("#", 3): "A", ("#", 4): "E", ("#", 5): "B", ("#", 6): "F SHARP",
    ("#", 7): "C SHARP",
}


def key_signature(sign, count):
    def draw(p):
        space = 2.5
        middle = 6.5
        for i in range(-2, 3):
            p.guide(0.5, middle + i * space, 29.5, middle + i * space)
        steps = SHARP_STEPS if sign == "#" else FLAT_STEPS
        code = SHARP if sign == "#" else FLAT
        step_x = 3.6 if count > 5 else 4.2
        first = len(p.polys)
        for i in range(count):
            p.glyph(code, i * step_x, middle - steps[i] * space / 2, 4 * space)
        p.centre(cy=None, first=first)
        first = len(p.polys)
        p.text(KEY_NAMES[(sign, count)], 0, 19.5, 6.2, NARROW)
        p.centre(cy=None, first=first)
    return draw


def dynamic(letters):
    def draw(p):
        x = 0
        for ch in letters:
            x += p.glyph(DYNAMIC[ch], x, 14, 15) - 0.3
        p.centre()
    return draw


def midi_socket(label):
    """A MIDI socket (a ring with five pins and a key) and a label."""
    def draw(p):
        cx, cy, r = 6.0, 9.5, 5.2
        p.fine.arc(cx, cy, r, r, 0, 360, 1.0)
        p.line(cx, cy + r - 0.5, cx, cy + r + 1.5, 1.4)
        for angle in (180, 135, 90, 45, 0):
            a = math.radians(angle)
            p.fine.dot(cx + 3.0 * math.cos(a), cy - 3.0 * math.sin(a) + 1.0, 0.75)
        size = 6.8 if len(label) > 2 else 10
        first = len(p.polys)
        p.text(label, 0, 0, size, NARROW)
        p.centre(cx=21.8 if len(label) > 2 else 21.5, cy=9.5, first=first)
    return draw


def metronome(p):
    """A metronome: a narrow pyramid with a pendulum leaning right."""
    p.line(10, 18, 20, 18, 1.2)
    p.line(10, 18, 13, 2, 1.1)
    p.line(20, 18, 17, 2, 1.1)
    p.line(13, 2, 17, 2, 1.1)
    p.line(11.5, 13, 18.5, 13, 0.9)
    p.line(15, 13, 21, 4, 0.9)
    p.fine.dot(19.5, 6.2, 1.2)


def time_signature(numerator, denominator):
    def draw(p):
        for value, base in ((numerator, 8.5), (denominator, 17.5)):
            first = len(p.polys)
            if value == "?":
                p.text("??", 0, base, 10, SANS)
            else:
                p.glyph(TIME_DIGIT + value, 0, base - 4.5, 18)
            p.centre(cy=None, first=first)
        p.centre()
    return draw


def single(code, size=16):
    def draw(p):
        p.glyph(code, 0, 10, size)
        p.centre()
    return draw


def wave(p, y, flip, x0=6, x1=24, stroke=False):
    """One flat wave from x0 to x1: rising then falling (falling first when
    flipped)."""
    points = []
    for i in range(25):
        t = i / 24
        points.append((x0 + (x1 - x0) * t, y - (-1 if flip else 1) * 3.2 * math.sin(2 * math.pi * t)))
    for a, b in zip(points, points[1:]):
        p.line(a[0], a[1], b[0], b[1], 1.3)
    if stroke:
        p.line((x0 + x1) / 2, y - 6, (x0 + x1) / 2, y + 6, 1.0)


def ornament_letters(letters):
    def draw(p):
        x = 0
        for ch in letters:
            x += p.glyph(DYNAMIC[ch], x, 14, 15) - 0.3
        p.centre()
    return draw


def trill_wavy(p):
    x = p.glyph(TRILL, 0, 14, 14)
    for i in range(3):
        x += p.glyph(WIGGLE, x, 10.5, 14)
    p.centre()


def vertical_wave(p):
    points = [(15 + 2.4 * math.sin(4 * math.pi * i / 32), 2 + 16 * i / 32) for i in range(33)]
    for a, b in zip(points, points[1:]):
        p.line(a[0], a[1], b[0], b[1], 1.2)


def left_bracket(p):
    p.line(13, 2, 13, 18, 1.6)
    p.line(13, 2.4, 17.5, 2.4, 1.2)
    p.line(13, 17.6, 17.5, 17.6, 1.2)


def ottava_text(suffix, con=False):
    def draw(p):
        x = 0
        if con:
            x = p.text("con", 0, 14, 9, NARROW) + 1
        x += p.glyph(OTTAVA, x, 14, 14)
        p.text(suffix, x + 0.3, 14, 8, SANS)
        p.centre()
    return draw


def pedal_region(above):
    def draw(p):
        p.glyph(PED, 0, 0, 14)
        p.centre(cx=11, cy=6.5 if not above else 13.5)
        y = 17 if not above else 3
        p.line(4, y, 26, y, 1.0)
        p.line(26, y, 26, y - 3 if not above else y + 3, 1.0)
    return draw


def double_bar(p):
    p.guide(3, 4, 27, 4)
    p.guide(3, 16, 27, 16)
    p.line(13, 4, 13, 16, 1.0)
    p.line(17, 4, 17, 16, 1.0)


def bar_glyph(code):
    def draw(p):
        for i in range(5):
            p.guide(4, 4 + 3 * i, 26, 4 + 3 * i)
        p.glyph(code, 0, 16, 12)
        p.centre()
    return draw


def hairpin(opening):
    def draw(p):
        if opening:
            p.line(5, 10, 25, 5, 1.1)
            p.line(5, 10, 25, 15, 1.1)
        else:
            p.line(5, 5, 25, 10, 1.1)
            p.line(5, 15, 25, 10, 1.1)
    return draw


def octave_region(below):
    def draw(p):
        p.glyph(OTTAVA, 0, 0, 13)
        p.centre(cx=6, cy=13 if below else 7)
        y = 17.5 if below else 2.5
        for x in range(10, 25, 3):
            p.line(x, y, x + 1.2, y, 1.0)
        p.line(26, y, 26, y - 3 if below else y + 3, 1.0)
    return draw


def repeat_bracket(closed):
    def draw(p):
        p.line(4, 17, 4, 4, 1.0)
        p.line(4, 4, 26, 4, 1.0)
        if closed:
            p.line(26, 4, 26, 17, 1.0)
        first = len(p.polys)
        p.text("n", 0, 0, 11, SANS)
        p.centre(cx=9.5, cy=9.5, first=first)
    return draw


def pad_space(p):
    p.line(15, 3, 15, 17, 1.0)
    arrow(p, 13, 10, 4)
    arrow(p, 17, 10, 26)


def custom_space(p):
    for i in range(5):
        p.guide(1, 6 + 2.5 * i, 29, 6 + 2.5 * i)
    arrow(p, 3, 3, 17)
    first = len(p.polys)
    p.text("?", 0, 0, 13, SANS)
    p.centre(cx=23, cy=11, first=first)


def multi_bar_rest(p):
    p.line(5, 13, 25, 13, 3.0)
    p.line(5, 10, 5, 16, 1.0)
    p.line(25, 10, 25, 16, 1.0)
    first = len(p.polys)
    p.text("n", 0, 0, 10, SANS)
    p.centre(cx=15, cy=5, first=first)


def play_mark(record, forwards):
    def draw(p):
        cx = 8 if forwards else 22
        if record:
            p.fine.ellipse(cx, 10, 4.5, 4.5)
        else:
            p.line(cx - 3, 5.5, cx - 3, 14.5, 1.0)
            for i in range(8):
                x = cx - 3 + i
                h = 4.5 * (1 - i / 8)
                p.line(x, 10 - h, x, 10 + h, 1.0)
        if forwards:
            arrow(p, 15, 10, 27)
        else:
            arrow(p, 15, 10, 3)
    return draw


# ---- the tables: (up, down, third or 0, drawing)

def tables():
    t = []
    add = t.append
    # Note palette.
    for kind, up, down in ((7, 2106, 2107), (6, 2110, 2111), (5, 2112, 2113), (4, 2116, 2117), (3, 2120, 2121),
                           (2, 3000, 3001), (1, 2114, 2115), (0, 2118, 2119)):
        add((up, down, 0, note_value(kind)))
    add((2123, 2124, 0, dots(1)))
    add((0, 0, 2122, dots(2)))
    add((2029, 2030, 0, head_type))
    add((2241, 2242, 0, accidental(SHARP)))
    add((0, 0, 2020, accidental(DOUBLE_SHARP)))
    add((2053, 2054, 0, accidental(FLAT)))
    add((0, 0, 2019, accidental(DOUBLE_FLAT)))
    add((2103, 2104, 0, accidental(NATURAL)))
    add((2000, 2001, 0, articulated(0xE4A3, False)))   # staccato below
    add((2002, 2003, 0, articulated(0xE4A8, True)))    # staccatissimo wedge above
    add((2004, 2005, 0, articulated(0xE4AD, True)))    # an open V above
    add((2008, 2009, 0, articulated(0xE4A1, False)))   # accent (>) below
    add((2006, 2007, 0, articulated(0xE4A5, False)))   # tenuto below
    add((2127, 2128, 0, orientation))
    # Rest palette.
    for kind, up in ((6, 2225), (5, 2227), (4, 2229), (3, 2231), (2, 2233), (1, 2235), (0, 2237)):
        add((up, up + 1, 0, rest(kind)))
    # Key signature palette.
    for sign, count, up in (("b", 1, 2082), ("b", 2, 2064), ("b", 3, 2076), ("b", 4, 2060), ("b", 5, 2072),
                            ("b", 6, 2084), ("b", 7, 2068), ("#", 1, 2086), ("#", 2, 2074), ("#", 3, 2062),
                            ("#", 4, 2078), ("#", 5, 2066), ("#", 6, 2080), ("#", 7, 2070)):
        add((up, up + 1, 0, key_signature(sign, count)))
    # Dynamics palette.
    for letters, up in (("ppp", 2039), ("pp", 2037), ("p", 2035), ("mp", 2041), ("m", 2043), ("mf", 2045),
                        ("f", 2047), ("ff", 2049), ("fff", 2051), ("pf", 2031), ("fp", 2033)):
        add((up, up + 1, 0, dynamic(letters)))
    # MIDI event palette.
    for label, up in (("EVENT", 2097), ("PW", 2099), ("CP", 2095), ("SX", 2101)):
        add((up, up + 1, 0, midi_socket(label)))
    add((2253, 2254, 0, metronome))
    # Time-signature palette.
    ups = [2271, 2273, 2275, 2277, 2279, 2281, 2283, 2285, 2287]
    for i, (n, d) in enumerate((n, d) for n in (2, 3, 4) for d in (2, 4, 8)):
        add((ups[i], ups[i] + 1, 0, time_signature(n, d)))
    add((2296, 2299, 0, time_signature("?", "?")))
    add((2297, 2300, 0, single(COMMON_TIME, 18)))
    add((2298, 2301, 0, single(CUT_TIME, 18)))
    # Ornament palette.
    ornaments = [
        (2151, ornament_letters("rf")), (2163, ornament_letters("sf")), (2165, single(TRILL, 16)),
        (2167, trill_wavy), (2169, single(TURN, 16)), (2171, lambda p: wave(p, 10, False)),
        (2173, single(TURN_INVERTED, 16)), (2175, lambda p: wave(p, 10, True)), (2177, single(TURN_UP, 16)),
        (2131, lambda p: wave(p, 10, False, stroke=True)), (2133, single(SHORT_TRILL, 16)),
        (2135, single(MORDENT, 16)), (2137, vertical_wave), (2139, left_bracket), (2141, single(FERMATA_ABOVE, 16)),
        (2322, single(FERMATA_BELOW, 16)), (2143, single(PED, 14)), (2145, ottava_text("ve")),
        (2147, ottava_text("va")), (2149, ottava_text("ve", True)), (2153, ottava_text("va", True)),
        (2155, single(SEGNO, 16)), (2157, single(CODA, 14)), (2159, single(UP_BOW, 16)),
        (2161, single(DOWN_BOW, 16)),
    ]
    for up, draw in ornaments:
        add((up, up + 1, 0, draw))
    # Region palette.
    regions = [
        (2207, pedal_region(False)), (2209, pedal_region(True)), (2211, double_bar), (2213, bar_glyph(FINAL_BAR)),
        (2215, bar_glyph(REPEAT_LEFT)), (2217, bar_glyph(REPEAT_RIGHT)), (2219, hairpin(True)),
        (2221, hairpin(False)), (2223, octave_region(True)), (2197, octave_region(False)),
        (2199, repeat_bracket(True)), (2201, repeat_bracket(False)), (2203, pad_space), (2205, custom_space),
        (2294, multi_bar_rest),
    ]
    for up, draw in regions:
        add((up, up + 1, 0, draw))
    # Play-mark palette.
    for record, forwards, up in ((False, True, 2183), (False, False, 2181), (True, True, 2193),
                                 (True, False, 2191)):
        add((up, up + 1, 0, play_mark(record, forwards)))
    return t


# The clef palette's up pictures are make_ui_images' (pictures.rc); its down
# pictures are the same drawings on the orange ground.
CLEF_DOWNS = {2268: "treble", 2016: "bass", 2013: "alto", 2256: "tenor", 2320: "treble8vb", 2321: "bass8va"}


def clef_rows(kind):
    rows = ui.clef_picture(kind)
    out = []
    for row in rows:
        line = []
        for pixel in row:
            # Recolour the picture's ground, keeping the ink's coverage.
            t = [(g - q) / max(1, g - k) for g, q, k in zip(ui.PICTURE_BG, pixel, ui.INK)]
            cover = max(0.0, min(1.0, max(t)))
            line.append(tuple(int(round(b + (i - b) * cover)) for b, i in zip(DOWN_GROUND, INK)))
        out.append(line)
    return out


def main():
    global MUSIC, SANS, NARROW
    if len(sys.argv) != 4:
        sys.exit("usage: make_palette_images.py MUSIC_FONT.otf TEXT_FONT_DIR OUT_DIR")
    music, text_dir, out = sys.argv[1:]
    MUSIC = Face(music)
    SANS = Face(os.path.join(text_dir, "LiberationSans-Bold.ttf"))
    NARROW = Face(os.path.join(text_dir, "LiberationSansNarrow-Bold.ttf"))
    os.makedirs(out, exist_ok=True)
    lines = ["// The palettes' button pictures, drawn by scripts/make_palette_images.py", ""]
    pictures = {}
    for up, down, third, draw in tables():
        for resource_id, ground in ((up, UP_GROUND), (down, DOWN_GROUND), (third, DOWN_GROUND)):
            if resource_id:
                p = Pic()
                draw(p)
                pictures[resource_id] = p.rows(ground)
    for resource_id, kind in CLEF_DOWNS.items():
        pictures[resource_id] = clef_rows(kind)
    for resource_id, rows in sorted(pictures.items()):
        name = "pal%d.bmp" % resource_id
        with open(os.path.join(out, name), "wb") as f:
            f.write(ui.bmp(rows))
        lines.append('%d BITMAP "%s"' % (resource_id, os.path.join(out, name).replace("\\", "/")))
    with open(os.path.join(out, "palette_images.rc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
