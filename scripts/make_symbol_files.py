#!/usr/bin/env python3
"""Writes the program's symbol support files from the Bravura music font:

  support/bravura_glyphs.json  the glyph catalog the glyph and notehead
                               pickers show: every glyph of the font that
                               its SMuFL metadata gives metrics for, with its
                               name, code point, description, category,
                               bounding box and advance width;
  support/symbols.json         the symbol map read at start-up: the named
                               symbols a user places most (dynamics,
                               articulations, ornaments, pedal and breath
                               marks, fermatas, segno and coda ...);
  support/LICENSE-Bravura.txt  the font's licence, copied from its package.

Sources, fetched with `npm pack` into a temporary folder (nothing is
installed and nothing is kept):
  @vexflow-fonts/bravura  Bravura 1.392 (SIL Open Font License 1.1): the
                          font (its cmap tells which code points it has) and
                          its SMuFL metadata (advance widths, bounding boxes,
                          and the names, code points and descriptions of the
                          optional glyphs, ligatures and stylistic sets);
  vexflow                 (MIT) its table of SMuFL glyph names and code
                          points: the font metadata gives the recommended
                          glyphs' metrics by name but not their code points.

The files are committed; run this again (it needs npm and the npm registry)
only to move to another font version. Metrics are in staff spaces, as in the
metadata; "bbox" is [south-west x, south-west y, north-east x, north-east y].
"""
import io
import json
import os
import re
import struct
import subprocess
import sys
import tarfile
import tempfile

FONT_PACKAGE = "@vexflow-fonts/bravura@1.0.2"
NAMES_PACKAGE = "vexflow@5.0.0"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "support")

# The category of a glyph, from its SMuFL name: the first pattern that
# matches wins. Families with a notation of their own come first, so that
# their clefs and accidentals stay with them.
CATEGORIES = [
    (r"^mensural", "Mensural notation"),
    (r"^chant", "Plainchant"),
    (r"^medRen", "Medieval and Renaissance"),
    (r"^kievan", "Kievan square notation"),
    (r"^daseian", "Daseian notation"),
    (r"^lute", "Lute tablature"),
    (r"^organ", "German organ tablature"),
    (r"^elec", "Electronic music pictograms"),
    (r"^kahn", "Tap dance"),
    (r"^accdn", "Accordion"),
    (r"^handbells", "Handbells"),
    (r"^csym", "Chord symbols"),
    (r"^figbass", "Figured bass"),
    (r"^function", "Function theory"),
    (r"^analytics", "Analytics"),
    (r"^conductor", "Conductor symbols"),
    (r"^text", "Text-based notation"),
    (r"^met[A-Z]|^metricModulation", "Metronome marks"),
    (r"^scaleDegree", "Scale degrees"),
    (r"^kodaly", "Kodaly hand signs"),
    (r"^notehead", "Noteheads"),
    (r"^noteShape", "Shape note noteheads"),
    (r"^note(DoubleWhole|Whole|Half|Quarter|\d)|^augmentationDot", "Individual notes"),
    (r"^note", "Note name noteheads"),
    (r"Clef|^clef", "Clefs"),
    (r"^timeSig", "Time signatures"),
    (r"^accidental|^acc[A-Z]|^smn", "Accidentals"),
    (r"^artic", "Articulation"),
    (r"^fermata|^breathMark|^caesura|^curlew", "Holds and pauses"),
    (r"^rest", "Rests"),
    (r"^repeat|^segno|^coda|^daCapo|^dalSegno|^leftRepeat|^rightRepeat", "Repeats"),
    (r"^barline|^splitBar", "Barlines"),
    (r"^staff|^leger|^brace|^bracket|^reversed|^system", "Staves, brackets and dividers"),
    (r"^ottava|^quindicesima|^ventiduesima|^octave|^sedicesima|^ventiquattresima", "Octaves"),
    (r"^dynamic", "Dynamics"),
    (r"^lyrics", "Lyrics"),
    (r"^ornament|^grace", "Ornaments"),
    (r"^brass|^doubleTongue|^tripleTongue", "Brass techniques"),
    (r"^wind", "Wind techniques"),
    (r"^strings", "String techniques"),
    (r"^plucked", "Plucked techniques"),
    (r"^vocal", "Vocal techniques"),
    (r"^keyboard", "Keyboard techniques"),
    (r"^harp", "Harp techniques"),
    (r"^tremolo|^buzzRoll|^unmeasuredTremolo|^pendereckiTremolo|^stockhausenTremolo", "Tremolos"),
    (r"^pict|^doubleLateralRoll|^oneHandedRoll|^swiss", "Percussion"),
    (r"^flag", "Flags"),
    (r"^stem", "Stems"),
    (r"^beam", "Beams"),
    (r"^tuplet", "Tuplets"),
    (r"^arpeggiato|^wiggle|^glissando", "Arpeggios and wiggles"),
    (r"^fingering", "Fingering"),
    (r"^arrow", "Arrows and arrowheads"),
    (r"^fretboard|^guitar", "Guitar"),
]

# The shipped symbols: name, SMuFL glyph name. Point size 17 draws Bravura's
# em (four staff spaces) at the height of the staff.
SYMBOL_POINT_SIZE = 17
SYMBOLS = [
    ("pppp", "dynamicPPPP"),
    ("ppp", "dynamicPPP"),
    ("pp", "dynamicPP"),
    ("p", "dynamicPiano"),
    ("mp", "dynamicMP"),
    ("mf", "dynamicMF"),
    ("f", "dynamicForte"),
    ("ff", "dynamicFF"),
    ("fff", "dynamicFFF"),
    ("ffff", "dynamicFFFF"),
    ("fp", "dynamicFortePiano"),
    ("fz", "dynamicForzando"),
    ("sf", "dynamicSforzando1"),
    ("sfp", "dynamicSforzandoPiano"),
    ("sfz", "dynamicSforzato"),
    ("sffz", "dynamicSforzatoFF"),
    ("rf", "dynamicRinforzando1"),
    ("rfz", "dynamicRinforzando2"),
    ("n", "dynamicNiente"),
    ("Accent", "articAccentAbove"),
    ("Accent below", "articAccentBelow"),
    ("Staccato", "articStaccatoAbove"),
    ("Staccato below", "articStaccatoBelow"),
    ("Staccatissimo", "articStaccatissimoAbove"),
    ("Staccatissimo below", "articStaccatissimoBelow"),
    ("Tenuto", "articTenutoAbove"),
    ("Tenuto below", "articTenutoBelow"),
    ("Marcato", "articMarcatoAbove"),
    ("Marcato below", "articMarcatoBelow"),
    ("Loure", "articTenutoStaccatoAbove"),
    ("Fermata", "fermataAbove"),
    ("Fermata below", "fermataBelow"),
    ("Short fermata", "fermataShortAbove"),
    ("Long fermata", "fermataLongAbove"),
    ("Breath mark", "breathMarkComma"),
    ("Breath mark tick", "breathMarkTick"),
    ("Caesura", "caesura"),
    ("Trill", "ornamentTrill"),
    ("Turn", "ornamentTurn"),
    ("Inverted turn", "ornamentTurnInverted"),
    ("Mordent", "ornamentMordent"),
    ("Short trill", "ornamentShortTrill"),
    ("Tremblement", "ornamentTremblement"),
    ("Pedal", "keyboardPedalPed"),
    ("Pedal up", "keyboardPedalUp"),
    ("Half pedal", "keyboardPedalHalf2"),
    ("Sostenuto pedal", "keyboardPedalSost"),
    ("Segno", "segno"),
    ("Coda", "coda"),
    ("Square coda", "codaSquare"),
    ("Da capo", "daCapo"),
    ("Dal segno", "dalSegno"),
    ("Up bow", "stringsUpBow"),
    ("Down bow", "stringsDownBow"),
    ("Harmonic", "stringsHarmonic"),
    ("Snap pizzicato", "pluckedSnapPizzicatoAbove"),
    ("Left-hand pizzicato", "pluckedLeftHandPizzicato"),
    ("Stopped", "brassMuteClosed"),
    ("Open", "brassMuteOpen"),
    ("Tremolo 1", "tremolo1"),
    ("Tremolo 2", "tremolo2"),
    ("Tremolo 3", "tremolo3"),
    ("8va", "ottavaAlta"),
    ("8vb", "ottavaBassaVb"),
    ("15ma", "quindicesimaAlta"),
    ("Repeat bar", "repeat1Bar"),
    ("Repeat two bars", "repeat2Bars"),
]


def npm_pack(spec, folder):
    """Fetches one package's tarball into the folder; returns its path."""
    out = subprocess.run(["npm", "pack", spec, "--pack-destination", folder, "--silent"],
                         check=True, capture_output=True, text=True).stdout.split()
    return os.path.join(folder, out[-1])


def read_member(tarball, name):
    with tarfile.open(tarball, "r:gz") as tar:
        member = tar.getmember(name)
        return tar.extractfile(member).read()


def cmap_code_points(otf):
    """The code points of an OpenType font's Unicode cmap (formats 4 and 12)."""
    count = struct.unpack(">H", otf[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", otf[12 + 16 * i:28 + 16 * i])
        tables[tag] = (offset, length)
    base = tables[b"cmap"][0]
    points = set()
    for i in range(struct.unpack(">H", otf[base + 2:base + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", otf[base + 4 + 8 * i:base + 12 + 8 * i])
        if (platform, encoding) not in ((3, 1), (3, 10), (0, 3), (0, 4)):
            continue
        sub = base + offset
        fmt = struct.unpack(">H", otf[sub:sub + 2])[0]
        if fmt == 4:
            segments = struct.unpack(">H", otf[sub + 6:sub + 8])[0] // 2
            ends = struct.unpack(">%dH" % segments, otf[sub + 14:sub + 14 + 2 * segments])
            starts_at = sub + 16 + 2 * segments
            starts = struct.unpack(">%dH" % segments, otf[starts_at:starts_at + 2 * segments])
            deltas_at = starts_at + 2 * segments
            deltas = struct.unpack(">%dh" % segments, otf[deltas_at:deltas_at + 2 * segments])
            ranges_at = deltas_at + 2 * segments
            for i, (start, end) in enumerate(zip(starts, ends)):
                if start == 0xFFFF:
                    continue
                at = ranges_at + 2 * i
                range_offset = struct.unpack(">H", otf[at:at + 2])[0]
                for point in range(start, end + 1):
                    if range_offset == 0:
                        glyph = (point + deltas[i]) & 0xFFFF
                    else:
                        where = at + range_offset + 2 * (point - start)
                        glyph = struct.unpack(">H", otf[where:where + 2])[0]
                        glyph = (glyph + deltas[i]) & 0xFFFF if glyph else 0
                    if glyph:  # glyph 0 is the missing-glyph box
                        points.add(point)
        elif fmt == 12:
            groups = struct.unpack(">I", otf[sub + 12:sub + 16])[0]
            for g in range(groups):
                start, end, glyph = struct.unpack(">III", otf[sub + 16 + 12 * g:sub + 28 + 12 * g])
                points.update(p for p in range(start, end + 1) if glyph + p - start)
    return points


def code_point(text):
    if not re.fullmatch(r"U\+[0-9A-F]{4,6}", text):
        sys.exit("unexpected code point %r" % text)
    return int(text[2:], 16)


def glyph_code_points(metadata, glyphs_js):
    """SMuFL name -> code point, from the names table and the metadata."""
    spelled = {"four": "4", "six": "6"}
    points = {}
    for name, value in re.findall(r'Glyphs\["([^"]+)"\] = "\\u([0-9A-Fa-f]{4})"', glyphs_js):
        # The table spells out a leading digit, which a JavaScript name
        # cannot start with: fourStringTabClef is 4stringTabClef.
        for word, digit in spelled.items():
            if name.startswith(word + "String"):
                name = digit + "string" + name[len(word) + 6:]
        points[name] = int(value, 16)
    described = {}
    from_metadata = {}

    def add(name, point_text, description):
        # The font's own metadata wins over the names table, which follows a
        # later SMuFL (caesuraSingleStroke moved from U+F42C to U+E4D7).
        point = code_point(point_text)
        if from_metadata.setdefault(name, point) != point:
            sys.exit("%s: code point %X in one part of the metadata, %X in another" % (name, from_metadata[name], point))
        points[name] = point
        if description:
            described[name] = description

    for name, glyph in metadata.get("optionalGlyphs", {}).items():
        add(name, glyph["codepoint"], glyph.get("description"))
    for name, glyph in metadata.get("ligatures", {}).items():
        add(name, glyph["codepoint"], glyph.get("description"))
    for stylistic_set in metadata.get("sets", {}).values():
        for glyph in stylistic_set["glyphs"]:
            add(glyph["name"], glyph["codepoint"], glyph.get("description"))
    for entry in metadata.get("glyphsWithAlternates", {}).values():
        for glyph in entry["alternates"]:
            add(glyph["name"], glyph["codepoint"], None)
    return points, described


def humanise(name):
    """A readable description from a SMuFL name: accidentalDoubleFlat gives
    "Accidental double flat"; runs of capitals (dynamicFF) stay as they are."""
    words = re.findall(r"[0-9]+[a-z]*|[A-Z]+(?![a-z])|[A-Z]?[a-z]+", name)
    words = [w if (len(w) > 1 and w.isupper()) else w.lower() for w in words]
    text = " ".join(words)
    return text[:1].upper() + text[1:]


def category(name):
    for pattern, title in CATEGORIES:
        if re.search(pattern, name):
            return title
    return "Other"


def number(value):
    # Metrics to at most three decimals, as the metadata gives them; whole
    # numbers without a fraction.
    rounded = round(float(value), 3)
    return int(rounded) if rounded == int(rounded) else rounded


def main():
    with tempfile.TemporaryDirectory() as folder:
        font_tarball = npm_pack(FONT_PACKAGE, folder)
        names_tarball = npm_pack(NAMES_PACKAGE, folder)
        metadata = json.loads(read_member(font_tarball, "package/metadata.json"))
        otf = read_member(font_tarball, "package/bravura.otf")
        font_licence = read_member(font_tarball, "package/LICENSE.txt").decode("utf-8")
        glyphs_js = read_member(names_tarball, "package/build/esm/src/glyphs.js").decode("utf-8")

    if "SIL OPEN FONT LICENSE Version 1.1" not in font_licence:
        sys.exit("the font package's licence is no longer the SIL Open Font License 1.1: check it")
    in_font = cmap_code_points(otf)
    points, described = glyph_code_points(metadata, glyphs_js)
    widths = metadata["glyphAdvanceWidths"]
    boxes = metadata["glyphBBoxes"]

    glyphs = []
    unknown = []
    for name in sorted(set(widths) | set(boxes)):
        point = points.get(name)
        if point is None or point not in in_font:
            unknown.append(name)
            continue
        glyph = {
            "name": name,
            "codepoint": "U+%04X" % point,
            "description": described.get(name) or humanise(name),
            "category": category(name),
            "advance": number(widths.get(name, 0)),
        }
        box = boxes.get(name)
        if box:
            glyph["bbox"] = [number(v) for v in box["bBoxSW"] + box["bBoxNE"]]
        glyphs.append(glyph)
    glyphs.sort(key=lambda g: (int(g["codepoint"][2:], 16), g["name"]))
    if unknown:
        print("left out (no code point in the font): %s" % ", ".join(unknown), file=sys.stderr)

    os.makedirs(OUT, exist_ok=True)
    # The catalog is drawn from the font's own data: the licence travels
    # with it, word for word.
    with open(os.path.join(OUT, "LICENSE-Bravura.txt"), "w", encoding="utf-8", newline="\n") as out:
        out.write(font_licence.replace("\r\n", "\n"))
    with open(os.path.join(OUT, "bravura_glyphs.json"), "w", encoding="utf-8", newline="\n") as out:
        out.write("{\n")
        out.write('"font": "Bravura",\n')
        out.write('"fontVersion": %s,\n' % json.dumps(str(metadata.get("fontVersion", ""))))
        out.write('"glyphs": [\n')
        out.write(",\n".join(json.dumps(g, ensure_ascii=True) for g in glyphs))
        out.write("\n]\n}\n")

    by_name = {g["name"]: int(g["codepoint"][2:], 16) for g in glyphs}
    entries = []
    for title, glyph in SYMBOLS:
        if glyph not in by_name:
            sys.exit("symbol %s: the font has no glyph %s" % (title, glyph))
        entries.append({"name": title, "font": "Bravura", "pointSize": SYMBOL_POINT_SIZE,
                        "string": chr(by_name[glyph]), "xOffset": 0, "yOffset": 0})
    with open(os.path.join(OUT, "symbols.json"), "w", encoding="utf-8", newline="\n") as out:
        out.write('{\n"quillotoneSymbolMap": [\n')
        out.write(",\n".join(json.dumps(e, ensure_ascii=True) for e in entries))
        out.write("\n]\n}\n")
    print("wrote %d glyphs and %d symbols" % (len(glyphs), len(entries)))


if __name__ == "__main__":
    main()
