#!/usr/bin/env python3
"""Writes the bitmaps of the editor, viewer and calendar controls into resources/bitmaps:
MARKERS (ten marker glyphs side by side) and the calendar's four arrow glyphs.
Run again only to change them; the build uses the committed files."""
import os
import struct
import sys

DIGITS = {  # 3 x 5 digit shapes, rows top to bottom
    0: ["111", "101", "101", "101", "111"], 1: ["010", "110", "010", "010", "111"],
    2: ["111", "001", "111", "100", "111"], 3: ["111", "001", "111", "001", "111"],
    4: ["101", "101", "111", "001", "001"], 5: ["111", "100", "111", "001", "111"],
    6: ["111", "100", "111", "101", "111"], 7: ["111", "001", "010", "010", "010"],
    8: ["111", "101", "111", "101", "111"], 9: ["111", "101", "111", "001", "111"],
}


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_size - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def markers():
    w, h = 9, 11
    teal, white = (0, 128, 128), (255, 255, 255)
    pixels = [[white] * (w * 10) for _ in range(h)]
    for n in range(10):
        for y in range(1, h - 1):
            for x in range(1, w - 1):
                pixels[y][n * w + x] = teal
        for y, row in enumerate(DIGITS[n]):
            for x, bit in enumerate(row):
                if bit == "1":
                    pixels[3 + y][n * w + 3 + x] = white
    return pixels


def arrow(right, double):
    w, h = (9 if double else 5), 7
    white, black = (255, 255, 255), (0, 0, 0)
    pixels = [[white] * w for _ in range(h)]
    for start in ([0, 4] if double else [0]):
        for i in range(4):  # a triangle 4 wide, 7 high
            for y in range(3 - i, 4 + i):
                pixels[y][start + (3 - i if right else i)] = black
    return pixels


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "bitmaps")
    write_bmp(os.path.join(root, "MARKERS.bmp"), markers())
    write_bmp(os.path.join(root, "ESLEFTARROW.bmp"), arrow(False, False))
    write_bmp(os.path.join(root, "ESRIGHTARROW.bmp"), arrow(True, False))
    write_bmp(os.path.join(root, "ESLEFTARROWS.bmp"), arrow(False, True))
    write_bmp(os.path.join(root, "ESRIGHTARROWS.bmp"), arrow(True, True))


if __name__ == "__main__":
    main()
