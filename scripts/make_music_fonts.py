#!/usr/bin/python3
"""Makes the program's two music fonts from Bravura:

  <out>/Bravura.otf             the font as its package ships it;
  <out>/QuillotoneSymbols.otf   "Quillotone Symbols": Bravura renamed
                                (Bravura is a Reserved Font Name under the
                                SIL Open Font License, so a changed font must
                                carry another name) and given the program's
                                own glyphs at U+F800 to U+F832, built from
                                Bravura's outlines;

Both fonts carry the SIL Open Font License in their name tables; the
program's support folder holds it as support/LICENSE-Bravura.txt.

Usage: make_music_fonts.py BRAVURA_OTF OUT_FOLDER

BRAVURA_OTF is the bravura.otf of the npm package @vexflow-fonts/bravura
1.0.2, fetched by scripts/fetch_music_font.sh. Runs with Debian's
python3-fonttools (hence /usr/bin/python3).

Before it writes anything the script checks that Quillotone Symbols has a
glyph for every code point that the font symbol map asks of it: the rows of
qvcleancore/fonts/font_symbol_map.cpp and the glyph table of
qvcleancore/symbols/glyph_table.cpp (read from the sources, so the map and
the font cannot drift apart), and that no name record but the copyright and
licence notices still says "Bravura".
"""
import json
import os
import re
import shutil
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FAMILY = "Quillotone Symbols"
POSTSCRIPT_NAME = "QuillotoneSymbols"
VERSION = "Version 1.392"

# The program's own glyphs: code point -> (name, parts). A part is a SMuFL
# glyph name of Bravura (placed after the previous part, with a small gap), or
# a tuple (glyph name, transform) for a part that is turned or mirrored, or
# the string "bracket" for the arpeggio bracket drawn here. An empty list is
# a glyph that draws nothing (a crotchet has no flag).
PLACEHOLDERS = {
    0xF800: ("recfrom", ["elecMicrophone", "elecPlay"]),
    0xF801: ("recto", ["elecMicrophone", "elecStop"]),
    0xF802: ("playfrom", ["elecPlay"]),
    0xF803: ("playto", ["elecStop"]),
    0xF804: ("arrowleft", ["arrowBlackLeft"]),
    0xF805: ("arrowright", ["arrowBlackRight"]),
    0xF806: ("customspace", ["arrowOpenLeft", "arrowOpenRight"]),
    0xF807: ("midievent", ["elecMIDIOut"]),
    0xF808: ("pitchwheel", ["elecMIDIController60"]),
    0xF809: ("channelpressure", ["elecVolumeLevel60"]),
    0xF80A: ("sysex", ["elecDataOut"]),
    0xF80B: ("tempo", ["metNoteQuarterUp"]),
    0xF80C: ("strong", ["articAccentAbove"]),
    0xF80D: ("crotchettail_d", []),
    0xF80E: ("crotchettail", []),
    0xF80F: ("quavernote", ["metNote8thUp"]),
    0xF810: ("crotchetnote", ["metNoteQuarterUp"]),
    0xF811: ("d_semibreverest", ["restWhole", "augmentationDot"]),
    0xF812: ("d_crotchetrest", ["restQuarter", "augmentationDot"]),
    0xF813: ("d_quaverrest", ["rest8th", "augmentationDot"]),
    0xF814: ("d_squaverrest", ["rest16th", "augmentationDot"]),
    0xF815: ("d_dsquaverrest", ["rest32nd", "augmentationDot"]),
    0xF816: ("d_hdsquaverrest", ["rest64th", "augmentationDot"]),
    0xF817: ("d_minimrest", ["restHalf", "augmentationDot"]),
    0xF818: ("dd_semibreverest", ["restWhole", "augmentationDot", "augmentationDot"]),
    0xF819: ("dd_crotchetrest", ["restQuarter", "augmentationDot", "augmentationDot"]),
    0xF81A: ("dd_quaverrest", ["rest8th", "augmentationDot", "augmentationDot"]),
    0xF81B: ("dd_squaverrest", ["rest16th", "augmentationDot", "augmentationDot"]),
    0xF81C: ("dd_dsquaverrest", ["rest32nd", "augmentationDot", "augmentationDot"]),
    0xF81D: ("dd_hdsquaverrest", ["rest64th", "augmentationDot", "augmentationDot"]),
    0xF81E: ("dd_minimrest", ["restHalf", "augmentationDot", "augmentationDot"]),
    0xF81F: ("orn1", ["dynamicRinforzando1"]),
    0xF820: ("orn2", ["dynamicSforzando1"]),
    0xF821: ("orn4", ["ornamentTrill", "wiggleTrill", "wiggleTrill", "wiggleTrill"]),
    0xF822: ("orn6", ["wiggleWavyNarrow"]),
    # Mirrored about the line through its middle: falling, then rising.
    0xF823: ("orn8", [("wiggleWavyNarrow", "mirror")]),
    0xF824: ("orn10", ["wiggleWavyNarrow", ("ornamentMiddleVerticalStroke", "over")]),
    0xF825: ("orn13", [("wiggleArpeggiatoUp", "upright")]),
    0xF826: ("orn14", ["bracket"]),
    0xF827: ("orn16", ["keyboardPedalPed"]),
    0xF828: ("orn17", ["ottava"]),
    0xF829: ("orn18", ["ottavaAlta"]),
    0xF82A: ("orn19", ["ottavaBassa"]),
    0xF82B: ("orn20", ["ottavaBassaBa"]),
    0xF82C: ("orn21", ["segno"]),
    0xF82D: ("orn22", ["coda"]),
    0xF82E: ("orn23", ["stringsUpBow"]),
    0xF82F: ("orn24", ["stringsDownBow"]),
    0xF830: ("bracetop", ["bracketTop"]),
    0xF831: ("bracebottom", ["bracketBottom"]),
    0xF832: ("triplet", ["tuplet3"]),
}

# Gap between the parts of a composed glyph, in font units (a tenth of a
# stave space at Bravura's 1000 units per em).
PART_GAP = 25
# Name records that name the font; the copyright (0), licence (13) and
# description (10) notices keep the original name, as the licence asks.
NAMING_IDS = (1, 3, 4, 6, 16, 17, 18, 21, 22)


def fail(message):
    sys.stderr.write("make_music_fonts: " + message + "\n")
    sys.exit(1)


def catalog_code_points():
    """SMuFL glyph name -> code point, from the committed glyph catalog."""
    with open(os.path.join(ROOT, "support", "bravura_glyphs.json"), encoding="utf-8") as f:
        glyphs = json.load(f)["glyphs"]
    return {g["name"]: int(g["codepoint"][2:], 16) for g in glyphs}


def required_code_points():
    """Every code point the font symbol map can hand a renderer."""
    points = set()
    with open(os.path.join(ROOT, "qvcleancore", "fonts", "font_symbol_map.cpp"), encoding="utf-8") as f:
        points.update(int(m, 16) for m in re.findall(r"\{\s*\d+\s*,\s*\{\s*0x([0-9A-Fa-f]+)", f.read()))
    with open(os.path.join(ROOT, "qvcleancore", "symbols", "glyph_table.cpp"), encoding="utf-8") as f:
        points.update(int(m, 16) for m in re.findall(r"\{\s*\"[^\"]*\"\s*,\s*0x([0-9A-Fa-f]+)", f.read()))
    if len(points) < 100:
        fail("could not read the font symbol map's code points from the sources")
    return points


def bounds(glyph_set, name, transform=(1, 0, 0, 1, 0, 0)):
    pen = BoundsPen(glyph_set)
    glyph_set[name].draw(TransformPen(pen, transform))
    return pen.bounds


def draw_bracket(pen, x):
    """An arpeggio bracket '[' one stave (4 spaces) tall, sitting on the
    baseline: a 0.16-space upright with 0.6-space arms."""
    thick, arm, height = 40, 150, 1000
    for (x0, y0, x1, y1) in ((x, 0, x + thick, height), (x, 0, x + arm, thick),
                             (x, height - thick, x + arm, height)):
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return x + arm


def build_glyph(font, glyph_set, names, parts):
    """The charstring and advance of a glyph made of the parts, left to right."""
    top = font["CFF "].cff.topDictIndex[0]
    hmtx = font["hmtx"]
    pen_x = 0
    drawn = []  # (glyph name, transform)
    extra = []  # drawn by hand
    for part in parts:
        if part == "bracket":
            extra.append(pen_x)
            pen_x += 150 + PART_GAP
            continue
        name, how = (part, None) if isinstance(part, str) else part
        glyph = names.get(name)
        if glyph is None:
            fail(f"Bravura has no glyph '{name}'")
        advance = hmtx[glyph][0]
        if how == "mirror":
            (_, y_min, _, y_max) = bounds(glyph_set, glyph)
            drawn.append((glyph, (1, 0, 0, -1, pen_x, y_min + y_max)))
            pen_x += advance + PART_GAP
        elif how == "over":
            # Centred over everything drawn so far.
            (x_min, _, x_max, _) = bounds(glyph_set, glyph)
            width_so_far = max(pen_x - PART_GAP, 0)
            drawn.append((glyph, (1, 0, 0, 1, (width_so_far - (x_min + x_max)) / 2, 0)))
        elif how == "upright":
            # Turned a quarter to the left: the wiggle runs upward from the
            # baseline, one stave tall (three segments).
            (_, y_min, _, y_max) = bounds(glyph_set, glyph)
            for i in range(3):
                drawn.append((glyph, (0, 1, -1, 0, pen_x + y_max, i * advance)))
            pen_x += (y_max - y_min) + PART_GAP
        else:
            drawn.append((glyph, (1, 0, 0, 1, pen_x, 0)))
            pen_x += advance + PART_GAP
    width = max(int(round(pen_x - PART_GAP)), 0) if parts else 0
    pen = T2CharStringPen(width, glyph_set)
    box = BoundsPen(glyph_set)
    for glyph, transform in drawn:
        glyph_set[glyph].draw(TransformPen(pen, transform))
        glyph_set[glyph].draw(TransformPen(box, transform))
    for x in extra:
        draw_bracket(pen, x)
        draw_bracket(box, x)
    charstring = pen.getCharString(private=top.Private, globalSubrs=font["CFF "].cff.GlobalSubrs)
    lsb = int(box.bounds[0]) if box.bounds else 0
    return charstring, width, lsb


def add_placeholders(font):
    glyph_set = font.getGlyphSet()
    cmap = font.getBestCmap()
    by_name = {name: cmap.get(cp) for name, cp in catalog_code_points().items() if cp in cmap}
    top = font["CFF "].cff.topDictIndex[0]
    char_strings = top.CharStrings
    order = list(font.getGlyphOrder())
    built = {}
    for code_point, (name, parts) in sorted(PLACEHOLDERS.items()):
        built[code_point] = ("qv." + name,) + build_glyph(font, glyph_set, by_name, parts)
    for code_point, (glyph, charstring, width, lsb) in sorted(built.items()):
        order.append(glyph)
        char_strings.charStringsIndex.append(charstring)
        char_strings.charStrings[glyph] = len(char_strings.charStringsIndex) - 1
        font["hmtx"][glyph] = (width, lsb)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code_point] = glyph
    top.charset = order
    font.setGlyphOrder(order)
    font["maxp"].numGlyphs = len(order)


def rename(font):
    name_table = font["name"]
    values = {1: FAMILY, 3: f"{VERSION};{POSTSCRIPT_NAME}", 4: FAMILY, 6: POSTSCRIPT_NAME, 16: FAMILY, 17: "Regular"}
    for record in list(name_table.names):
        if record.nameID in values:
            record.string = values[record.nameID]
        elif record.nameID in NAMING_IDS or record.nameID == 7:
            # The trademark notice (7) is the original's and says nothing
            # true of this font.
            name_table.names.remove(record)
    cff = font["CFF "].cff
    cff.fontNames = [POSTSCRIPT_NAME]
    top = cff.topDictIndex[0]
    top.FullName = FAMILY
    top.FamilyName = FAMILY
    # The original's notice is its trademark statement.
    top.Notice = "Quillotone Symbols is a modified version of the Bravura font."
    # The digital signature is the original's; it does not cover this font.
    if "DSIG" in font:
        del font["DSIG"]
    for record in name_table.names:
        if record.nameID in NAMING_IDS and "Bravura" in record.toUnicode():
            fail(f"name record {record.nameID} still says Bravura")


def check_coverage(path):
    font = TTFont(path)
    cmap = font.getBestCmap()
    missing = sorted(cp for cp in required_code_points() if cp not in cmap)
    if missing:
        fail("Quillotone Symbols lacks " + ", ".join(f"U+{cp:04X}" for cp in missing))
    family = font["name"].getDebugName(1)
    if family != FAMILY:
        fail(f"family name is '{family}'")


def main():
    if len(sys.argv) != 3:
        fail("usage: make_music_fonts.py BRAVURA_OTF OUT_FOLDER")
    source, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    font = TTFont(source)
    if font["name"].getDebugName(1) != "Bravura":
        fail(f"{source} is not Bravura")
    add_placeholders(font)
    rename(font)
    target = os.path.join(out, "QuillotoneSymbols.otf")
    temporary = target + ".tmp"
    font.save(temporary)
    check_coverage(temporary)
    os.replace(temporary, target)
    shutil.copyfile(source, os.path.join(out, "Bravura.otf"))


if __name__ == "__main__":
    main()
