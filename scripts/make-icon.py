#!/usr/bin/env python3
"""Draws the console package's icon from its text source: 16 x 16 cells of 16 pixels, "X" lit and "."
dark, in the colours of the program's screen, written as a 256 x 256 JPEG.

Usage: make-icon.py SOURCE.txt OUTPUT.jpg   (needs Pillow: Debian's python3-pil)
"""
import sys

from PIL import Image, ImageDraw

CELL = 16
SIZE = 16
BACKGROUND = (40, 40, 60)
LIT = (255, 255, 200)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = [line.rstrip("\n") for line in open(sys.argv[1]) if not line.startswith("#")]
    if len(rows) != SIZE or any(len(row) != SIZE or set(row) - {"X", "."} for row in rows):
        sys.exit(f"{sys.argv[1]}: expected {SIZE} rows of {SIZE} cells, each 'X' or '.'")
    image = Image.new("RGB", (CELL * SIZE, CELL * SIZE), BACKGROUND)
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(rows):
        for x, cell in enumerate(row):
            if cell == "X":
                draw.rectangle([x * CELL, y * CELL, x * CELL + CELL - 1, y * CELL + CELL - 1], fill=LIT)
    image.save(sys.argv[2], "JPEG", quality=95, optimize=False, progressive=False)


if __name__ == "__main__":
    main()
