#!/usr/bin/env python3
"""Turns a text pixel map of ours into a 16-colour .bmp glyph or .ico icon.

Usage: pixmap_to_image.py glyph|icon <map.txt> <out.bmp|out.ico>

A map is a text file: lines starting with "#" are comments; every other non-empty
line is one row of pixels, one character per pixel, top row first. All rows have
the same length. The characters are the 16 standard VGA colours (LEGEND below).

"." is the background. In a glyph it becomes olive, the colour the window treats as
transparent; in an icon it becomes a transparent pixel (set in the icon's mask).

A glyph map holds the normal image only. The bitmap written holds it and, to its
right, the disabled image derived from it as buttons show one: every dark pixel of
the normal image grey, over a white copy of the same shape one pixel down and right;
light pixels vanish into the background.
"""

import struct
import sys

# The 16 colours in the order of the standard 16-colour palette.
LEGEND = [
    ("K", (0, 0, 0)),        # black
    ("r", (128, 0, 0)),      # maroon
    ("g", (0, 128, 0)),      # green
    ("o", (128, 128, 0)),    # olive (transparent in a glyph)
    ("n", (0, 0, 128)),      # navy
    ("p", (128, 0, 128)),    # purple
    ("t", (0, 128, 128)),    # teal
    ("s", (192, 192, 192)),  # silver
    ("d", (128, 128, 128)),  # grey
    ("R", (255, 0, 0)),      # red
    ("G", (0, 255, 0)),      # lime
    ("Y", (255, 255, 0)),    # yellow
    ("B", (0, 0, 255)),      # blue
    ("M", (255, 0, 255)),    # fuchsia
    ("C", (0, 255, 255)),    # aqua
    ("W", (255, 255, 255)),  # white
]
INDEX = {char: i for i, (char, _) in enumerate(LEGEND)}
BACKGROUND = "."
OLIVE, GREY, WHITE, BLACK = INDEX["o"], INDEX["d"], INDEX["W"], INDEX["K"]


def read_map(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            for char in line:
                if char != BACKGROUND and char not in INDEX:
                    sys.exit(f"{path}:{number}: unknown pixel {char!r}")
            rows.append(line)
    if not rows or any(len(row) != len(rows[0]) for row in rows):
        sys.exit(f"{path}: rows must all have the same length")
    return rows


def is_dark(index):
    red, green, blue = LEGEND[index][1]
    return 299 * red + 587 * green + 114 * blue <= 128 * 1000


def glyph_pixels(rows):
    """Normal and disabled image side by side, as palette indices."""
    height, width = len(rows), len(rows[0])
    normal = [[OLIVE if c == BACKGROUND else INDEX[c] for c in row] for row in rows]
    dark = [[c != BACKGROUND and is_dark(INDEX[c]) for c in row] for row in rows]
    disabled = [[OLIVE] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if dark[y][x] and y + 1 < height and x + 1 < width:
                disabled[y + 1][x + 1] = WHITE
    for y in range(height):
        for x in range(width):
            if dark[y][x]:
                disabled[y][x] = GREY
    return [normal[y] + disabled[y] for y in range(height)]


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in LEGEND)


def pack_4bit(pixels):
    """Rows bottom-up, two pixels a byte, each row padded to 4 bytes."""
    out = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for x in range(0, len(row), 2):
            high = row[x]
            low = row[x + 1] if x + 1 < len(row) else 0
            line.append(high << 4 | low)
        line += bytes(-len(line) % 4)
        out += line
    return bytes(out)


def pack_mask(transparent):
    """1 bit a pixel, rows bottom-up, each row padded to 4 bytes."""
    out = bytearray()
    for row in reversed(transparent):
        line = bytearray((len(row) + 7) // 8)
        for x, clear in enumerate(row):
            if clear:
                line[x // 8] |= 0x80 >> (x % 8)
        line += bytes(-len(line) % 4)
        out += line
    return bytes(out)


def info_header(width, height, image_size):
    # BITMAPINFOHEADER: 4 bits a pixel, 16 palette entries, 96 dpi (3780 per metre).
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size,
                       3780, 3780, 16, 16)


def write_bmp(pixels, path):
    width, height = len(pixels[0]), len(pixels)
    image = pack_4bit(pixels)
    offset = 14 + 40 + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info_header(width, height, len(image)) + palette_bytes() + image)


def write_ico(rows, path):
    width, height = len(rows[0]), len(rows)
    pixels = [[BLACK if c == BACKGROUND else INDEX[c] for c in row] for row in rows]
    mask = pack_mask([[c == BACKGROUND for c in row] for row in rows])
    image = pack_4bit(pixels)
    # An icon's bitmap header counts the colour image and the mask: twice the height.
    body = info_header(width, height * 2, len(image) + len(mask)) + palette_bytes() + image + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(body), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + body)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("glyph", "icon"):
        sys.exit(__doc__)
    kind, source, target = sys.argv[1:]
    rows = read_map(source)
    if kind == "glyph":
        write_bmp(glyph_pixels(rows), target)
    else:
        write_ico(rows, target)


if __name__ == "__main__":
    main()
