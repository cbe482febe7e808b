#!/usr/bin/python3
"""Golden screens: a ROM run by the real program and its screens read back as 64 x 32 text grids.

The ROM (a ROM file, or assembly source for tools/chip8asm) is put alone on a card of its own as
rom.ch8, and the program runs headless (SDL's dummy video driver) on the virtual clock with an input
script in the desktop layer's format. The script chooses the ROM in the picker (`2 A` then `3`) and
should end in QUIT. The program captures the screen at each frame asked for, whether or not the ROM
drew in it, and at exit; each capture is read back cell by cell, `#` lit and `.` unlit, and a cell of
any other colour is an error (a frame still in the picker, say).

  screens.py --rom ROM --script FILE [--frames 30,60]   prints the grids and the program's output
  screens.py [--rom ROM] CASE                          checks the case folder CASE
  screens.py [--rom ROM] [--script FILE] [--frames ...] --record CASE   writes the case's files

A case folder holds input.txt, the expected grids (frame-000030.txt for frame 30, and exit.txt) and,
where standard output matters, stdout.txt; with no --rom, its ROM is CASE/rom.asm. Its frames are
those of its grids. A check prints the expected and the actual grid side by side, with the differing
cells marked, ends with a line that counts what differs, and exits with status 1. Recording
(--record, or CHIP8_SCREENS_RECORD=1 in the environment) rewrites the grids and stdout.txt, if the
case has one or is new, instead of checking them; a `?` cell of an expected grid matches either
colour and stays `?` when recorded again, for what the random instruction draws. The program and the
assembler are the development build's unless --program and --assembler name others.
"""
import argparse
import difflib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
COLUMNS, ROWS = 64, 32
# The presenter's picture: 1280 x 720, cells of 16 pixels from (122, 84), fitted to the capture.
PICTURE_W, PICTURE_H = 1280, 720
ORIGIN_X, ORIGIN_Y, CELL = 122, 84, 16
LIT, UNLIT = (255, 255, 200), (40, 40, 60)
EXIT = "exit"
TIMEOUT_S = 60


class Failure(Exception):
    pass


def grid_file(frame):
    return "exit.txt" if frame == EXIT else f"frame-{frame:06d}.txt"


def capture_file(frame):
    return "exit.png" if frame == EXIT else f"frame-{frame:06d}.png"


def parse_frames(text):
    frames = set()
    for item in text.split(","):
        if item == EXIT:
            continue
        if not re.fullmatch(r"[0-9]{1,12}", item) or int(item) == 0:
            raise Failure(f'--frames: "{item}" is neither a frame number from 1 nor "exit"')
        frames.add(int(item))
    return sorted(frames) + [EXIT]


def case_frames(case):
    frames = sorted(int(m.group(1)) for p in case.glob("frame-*.txt")
                    if (m := re.fullmatch(r"frame-([0-9]+)\.txt", p.name)))
    return frames + [EXIT]


def fitted(width, height, area_w, area_h):
    """The largest width x height rectangle that fits the area, centred: the presenter's rule."""
    w, h = area_w, area_h
    if area_w * height <= area_h * width:
        h = area_w * height // width
    else:
        w = area_h * width // height
    return (area_w - w) // 2, (area_h - h) // 2, w, h


def read_capture(path):
    if not path.exists():
        raise Failure(f"{path.name}: the program wrote no such capture")
    image = Image.open(path).convert("RGB")
    left, top, width, height = fitted(PICTURE_W, PICTURE_H, *image.size)
    pixels = image.load()
    grid = []
    for y in range(ROWS):
        row = ""
        for x in range(COLUMNS):
            # The cell's centre, where scaling by any factor leaves the cell's own colour.
            px = left + (ORIGIN_X + CELL * x + CELL // 2) * width // PICTURE_W
            py = top + (ORIGIN_Y + CELL * y + CELL // 2) * height // PICTURE_H
            colour = pixels[px, py]
            if colour not in (LIT, UNLIT):
                raise Failure(f"{path.name}: cell ({x}, {y}) is {colour}, neither lit {LIT} nor unlit "
                              f"{UNLIT}: does the frame show the game yet?")
            row += "#" if colour == LIT else "."
        grid.append(row)
    return grid


def read_grid(path):
    if not path.exists():
        raise Failure(f"{path}: no such grid; record the case to write it")
    lines = path.read_text().splitlines()
    if len(lines) != ROWS or any(len(line) != COLUMNS or set(line) - set("#.?") for line in lines):
        raise Failure(f"{path}: not a grid of {ROWS} lines of {COLUMNS} cells, each '#', '.' or '?'")
    return lines


def cells(count):
    return "1 cell" if count == 1 else f"{count} cells"


def differing(expected, actual):
    return [[x for x in range(COLUMNS) if expected[y][x] != "?" and expected[y][x] != actual[y][x]]
            for y in range(ROWS)]


def side_by_side(expected, actual, marks):
    gap = "   "
    tens = "".join(str(x // 10) if x % 10 == 0 else " " for x in range(COLUMNS))
    units = "".join(str(x % 10) for x in range(COLUMNS))
    lines = [f"    {'expected':<{COLUMNS}}{gap}actual",
             f"    {tens}{gap}{tens}", f"    {units}{gap}{units}"]
    for y in range(ROWS):
        lines.append(f"{y:>2}  {expected[y]}{gap}{actual[y]}")
        if marks[y]:
            under = "".join("^" if x in marks[y] else " " for x in range(COLUMNS))
            lines.append(f"    {under}{gap}{under}")
    return "\n".join(lines)


def load_rom(rom, assembler, card):
    target = card / "rom.ch8"
    if rom.suffix == ".asm":
        made = subprocess.run([str(assembler), str(rom), "-o", str(target)], capture_output=True, text=True)
        if made.returncode != 0:
            raise Failure(f"the assembler refused {rom}:\n{made.stderr.rstrip()}")
    else:
        target.write_bytes(rom.read_bytes())


def run(program, assembler, rom, script, frames, folder):
    """Runs the ROM with the script; returns the grid of each frame and the program's standard output."""
    card = folder / "card" / "switch" / "roms" / "chip8"
    card.mkdir(parents=True)
    load_rom(rom, assembler, card)
    captures = folder / "captures"
    captures.mkdir()
    env = {name: value for name, value in os.environ.items() if not name.startswith("CHIP8_")}
    env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", CHIP8_VIRTUAL_CLOCK="1",
               CHIP8_SDCARD="card", CHIP8_INPUT_SCRIPT=str(script.resolve()),
               CHIP8_CAPTURE_FRAMES=",".join(str(f) for f in frames), CHIP8_CAPTURE_DIR=str(captures))
    try:
        done = subprocess.run([str(program)], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, errors="backslashreplace", timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end within {TIMEOUT_S} s: does the script end in QUIT?")
    if done.returncode != 0:
        raise Failure(f"the program ended with status {done.returncode}:\n{done.stderr.rstrip()}")
    return {frame: read_capture(captures / capture_file(frame)) for frame in frames}, done.stdout


def check(case, grids, out):
    failed = 0
    for frame, actual in grids.items():
        expected = read_grid(case / grid_file(frame))
        marks = differing(expected, actual)
        count = sum(len(m) for m in marks)
        if count:
            failed += 1
            print(f"{case.name}/{grid_file(frame)}: {cells(count)} not as expected (marked ^)")
            print(side_by_side(expected, actual, marks))
    stdout_file = case / "stdout.txt"
    output_differs = stdout_file.exists() and stdout_file.read_text() != out
    if output_differs:
        print(f"{case.name}/stdout.txt: the program's standard output differs")
        sys.stdout.writelines(difflib.unified_diff(stdout_file.read_text().splitlines(keepends=True),
                                                   out.splitlines(keepends=True), "expected", "actual"))
    if failed or output_differs:
        # The last line, on standard output as a pass's is.
        what = [f"{failed} of {len(grids)} screens"] if failed else []
        what += ["standard output"] if output_differs else []
        print(f"{case.name}: {' and '.join(what)} not as expected; if the change is meant, record the case "
              f"again (CHIP8_SCREENS_RECORD=1)")
        return False
    print(f"{case.name}: {len(grids)} screens as expected" if len(grids) > 1 else f"{case.name}: as expected")
    return True


def record(case, grids, out, script):
    had_grids = any(case.glob("frame-*.txt")) or (case / "exit.txt").exists()
    case.mkdir(parents=True, exist_ok=True)
    if script.resolve() != (case / "input.txt").resolve():
        (case / "input.txt").write_text(script.read_text())
    for old in case.glob("frame-*.txt"):
        old.unlink()
    for frame, actual in grids.items():
        path = case / grid_file(frame)
        print(f"writes {path}")
        path.write_text("".join(row + "\n" for row in actual))
    if (case / "stdout.txt").exists() or not had_grids:
        (case / "stdout.txt").write_text(out)


def keep_unknown(case, grids):
    """Keeps the `?` cells of the case's expected grids in the grids about to be recorded."""
    for frame, actual in grids.items():
        path = case / grid_file(frame)
        if path.exists():
            expected = read_grid(path)
            grids[frame] = ["".join("?" if e == "?" else a for e, a in zip(expected[y], actual[y]))
                            for y in range(ROWS)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("case", nargs="?", type=pathlib.Path, help="a case folder to check or record")
    parser.add_argument("--rom", type=pathlib.Path, help="a ROM file, or assembly source (.asm)")
    parser.add_argument("--script", type=pathlib.Path, help="the input script (default CASE/input.txt)")
    parser.add_argument("--frames", help="frames to capture, such as 30,60 (default: the case's)")
    parser.add_argument("--record", action="store_true", help="write the case's expected files")
    parser.add_argument("--program", type=pathlib.Path, default=ROOT / "build/dev/src/chip8")
    parser.add_argument("--assembler", type=pathlib.Path, default=ROOT / "build/dev/tools/chip8asm/chip8asm")
    args = parser.parse_args()
    recording = args.record or os.environ.get("CHIP8_SCREENS_RECORD") == "1"
    case = args.case
    if case is None and (recording or not args.rom or not args.script):
        parser.error("without a case folder, give --rom and --script, and no --record")
    # The program runs in a folder of its own.
    args.program, args.assembler = args.program.resolve(), args.assembler.resolve()
    rom = args.rom or case / "rom.asm"
    script = args.script or case / "input.txt"
    try:
        frames = parse_frames(args.frames) if args.frames else case_frames(case) if case else [EXIT]
        if not recording and case is not None and args.frames:
            raise Failure("--frames: a check takes the frames of the case's grids")
        for path in (rom, script, args.program):
            if not path.is_file():
                raise Failure(f"no such file: {path}")
        with tempfile.TemporaryDirectory(prefix="chip8-screens-") as folder:
            grids, out = run(args.program, args.assembler, rom, script, frames, pathlib.Path(folder))
        if case is None:
            for frame, grid in grids.items():
                print(f"--- {'exit' if frame == EXIT else f'frame {frame}'}")
                print("\n".join(grid))
            print(f"--- standard output\n{out}", end="")
        elif recording:
            keep_unknown(case, grids)
            record(case, grids, out, script)
        elif not check(case, grids, out):
            sys.exit(1)
    except Failure as failure:
        print(f"screens.py: {failure}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
