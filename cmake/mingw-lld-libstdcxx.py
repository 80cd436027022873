#!/usr/bin/env python3
"""Copies the MinGW libstdc++.a into a folder of the build with the symbols
that LLVM's linker needs to keep its unwind tables.

The distribution strips its static libraries, and the strip removes the
section symbol of every .pdata$<function> section that GCC made for an inline
or template function: no relocation names it. The GNU linker keeps such
sections by their name; ld.lld drops a COMDAT section that no symbol defines,
so the functions of the library lose their unwind entries and an exception
thrown through one of them (a stream's read calling a throwing buffer, say)
ends the program. Each such section gets back a static section symbol with
the COMDAT record GCC writes (select any); ld.lld then ties it to the
function's .text$<function> section by name, as it does for every object
file GCC writes.

Usage: mingw-lld-libstdcxx.py <ar> <libstdc++.a> <output folder>
Prints the number of sections mended.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

IMAGE_FILE_MACHINE_AMD64 = 0x8664
IMAGE_SCN_LNK_COMDAT = 0x1000
IMAGE_SYM_CLASS_STATIC = 3
IMAGE_COMDAT_SELECT_ANY = 2


def mend(data):
    """Returns the object with the missing .pdata$ section symbols added."""
    machine, nsec, _, ptrsym, nsym, optsz, _ = struct.unpack_from('<HHIIIHH', data, 0)
    if machine != IMAGE_FILE_MACHINE_AMD64 or ptrsym == 0:
        return data, 0
    strtab = ptrsym + 18 * nsym
    with_symbol = set()
    i = 0
    while i < nsym:
        off = ptrsym + 18 * i
        value, secnum = struct.unpack_from('<Ih', data, off + 8)
        sclass, naux = data[off + 16], data[off + 17]
        if sclass == IMAGE_SYM_CLASS_STATIC and naux and value == 0:
            with_symbol.add(secnum)
        i += 1 + naux
    added = bytearray()
    count = 0
    for s in range(nsec):
        h = 20 + optsz + 40 * s
        raw_name = data[h:h + 8]
        size, _, _, _, _, nrel, nline, chars = struct.unpack_from('<IIIIIHHI', data, h + 16)
        if not chars & IMAGE_SCN_LNK_COMDAT or s + 1 in with_symbol:
            continue
        name = raw_name.rstrip(b'\0')
        if name.startswith(b'/'):
            stroff = int(name[1:])
            name = data[strtab + stroff:data.index(b'\0', strtab + stroff)]
            raw_name = struct.pack('<II', 0, stroff)
        if not name.startswith(b'.pdata$'):
            continue
        added += raw_name + struct.pack('<IhHBB', 0, s + 1, 0, IMAGE_SYM_CLASS_STATIC, 1)
        added += struct.pack('<IHHIHB3x', size, nrel, nline, 0, 0, IMAGE_COMDAT_SELECT_ANY)
        count += 1
    if not count:
        return data, 0
    # New symbols go at the end of the table, so no relocation's symbol index
    # moves; the string table after them keeps its offsets.
    out = bytearray(data[:strtab]) + added + data[strtab:]
    struct.pack_into('<I', out, 12, nsym + 2 * count)
    return bytes(out), count


def main():
    ar, library, folder = sys.argv[1:]
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(library))
    total = 0
    with tempfile.TemporaryDirectory(dir=folder) as work:
        members = subprocess.run([ar, 't', library], check=True, capture_output=True,
                                 text=True).stdout.split()
        if len(set(members)) != len(members):
            sys.exit(f'{library}: members with the same name; cannot mend it')
        subprocess.run([ar, 'x', library], check=True, cwd=work)
        for member in members:
            path = os.path.join(work, member)
            with open(path, 'rb') as f:
                data, count = mend(f.read())
            if count:
                with open(path, 'wb') as f:
                    f.write(data)
                total += count
        partial = os.path.join(work, 'mended.a')
        subprocess.run([ar, 'qcs', partial] + members, check=True, cwd=work)
        shutil.move(partial, target)
    print(total)


if __name__ == '__main__':
    main()
