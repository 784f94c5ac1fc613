#!/usr/bin/env python3
"""Draws the saver's icon, a white cloud on a blue sky, and writes it as a
32 x 32, 16-colour Windows icon file (the kind Windows 3.1 shows).

    tools/make_icon.py saver/resources/selvane.ico [--preview cloud.png]

The picture is made from a few circles, so it can be redrawn or changed
here rather than in a paint program. --preview also writes it, enlarged,
as a PNG for a look at it.
"""
import struct
import sys
import zlib

SIZE = 32

# The sixteen standard colours, in their standard order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
DARK_BLUE, LIGHT_GREY, DARK_GREY, YELLOW, BLUE, CYAN, WHITE = 4, 7, 8, 11, 12, 14, 15
TRANSPARENT = None

# The cloud: puffs (centre x, centre y, radius) over a flat base.
PUFFS = [(10.0, 18.0, 5.3), (16.5, 13.5, 6.6), (23.0, 17.0, 5.3), (6.5, 22.0, 3.6), (26.0, 22.0, 3.6)]
BASE = (6.5, 18.0, 26.0, 25.6)  # left, top, right, bottom
SUN = (24.5, 7.5, 4.5)


def inside_circle(x, y, circle):
    cx, cy, r = circle
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def in_cloud(x, y):
    if x < 0 or y < 0 or x >= SIZE or y >= SIZE:
        return False
    if any(inside_circle(x, y, p) for p in PUFFS):
        return True
    left, top, right, bottom = BASE
    return left <= x + 0.5 <= right and top <= y + 0.5 <= bottom


def in_tile(x, y):
    """The rounded square of sky; its corners stay transparent."""
    r = 4
    for cx, cy in ((r, r), (SIZE - r, r), (r, SIZE - r), (SIZE - r, SIZE - r)):
        near_x = x < r if cx == r else x >= SIZE - r
        near_y = y < r if cy == r else y >= SIZE - r
        if near_x and near_y:
            return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r
    return True


def sky(x, y):
    # Deep blue above, lighter towards the horizon, by an ordered dither.
    if y < 4:
        return DARK_BLUE if (x + y) % 2 == 0 else BLUE
    if y >= 28:
        return CYAN if (x + y) % 2 == 0 else BLUE
    return BLUE


def draw():
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not in_tile(x, y):
                continue
            if not in_tile(x - 1, y) or not in_tile(x + 1, y) or not in_tile(x, y - 1) or not in_tile(x, y + 1) \
                    or x in (0, SIZE - 1) or y in (0, SIZE - 1):
                pixels[y][x] = DARK_BLUE
                continue
            colour = sky(x, y)
            if inside_circle(x, y, SUN):
                colour = YELLOW
            if in_cloud(x, y):
                edge = not all(in_cloud(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge:
                    colour = DARK_GREY if y >= 18 else LIGHT_GREY
                elif y >= 22 or not in_cloud(x, y + 3):
                    colour = LIGHT_GREY  # the shaded underside
                else:
                    colour = WHITE
            pixels[y][x] = colour
    return pixels


def icon_file(pixels):
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom-up
        row = pixels[y]
        xor = bytearray()
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append(hi << 4 | lo)
        mask = bytearray(SIZE // 8)
        for x in range(SIZE):
            if row[x] is None:
                mask[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor))
        and_rows.append(bytes(mask))
    bits = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(bits), 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + colours + bits
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_preview(pixels, scale=8):
    raw = bytearray()
    for y in range(SIZE * scale):
        raw.append(0)
        for x in range(SIZE * scale):
            c = pixels[y // scale][x // scale]
            if c is None:
                raw += bytes((240, 240, 240))  # stands for the desktop behind
            else:
                raw += bytes(PALETTE[c])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    side = SIZE * scale
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--preview"):
        sys.stderr.write("usage: make_icon.py OUT.ico [--preview OUT.png]\n")
        return 1
    pixels = draw()
    with open(argv[1], "wb") as f:
        f.write(icon_file(pixels))
    if len(argv) == 4:
        with open(argv[3], "wb") as f:
            f.write(png_preview(pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
