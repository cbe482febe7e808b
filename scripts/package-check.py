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


def undefined_symbols(elf):
    """The names of the symbols that the ELF uses and no part of it defines; None if it has no table."""
    if elf[:6] != b"\x7fELF\x02\x01":
        return None
    shoff, = struct.unpack_from("<Q", elf, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", elf, 0x3A)
    sections = [struct.unpack_from("<IIQQQQII", elf, shoff + i * shentsize) for i in range(shnum)]
    # The full table where the link kept it, else the dynamic one.
    for wanted in (SHT_SYMTAB, SHT_DYNSYM):
        for _, kind, _, _, offset, size, link, _ in sections:
            if kind != wanted:
                continue
            strings = sections[link][4]
            names = []
            for at in range(offset + 24, offset + size, 24):  # entry 0 is the null symbol
                name, info, _, shndx = struct.unpack_from("<IBBH", elf, at)
                if shndx == 0 and info >> 4 != STB_WEAK:
                    names.append(text_field(elf, strings + name, len(elf)))
            return names
    return None


def read(path):
    with open(path, "rb") as f:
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
        undefined = undefined_symbols(read(args.elf)) if args.elf else []
    except OSError as error:
        sys.exit(f"package-check: {error.filename}: {error.strerror}")
    if args.elf:
        if undefined is None:
            faults.append(f"{args.elf}: no ELF symbol table to read")
        elif undefined:
            faults.append(f"{args.elf}: undefined symbols: {' '.join(sorted(undefined))}")
    for fault in faults:
        print(f"{args.nro}: {fault}")
    if faults:
        sys.exit(1)
    print(f"{args.nro}: header, segments, icon and NACP ({args.name}, {args.author}, {args.version}) "
          f"as the loader reads them" + (", and no undefined symbol" if args.elf else ""))


if __name__ == "__main__":
    main()
