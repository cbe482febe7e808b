#!/usr/bin/env python3
"""Checks the console package as the homebrew loader reads it: the NRO header (its magic, its size, the
text, read-only and data segments inside the file), the asset section after it (its magic, the icon, the
NACP and the romfs inside the file), the icon byte for byte the given JPEG, and the NACP's title, author
and version. With --elf, also that the executable the package was made from has no undefined symbol
(weak ones aside, which the link resolves to zero).

Usage: package-check.py --nro chip8.nro --icon icon.jpg --name N --author A --version V [--elf chip8.elf]

Prints one line when the package is sound; otherwise one line per fault, and ends with status 1.
"""
import argparse
import os
import stat
import struct
import sys

NRO_HEADER = 0x10  # the header follows the start of the text segment
NRO_HEADER_SIZE = 0x80
SEGMENTS = ("text", "read-only", "data")
ASSET_HEADER_SIZE = 0x38
ASSETS = ("icon", "NACP", "romfs")
NACP_SIZE = 0x4000
NACP_LANGUAGES = 16
NACP_NAME = 0x200
NACP_AUTHOR = 0x100
NACP_VERSION_AT = 0x3060
NACP_VERSION = 0x10


def text_field(data, at, size):
    return data[at:at + size].split(b"\0", 1)[0].decode("utf-8", "replace")


def check_nacp(nacp, name, author, version):
    if len(nacp) != NACP_SIZE:
        return [f"the NACP is {len(nacp)} bytes, not {NACP_SIZE}"]
    faults = []
    # The loader shows the system language's entry, or the first one that is set: each that is set must
    # name the title, and the first must be set.
    entry = NACP_NAME + NACP_AUTHOR
    for language in range(NACP_LANGUAGES):
        at = language * entry
        found = (text_field(nacp, at, NACP_NAME), text_field(nacp, at + NACP_NAME, NACP_AUTHOR))
        if language > 0 and found == ("", ""):
            continue
        if found != (name, author):
            faults.append(f"the NACP's language {language} names {found[0]!r} by {found[1]!r}, "
                          f"not {name!r} by {author!r}")
    found = text_field(nacp, NACP_VERSION_AT, NACP_VERSION)
    if found != version:
        faults.append(f"the NACP's version is {found!r}, not {version!r}")
    return faults


def check_nro(data, icon, name, author, version):
    if len(data) < NRO_HEADER + NRO_HEADER_SIZE:
        return [f"{len(data)} bytes: too short for an NRO header"]
    magic, _, size = struct.unpack_from("<4sII", data, NRO_HEADER)
    if magic != b"NRO0":
        return [f"magic {magic!r} at {NRO_HEADER:#x}, not b'NRO0'"]
    if size > len(data):
        return [f"the header gives {size} bytes, the file has {len(data)}"]
    faults = []
    for index, segment in enumerate(SEGMENTS):
        offset, length = struct.unpack_from("<II", data, NRO_HEADER + 0x10 + 8 * index)
        if offset + length > size:
            faults.append(f"the {segment} segment ({offset:#x}, {length:#x} bytes) ends past the NRO's "
                          f"{size:#x} bytes")

    assets = data[size:]
    if len(assets) < ASSET_HEADER_SIZE or assets[:4] != b"ASET":
        return faults + [f"no asset section (b'ASET') at {size:#x}, where the NRO ends"]
    sections = {}
    for index, asset in enumerate(ASSETS):
        offset, length = struct.unpack_from("<QQ", assets, 8 + 16 * index)
        if offset + length > len(assets):
            faults.append(f"the {asset} ({offset:#x}, {length:#x} bytes) ends past the asset section's "
                          f"{len(assets):#x} bytes")
        else:
            sections[asset] = assets[offset:offset + length]
    if "icon" in sections:
        if not sections["icon"]:
            faults.append("the asset section holds no icon")
        elif sections["icon"] != icon:
            faults.append("the icon is not the committed one, byte for byte")
    if "NACP" in sections:
        faults += check_nacp(sections["NACP"], name, author, version)
    return faults


SHT_SYMTAB = 2
SHT_DYNSYM = 11
STB_WEAK = 2


class Corrupt(Exception):
    """A file whose own offsets and sizes point past its end, or to parts it does not have."""


def unpack(layout, data, at, what):
    if at + struct.calcsize(layout) > len(data):
        raise Corrupt(f"its {what} at {at:#x} ends past its {len(data)} bytes")
    return struct.unpack_from(layout, data, at)


ELF_SECTION = "<IIQQQQIIQQ"
ELF_SECTION_HEADER = struct.calcsize(ELF_SECTION)
ELF_SYMBOL = 24


def undefined_symbols(elf):
    """The names of the symbols that the ELF uses and no part of it defines; None if it has no table.
    Raises Corrupt for an ELF cut short or pointing outside itself."""
    if elf[:6] != b"\x7fELF\x02\x01":
        return None
    shoff, = unpack("<Q", elf, 0x28, "header")
    shentsize, shnum = unpack("<HH", elf, 0x3A, "header")
    if shnum > 0 and shentsize != ELF_SECTION_HEADER:
        raise Corrupt(f"its section headers are {shentsize} bytes each, not {ELF_SECTION_HEADER}")
    sections = [unpack(ELF_SECTION, elf, shoff + i * shentsize, f"section header {i}") for i in range(shnum)]
    # The full table where the link kept it, else the dynamic one.
    for wanted in (SHT_SYMTAB, SHT_DYNSYM):
        for index, (_, kind, _, _, offset, size, link, *_) in enumerate(sections):
            if kind != wanted:
                continue
            if link >= len(sections):
                raise Corrupt(f"its section {index} names section {link} as its strings, of {len(sections)}")
            strings = sections[link][4]
            names = []
            for at in range(offset + ELF_SYMBOL, offset + size, ELF_SYMBOL):  # entry 0 is the null symbol
                name, info, _, shndx = unpack("<IBBH", elf, at, f"symbol of section {index}")
                if shndx == 0 and info >> 4 != STB_WEAK:
                    names.append(text_field(elf, strings + name, len(elf)))
            return names
    return None


def elf_faults(path, elf):
    try:
        undefined = undefined_symbols(elf)
    except Corrupt as error:
        return [f"{path}: not a whole ELF: {error}"]
    if undefined is None:
        return [f"{path}: no ELF symbol table to read"]
    if undefined:
        return [f"{path}: undefined symbols: {' '.join(sorted(undefined))}"]
    return []


def read(path):
    """The file's bytes. Only a regular file is read: a FIFO would keep the check waiting, and a device
    such as /dev/zero give bytes without end."""
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    with os.fdopen(descriptor, "rb") as f:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            raise OSError(0, "not a regular file", path)
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--nro", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--author", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--elf")
    args = parser.parse_args()
    try:
        faults = check_nro(read(args.nro), read(args.icon), args.name, args.author, args.version)
        if args.elf:
            faults += elf_faults(args.elf, read(args.elf))
    except OSError as error:
        sys.exit(f"package-check: {error.filename}: {error.strerror}")
    for fault in faults:
        print(f"{args.nro}: {fault}")
    if faults:
        sys.exit(1)
    print(f"{args.nro}: header, segments, icon and NACP ({args.name}, {args.author}, {args.version}) "
          f"as the loader reads them" + (", and no undefined symbol" if args.elf else ""))


if __name__ == "__main__":
    main()
