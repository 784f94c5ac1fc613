#!/usr/bin/env python3
"""Draws the installer's icon, a floppy disk with a green arrow going into
it, and writes it as a 32 x 32, 16-colour Windows icon file with the saver's
icon writer (tools/make_icon.py).

    install/make_icon.py install/install.ico [--preview install.png]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_icon  # noqa: E402  the saver's icon tool: the palette and the file writers

SIZE = make_icon.SIZE
BLACK, DARK_GREEN, DARK_BLUE, LIGHT_GREY, DARK_GREY, GREEN, BLUE, WHITE = 0, 2, 4, 7, 8, 10, 12, 15

DISK = (3, 6, 29, 31)        # left, top, right, bottom (exclusive)
SHUTTER = (10, 6, 22, 15)
SHUTTER_SLOT = (17, 8, 20, 13)
LABEL = (7, 19, 25, 31)


def inside(x, y, box):
    left, top, right, bottom = box
    return left <= x < right and top <= y < bottom


def in_arrow(x, y):
    """A downward arrow above the disk's shutter: a shaft and a head."""
    if 14 <= x < 18 and 0 <= y < 5:
        return True
    return 5 <= y < 10 and abs(x + 0.5 - 16) <= 9.5 - y


def draw():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            colour = None
            if inside(x, y, DISK):
                left, top, right, bottom = DISK
                edge = x in (left, right - 1) or y in (top, bottom - 1)
                corner = x >= right - 3 and y < top + 3 and (x - (right - 3)) > (y - top)
                on_cut = x >= right - 3 and y < top + 3 and (x - (right - 3)) == (y - top)
                if corner:
                    colour = None  # the cut corner of the disk
                elif edge or on_cut:
                    colour = BLACK
                elif inside(x, y, SHUTTER_SLOT):
                    colour = DARK_BLUE
                elif inside(x, y, SHUTTER):
                    colour = DARK_GREY if x in (SHUTTER[0], SHUTTER[2] - 1) else LIGHT_GREY
                elif inside(x, y, LABEL):
                    lines = y in (23, 26, 29) and LABEL[0] + 2 <= x < LABEL[2] - 2
                    colour = DARK_GREY if lines else WHITE
                else:
                    colour = BLUE
            if in_arrow(x, y):
                outline = not all(in_arrow(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                colour = DARK_GREEN if outline else GREEN
            pixels[y][x] = colour
    return pixels


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--preview"):
        sys.stderr.write("usage: make_icon.py OUT.ico [--preview OUT.png]\n")
        return 1
    pixels = draw()
    with open(argv[1], "wb") as f:
        f.write(make_icon.icon_file(pixels))
    if len(argv) == 4:
        with open(argv[3], "wb") as f:
            f.write(make_icon.png_preview(pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
