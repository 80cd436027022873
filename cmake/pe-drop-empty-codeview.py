#!/usr/bin/env python3
"""Takes the debug directory out of a Windows program that ld.lld linked with
DWARF debugging information, when all it holds is a CodeView record that
names no PDB file.

ld.lld writes that record into every program linked with -g. Wine's debug
help library cannot read it: loading the program's module faults, is caught,
and leaves the module half made, so that its clean-up frees garbage. The
program's own crash dump (MiniDumpWriteDump) then dies in its last step with
a heap fault that replaces the real one, and Wine's debugger crashes inside
itself on the same record instead of showing where a program died. Nothing
reads the record otherwise: the symbols file of the package is found through
its debug link, and the debugging information lies in the program's own
sections.

Usage: pe-drop-empty-codeview.py PROGRAM
"""
import struct
import sys

DEBUG_DIRECTORY = 6
CODEVIEW = 2
ENTRY_SIZE = 28


def read(f, offset, size):
    f.seek(offset)
    return f.read(size)


def file_offset(f, pe, rva):
    count, optional_size = struct.unpack("<H12xH", read(f, pe + 6, 16))
    table = read(f, pe + 24 + optional_size, 40 * count)
    for i in range(count):
        size, start, raw_size, raw = struct.unpack_from("<IIII", table, 40 * i + 8)
        if start <= rva < start + max(size, raw_size):
            return raw + rva - start
    return None


def names_no_pdb(f, entry):
    kind, size, _, raw = struct.unpack("<IIII", entry[12:28])
    if kind != CODEVIEW or size < 25 or size > 4096:
        return False
    record = read(f, raw, size)
    return record[:4] == b"RSDS" and record[24:].rstrip(b"\0") == b""


def main():
    with open(sys.argv[1], "r+b") as f:
        if read(f, 0, 2) != b"MZ":
            return 0
        pe = struct.unpack("<I", read(f, 0x3C, 4))[0]
        if read(f, pe, 4) != b"PE\0\0" or struct.unpack("<H", read(f, pe + 24, 2))[0] != 0x20B:
            return 0
        directory = pe + 24 + 112 + 8 * DEBUG_DIRECTORY
        rva, size = struct.unpack("<II", read(f, directory, 8))
        start = file_offset(f, pe, rva) if size else None
        if start is None or size % ENTRY_SIZE or size > 64 * ENTRY_SIZE:
            return 0
        entries = read(f, start, size)
        if all(names_no_pdb(f, entries[i:i + ENTRY_SIZE]) for i in range(0, size, ENTRY_SIZE)):
            f.seek(directory)
            f.write(struct.pack("<II", 0, 0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
