#!/usr/bin/env python3
"""Writes the program's name lists and guitar tab file into support/:

  patch.lst     the 128 General MIDI (Level 1) program names, program 0 first
  drum.lst      the General MIDI (Level 1) percussion names by note number
                0 to 127; notes 35 to 81 are named, the others are left blank
                (the program shows a blank name as its number)
  record.lst    the 128 program names and "No Patch" (numbers 0 to 128)
  controls.lst  the MIDI 1.0 controller names 0 to 127, blank where the
                controller number is undefined
  qv_tabs.lst   chord diagrams of common open-position guitar chords (majors,
                minors, dominant, minor and major sevenths)

The names are the published General MIDI and MIDI 1.0 tables (MIDI
Manufacturers Association), written out below. The list files are plain
ASCII with LF line endings; the tab file is single-byte text in the tab
font's code page (code page 437 box drawing), also with LF line endings, and
is marked binary in .gitattributes so that no checkout changes its bytes.
Run again after changing this script; the files are committed."""
import os

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")

GM_PROGRAMS = [
    # Piano
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    # Chromatic percussion
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    # Organ
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Accordion",
    # Guitar
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar harmonics",
    # Bass
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1",
    "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    # Strings
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp",
    "Timpani",
    # Ensemble
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2", "Choir Aahs", "Voice Oohs",
    "Synth Voice", "Orchestra Hit",
    # Brass
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "SynthBrass 1",
    "SynthBrass 2",
    # Reed
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet",
    # Pipe
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    # Synth lead
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    # Synth pad
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)",
    "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    # Synth effects
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    # Ethnic
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    # Percussive
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
    "Reverse Cymbal",
    # Sound effects
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
    "Gunshot",
]

# The record-patch list has one number more than the patch list: 128 stands
# for recording without a patch change.
RECORD_EXTRA = "No Patch"

GM_PERCUSSION_FIRST = 35
GM_PERCUSSION = [
    "Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap", "Electric Snare",
    "Low Floor Tom", "Closed Hi Hat", "High Floor Tom", "Pedal Hi-Hat", "Low Tom", "Open Hi-Hat",
    "Low-Mid Tom", "Hi-Mid Tom", "Crash Cymbal 1", "High Tom", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell",
    "Tambourine", "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2", "Hi Bongo",
    "Low Bongo", "Mute Hi Conga", "Open Hi Conga", "Low Conga", "High Timbale", "Low Timbale", "High Agogo",
    "Low Agogo", "Cabasa", "Maracas", "Short Whistle", "Long Whistle", "Short Guiro", "Long Guiro", "Claves",
    "Hi Wood Block", "Low Wood Block", "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle",
]

# Controllers 0 to 31 send the most significant byte; 32 to 63 the least
# significant byte of the same controller (32 + n for n).
CONTROLLERS_MSB = {
    0: "Bank Select", 1: "Modulation Wheel", 2: "Breath Controller", 4: "Foot Controller",
    5: "Portamento Time", 6: "Data Entry", 7: "Channel Volume", 8: "Balance", 10: "Pan",
    11: "Expression Controller", 12: "Effect Control 1", 13: "Effect Control 2",
    16: "General Purpose Controller 1", 17: "General Purpose Controller 2", 18: "General Purpose Controller 3",
    19: "General Purpose Controller 4",
}
CONTROLLERS_OTHER = {
    64: "Damper Pedal (Sustain)", 65: "Portamento On/Off", 66: "Sostenuto", 67: "Soft Pedal",
    68: "Legato Footswitch", 69: "Hold 2",
    70: "Sound Controller 1 (Sound Variation)", 71: "Sound Controller 2 (Timbre)",
    72: "Sound Controller 3 (Release Time)", 73: "Sound Controller 4 (Attack Time)",
    74: "Sound Controller 5 (Brightness)", 75: "Sound Controller 6 (Decay Time)",
    76: "Sound Controller 7 (Vibrato Rate)", 77: "Sound Controller 8 (Vibrato Depth)",
    78: "Sound Controller 9 (Vibrato Delay)", 79: "Sound Controller 10",
    80: "General Purpose Controller 5", 81: "General Purpose Controller 6", 82: "General Purpose Controller 7",
    83: "General Purpose Controller 8", 84: "Portamento Control", 88: "High Resolution Velocity Prefix",
    91: "Effects 1 Depth (Reverb)", 92: "Effects 2 Depth (Tremolo)", 93: "Effects 3 Depth (Chorus)",
    94: "Effects 4 Depth (Detune)", 95: "Effects 5 Depth (Phaser)", 96: "Data Increment",
    97: "Data Decrement", 98: "Non-Registered Parameter Number LSB",
    99: "Non-Registered Parameter Number MSB", 100: "Registered Parameter Number LSB",
    101: "Registered Parameter Number MSB", 120: "All Sound Off", 121: "Reset All Controllers",
    122: "Local Control On/Off", 123: "All Notes Off", 124: "Omni Mode Off", 125: "Omni Mode On",
    126: "Mono Mode On", 127: "Poly Mode On",
}


def controller_names():
    names = [""] * 128
    for number, name in CONTROLLERS_MSB.items():
        names[number] = "Data Entry MSB" if number == 6 else name
        names[32 + number] = name + " LSB"
    for number, name in CONTROLLERS_OTHER.items():
        names[number] = name
    return names


def drum_names():
    names = [""] * 128
    for offset, name in enumerate(GM_PERCUSSION):
        names[GM_PERCUSSION_FIRST + offset] = name
    return names


def write_list(file_name, header, names, count):
    assert len(names) == count, (file_name, len(names))
    assert all(not n.startswith("#") and n == n.strip() for n in names)
    lines = ["# Generated by scripts/make_list_files.py; edit the script, not this file.", header, ""]
    lines += names
    with open(os.path.join(SUPPORT, file_name), "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


# Guitar chords, strings from the low E (string 0, drawn leftmost) to the
# high E: "x" not played, a digit the fret (0 open).
CHORDS = [
    # Majors
    ("C", "x32010"), ("D", "xx0232"), ("E", "022100"), ("F", "133211"), ("G", "320003"), ("A", "x02220"),
    ("B", "x24442"),
    # Minors
    ("Cm", "x35543"), ("Dm", "xx0231"), ("Em", "022000"), ("Fm", "133111"), ("Gm", "355333"), ("Am", "x02210"),
    ("Bm", "x24432"),
    # Dominant sevenths
    ("C7", "x32310"), ("D7", "xx0212"), ("E7", "020100"), ("F7", "131211"), ("G7", "320001"), ("A7", "x02020"),
    ("B7", "x21202"),
    # Minor sevenths
    ("Dm7", "xx0211"), ("Em7", "020000"), ("Am7", "x02010"),
    # Major sevenths
    ("Cmaj7", "x32000"), ("Dmaj7", "xx0222"), ("Emaj7", "021100"), ("Fmaj7", "xx3210"), ("Gmaj7", "320002"),
    ("Amaj7", "x02120"),
]

# Code page 437 box drawing, as the tab font draws it.
NUT = bytes([0xD5, 0xD1, 0xD1, 0xD1, 0xD1, 0xB8])      # the nut: a double line
STRING = 0xB3                                          # a plain string piece
FINGER = 0xFE                                          # a fretted note
FRET = bytes([0xC3, 0xC5, 0xC5, 0xC5, 0xC5, 0xB4])     # a fret line
LAST_FRET = bytes([0xC0, 0xC1, 0xC1, 0xC1, 0xC1, 0xD9])  # the lowest fret line
MIN_FRETS = 4


def diagram(name, shape):
    assert len(shape) == 6
    frets = [None if s == "x" else int(s) for s in shape]
    # Above the nut: "x" for a string not played, "o" for an open string.
    marks = "".join("x" if f is None else ("o" if f == 0 else " ") for f in frets).rstrip()
    shown = max([MIN_FRETS] + [f for f in frets if f is not None])
    lines = [b"[" + name.encode("ascii") + b"]", name.encode("ascii")]
    if marks:
        lines.append(marks.encode("ascii"))
    lines.append(NUT)
    for fret in range(1, shown + 1):
        lines.append(bytes(FINGER if f == fret else STRING for f in frets))
        lines.append(FRET if fret < shown else LAST_FRET)
    # A definition holds at most 16 rows.
    assert len(lines) - (4 if marks else 3) <= 16, name
    return lines


def write_tabs():
    lines = [
        b"Quillotone Guitar Tab File",
        b"; Generated by scripts/make_list_files.py; edit the script, not this file.",
        b"; Each chord: [listing title], display title, the marks above the nut (x not played,",
        b"; o open), the nut, then one line per fret followed by its fret line.",
    ]
    for name, shape in CHORDS:
        lines.append(b"")
        lines += diagram(name, shape)
    with open(os.path.join(SUPPORT, "qv_tabs.lst"), "wb") as out:
        out.write(b"\n".join(lines) + b"\n")


def main():
    os.makedirs(SUPPORT, exist_ok=True)
    write_list("patch.lst", "Quillotone Patch File", GM_PROGRAMS, 128)
    write_list("drum.lst", "Quillotone Drum File", drum_names(), 128)
    write_list("record.lst", "Quillotone Record Patch File", GM_PROGRAMS + [RECORD_EXTRA], 129)
    write_list("controls.lst", "Quillotone Control Changes File", controller_names(), 128)
    write_tabs()


if __name__ == "__main__":
    main()
