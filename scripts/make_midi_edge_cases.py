#!/usr/bin/env python3
"""Writes the hand-made standard MIDI files of the reader's corpus
(tests/file/corpus/midi/edge/): odd but legal files and broken ones. Each
must either open as a sensible song or be refused with a clear message.
Run again after changing it; the files are committed."""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "file", "corpus", "midi", "edge")


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def header(fmt, tracks, division):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, tracks, division)


def track(body, end=True):
    if end:
        body += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def meta(kind, data, delta=0):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(data)) + data


def notes(channel, pitches, length=240, velocity=80):
    body = b""
    for p in pitches:
        body += vlq(0) + bytes([0x90 | channel, p, velocity])
        body += vlq(length) + bytes([0x80 | channel, p, 0])
    return body


def running_status(channel, pitches, length=240):
    # One status byte, then data pairs only; note-offs as note-on velocity 0.
    body = vlq(0) + bytes([0x90 | channel, pitches[0], 90])
    body += vlq(length) + bytes([pitches[0], 0])
    for p in pitches[1:]:
        body += vlq(0) + bytes([p, 90]) + vlq(length) + bytes([p, 0])
    return body


def every_kind(channel):
    """The channel messages of every kind on one channel, with running
    status and both forms of note-off."""
    c = channel
    body = vlq(0) + bytes([0xB0 | c, 7, 100])  # volume at time 0
    body += vlq(0) + bytes([0xC0 | c, 40 + c]) + vlq(0) + bytes([0xB0 | c, 10, 30])
    body += vlq(0) + bytes([0x90 | c, 60, 90]) + vlq(10) + bytes([0xA0 | c, 60, 50])
    body += vlq(10) + bytes([0xD0 | c, 70]) + vlq(10) + bytes([0xE0 | c, 0x00, 0x50])
    body += vlq(76) + bytes([0x80 | c, 60, 64])
    body += vlq(0) + bytes([0x90 | c, 66, 80]) + vlq(48) + bytes([67, 80]) + vlq(48) + bytes([66, 0, 0, 67, 0])
    body += vlq(0) + bytes([0x90 | c, 65, 70]) + vlq(96) + bytes([0x80 | c, 65, 0])
    return body


def every_meta():
    """Every meta event kind the reader knows, and one it does not."""
    return (meta(0x00, b"\x00\x01") + meta(0x01, b"C2-P41-Strings") + meta(0x02, b"(c) nobody")
            + meta(0x03, b"Every kind") + meta(0x04, b"Organ") + meta(0x05, b"la") + meta(0x06, b"Verse")
            + meta(0x07, b"Cue") + meta(0x20, b"\x01") + meta(0x21, b"\x00") + meta(0x54, b"\x60\x00\x03\x00\x00")
            + meta(0x51, b"\x07\xa1\x20") + meta(0x58, b"\x03\x02\x18\x08") + meta(0x59, b"\x02\x00")
            + meta(0x7F, b"\x00\x00\x41\x01") + meta(0x09, b"Port A")
            + vlq(0) + b"\xf0" + vlq(6) + b"\x43\x10\x4c\x00\x00\xf7" + vlq(0) + b"\xf7" + vlq(2) + b"\xf3\x01")


def files():
    conductor = meta(0x03, b"Edge") + meta(0x51, b"\x07\xa1\x20") + meta(0x58, b"\x04\x02\x18\x08")
    yield "format0-two-channels.mid", header(0, 1, 480) + track(
        conductor + notes(0, [60, 62, 64]) + notes(9, [36, 38, 42]))
    yield "format1-running-status.mid", header(1, 2, 480) + track(conductor) + track(
        running_status(0, [60, 64, 67, 72]))
    # A SysEx between running-status notes: the status must be restored after it.
    sysex = vlq(0) + b"\xf0" + vlq(6) + b"\x7e\x7f\x09\x01\xf7\x00"
    yield "sysex-inside-running-status.mid", header(1, 2, 96) + track(conductor) + track(
        vlq(0) + b"\x90\x3c\x40" + sysex + vlq(96) + b"\x3c\x00" + vlq(0) + b"\x3e\x40" + vlq(96) + b"\x3e\x00")
    yield "long-sysex-70000.mid", header(0, 1, 480) + track(
        vlq(0) + b"\xf0" + vlq(70000) + bytes(69999) + b"\xf7" + notes(0, [60]))
    yield "long-text-meta-70000.mid", header(0, 1, 480) + track(meta(0x01, b"x" * 70000) + notes(0, [67]))
    yield "smpte-division.mid", header(0, 1, 0xE728) + track(notes(0, [60, 62]))
    yield "format2-as-format1.mid", header(2, 2, 480) + track(notes(0, [60])) + track(notes(1, [67]))
    # Seeds that hold every kind of event, in both formats: a key, tempo and
    # meter change in the middle, a lyric and a marker between notes.
    later = meta(0x59, b"\xfd\x01", 96) + meta(0x51, b"\x06\x1a\x80") + meta(0x58, b"\x04\x02\x18\x08")
    yield "every-event-kind-format0.mid", header(0, 1, 96) + track(
        every_meta() + every_kind(0) + every_kind(1) + later + meta(0x05, b"lo") + every_kind(9))
    yield "every-event-kind-format1.mid", header(1, 3, 96) + track(every_meta() + later) + track(
        meta(0x03, b"Two channels") + every_kind(0) + every_kind(1)) + track(
        meta(0x59, b"\x05\x00") + every_kind(9) + meta(0x06, b"Coda") + every_kind(3))
    yield "zero-tracks.mid", header(1, 0, 480)
    yield "more-tracks-declared.mid", header(1, 5, 480) + track(conductor) + track(notes(0, [60]))
    yield "truncated-in-track.mid", (header(1, 2, 480) + track(conductor) + track(notes(0, [60, 62, 64])))[:-9]
    yield "track-length-past-end.mid", header(0, 1, 480) + b"MTrk" + struct.pack(">I", 1 << 30) + notes(0, [60])
    yield "zero-tempo-and-bad-time-signature.mid", header(0, 1, 480) + track(
        meta(0x51, b"\x00\x00\x00") + meta(0x58, b"\x00\x09\x18\x08") + notes(0, [60]))
    yield "unknown-chunk-first.mid", header(1, 1, 480) + b"XFIH" + struct.pack(">I", 4) + b"abcd" + track(
        notes(0, [60]))
    yield "data-byte-without-status.mid", header(0, 1, 480) + track(vlq(0) + b"\x3c\x40" + notes(0, [60]))
    yield "no-end-of-track.mid", header(0, 1, 480) + track(notes(0, [60, 62]), end=False)
    yield "division-zero.mid", header(0, 1, 0) + track(notes(0, [60]))
    yield "garbage.mid", bytes((i * 73 + 11) & 0xFF for i in range(512))
    yield "empty.mid", b""
    yield "header-only-short.mid", b"MThd\x00\x00\x00\x06\x00"


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in files():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
