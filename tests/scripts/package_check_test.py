#!/usr/bin/env python3
"""The console package check (scripts/package-check.py) on small packages built here: one as the console
toolchain packs the program, and copies of it broken one way each, which it must refuse. The executable's
symbols are checked on tiny modules that the build's own C++ compiler links.

Usage: package_check_test.py CXX STRIP   (the compiler that links the modules, and its strip)
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "package-check.py")
ICON = os.path.join(ROOT, "src", "platform", "console", "icon.jpg")
TITLE = ("chip8", "the chip8 developers", "1.0.0")
CXX = None
STRIP = None

# The fixture's layout: the segments back to back from the start, then the asset section.
SEGMENTS = ((0x0, 0x100), (0x100, 0x40), (0x140, 0x40))
NRO_SIZE = 0x180
ASSETS_AT = NRO_SIZE
ASSET_HEADER = 0x38


def nacp(name, author, version):
    data = bytearray(0x4000)
    for language in range(16):
        data[language * 0x300:language * 0x300 + len(name)] = name.encode()
        data[language * 0x300 + 0x200:language * 0x300 + 0x200 + len(author)] = author.encode()
    data[0x3060:0x3060 + len(version)] = version.encode()
    return data


def package(icon, title=TITLE):
    data = bytearray(NRO_SIZE)
    struct.pack_into("<4sII", data, 0x10, b"NRO0", 0, NRO_SIZE)
    for index, (offset, size) in enumerate(SEGMENTS):
        struct.pack_into("<II", data, 0x20 + 8 * index, offset, size)
    meta = nacp(*title)
    icon_at = ASSET_HEADER
    nacp_at = icon_at + len(icon)
    romfs_at = nacp_at + len(meta)
    data += struct.pack("<4sIQQQQQQ", b"ASET", 0, icon_at, len(icon), nacp_at, len(meta), romfs_at, 0)
    return data + icon + meta


def set_u32(at, value):
    return lambda data: struct.pack_into("<I", data, at, value)


def set_u64(at, value):
    return lambda data: struct.pack_into("<Q", data, at, value)


def replace(at, text):
    def apply(data):
        data[at:at + len(text)] = text
    return apply


def truncate(size):
    def apply(data):
        del data[size:]
    return apply


class PackageCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(ICON, "rb") as f:
            cls.icon = f.read()
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_check(self, data, *extra):
        path = os.path.join(self.folder.name, "chip8.nro")
        with open(path, "wb") as f:
            f.write(data)
        return self.run_on(path, *extra)

    def run_on(self, nro, *extra):
        name, author, version = TITLE
        return subprocess.run([sys.executable, CHECK, "--nro", nro, "--icon", ICON, "--name", name,
                               "--author", author, "--version", version, *extra],
                              capture_output=True, text=True, timeout=60)

    def assertRefusedInOneLine(self, done, said):
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        lines = (done.stdout + done.stderr).splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(said, lines[0])

    def test_a_sound_package_passes_in_one_line(self):
        done = self.run_check(package(self.icon))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(len(done.stdout.splitlines()), 1, done.stdout)
        self.assertIn("chip8, the chip8 developers, 1.0.0", done.stdout)

    def test_each_broken_package_is_refused_with_its_fault(self):
        icon_at = ASSETS_AT + ASSET_HEADER
        nacp_at = icon_at + len(self.icon)
        cases = [
            ("wrong magic", replace(0x10, b"NRO1"), "magic b'NRO1'"),
            ("too short for a header", truncate(0x40), "too short for an NRO header"),
            ("cut inside the NRO", truncate(0x100), "the header gives 384 bytes"),
            ("data segment outside the file", set_u32(0x34, 0x80), "the data segment"),
            ("text segment outside the file", set_u32(0x20, 0x100), "the text segment"),
            ("no asset section", replace(ASSETS_AT, b"ASE?"), "no asset section"),
            ("asset section cut short", truncate(ASSETS_AT + 0x20), "no asset section"),
            ("NACP outside the file", set_u64(ASSETS_AT + 0x18, 0x10000), "the NACP (0x10000"),
            ("romfs outside the file", set_u64(ASSETS_AT + 0x30, 0x10), "the romfs"),
            ("missing icon", set_u64(ASSETS_AT + 0x10, 0), "holds no icon"),
            ("different icon", replace(icon_at + 100, b"\x00\x01"), "not the committed one"),
            ("NACP cut short", set_u64(ASSETS_AT + 0x20, 0x3000), "the NACP is 12288 bytes"),
            ("another name", replace(nacp_at, b"chip9"), "language 0 names 'chip9'"),
            ("another author", replace(nacp_at + 0x200, b"THE"), "by 'THE chip8 developers'"),
            ("another version", replace(nacp_at + 0x3060, b"1.0.1"), "version is '1.0.1'"),
            ("one language differs", replace(nacp_at + 3 * 0x300, b"x"), "language 3 names 'xhip8'"),
            ("first language unset", replace(nacp_at, b"\0" * 0x300), "language 0 names ''"),
        ]
        for name, breaks, fault in cases:
            with self.subTest(name):
                data = package(self.icon)
                breaks(data)
                done = self.run_check(data)
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(fault, done.stdout)

    def test_unset_languages_after_the_first_are_left_to_the_first(self):
        data = package(self.icon)
        nacp_at = ASSETS_AT + ASSET_HEADER + len(self.icon)
        replace(nacp_at + 5 * 0x300, b"\0" * 0x300)(data)
        done = self.run_check(data)
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_the_executable_may_leave_weak_symbols_alone_undefined(self):
        sound = package(self.icon)
        cases = [
            ("everything defined", "", False, 0, "no undefined symbol"),
            ("a weak symbol undefined", 'extern "C" void maybe() __attribute__((weak));', False, 0,
             "no undefined symbol"),
            ("a symbol undefined", 'extern "C" void missing();', False, 1, "undefined symbols: missing"),
            ("a symbol undefined, stripped", 'extern "C" void missing();', True, 1,
             "undefined symbols: missing"),
            ("not an ELF", None, False, 1, "no ELF symbol table"),
        ]
        for name, declaration, stripped, status, said in cases:
            with self.subTest(name):
                elf = self.link(declaration, stripped) if declaration is not None else ICON
                done = self.run_check(sound, "--elf", elf)
                self.assertEqual(done.returncode, status, done.stdout)
                self.assertIn(said, done.stdout)

    def test_a_fifo_or_a_device_is_refused_unread(self):
        fifo = os.path.join(self.folder.name, "fifo.nro")
        os.mkfifo(fifo)
        try:
            for path in (fifo, "/dev/zero"):
                with self.subTest(path):
                    self.assertRefusedInOneLine(self.run_on(path), f"{path}: not a regular file")
                    self.assertRefusedInOneLine(self.run_check(package(self.icon), "--elf", path),
                                                f"{path}: not a regular file")
        finally:
            os.unlink(fifo)

    def test_an_elf_cut_short_or_pointing_outside_itself_is_a_fault_of_its_own(self):
        sound = package(self.icon)
        with open(self.link("", False), "rb") as f:
            whole = bytearray(f.read())
        shoff, = struct.unpack_from("<Q", whole, 0x28)
        shnum, = struct.unpack_from("<H", whole, 0x3C)

        def broken(change):
            data = bytearray(whole)
            change(data)
            return data

        def section_link(index, value):
            return lambda data: struct.pack_into("<I", data, shoff + index * 64 + 0x28, value)

        symtab = next(i for i in range(shnum) if struct.unpack_from("<I", whole, shoff + i * 64 + 4)[0] == 2)
        cases = [("the header alone", whole[:6])]
        cases += [(f"cut at {size} bytes", whole[:size]) for size in range(7, len(whole), len(whole) // 40)]
        cases += [
            ("section headers past the end", broken(set_u64(0x28, len(whole)))),
            ("section headers of another size", broken(lambda data: struct.pack_into("<H", data, 0x3A, 40))),
            ("strings in a section it does not have", broken(section_link(symtab, shnum))),
            ("symbols past the end", broken(lambda data: struct.pack_into(
                "<Q", data, shoff + symtab * 64 + 0x18, len(whole)))),
        ]
        elf = os.path.join(self.folder.name, "broken.elf")
        for name, data in cases:
            with self.subTest(name):
                with open(elf, "wb") as f:
                    f.write(data)
                done = self.run_check(sound, "--elf", elf)
                self.assertRefusedInOneLine(done, f"{elf}: not a whole ELF: its ")

    def link(self, declaration, stripped):
        """A module of one function, which calls the declared one if there is one. Linked as a shared
        object, which keeps what it leaves undefined in its tables; stripped, in its dynamic one alone."""
        call = declaration.split("void ")[1].split("(")[0] if declaration else ""
        body = f"if ({call}) {call}();" if "weak" in declaration else (f"{call}();" if call else "")
        source = os.path.join(self.folder.name, "start.cpp")
        with open(source, "w") as f:
            f.write(f'{declaration}\nextern "C" void start() {{ {body} }}\n')
        elf = os.path.join(self.folder.name, "start.elf")
        subprocess.run([CXX, "-nostdlib", "-shared", "-fPIC", "-fno-exceptions", source, "-o", elf],
                       check=True)
        if stripped:
            subprocess.run([STRIP, "--strip-all", elf], check=True)
        return elf


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    CXX, STRIP = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
