#!/usr/bin/env python3
"""Draws the nine program icons from the text pixel maps in resources/icons.

Entry point: make_icons.py --out DIR [--png DIR [--png-scale N]] PAD_MAP MARK_MAP
Writes DIR/<NAME>.ico (32x32, 16 colours, one image, AND mask for transparency) for every
icon in ICONS, and with --png a PNG of each, so the pictures can be looked at without a
Windows shell; --png-scale N draws every pixel as an N x N block (N times 32 pixels wide),
the sizes of the desktop launcher's icon (scripts/install.sh). Only the standard library is
used: the build runs this script.

Legend of the maps, the standard 16-colour palette:
  K black   m maroon  g dark green  O olive   n navy  p purple   t teal  L light grey
  D dark grey  R red  G green  Y yellow  B blue  F fuchsia  C cyan  W white
  s the icon's sheet colour, . the ground (transparent, or a colour given per icon)
Lines starting with '#' are comments.
"""
import argparse
import os
import struct
import sys
import zlib

SIZE = 32
BITS_PER_PIXEL = 4

# Palette index order is the one every 16-colour display uses, so the icons look the same
# on a 4-bit screen as on a true-colour one.
PALETTE = [
    ("K", (0, 0, 0)), ("m", (128, 0, 0)), ("g", (0, 128, 0)), ("O", (128, 128, 0)),
    ("n", (0, 0, 128)), ("p", (128, 0, 128)), ("t", (0, 128, 128)), ("L", (192, 192, 192)),
    ("D", (128, 128, 128)), ("R", (255, 0, 0)), ("G", (0, 255, 0)), ("Y", (255, 255, 0)),
    ("B", (0, 0, 255)), ("F", (255, 0, 255)), ("C", (0, 255, 255)), ("W", (255, 255, 255)),
]
INDEX = {char: i for i, (char, _) in enumerate(PALETTE)}
SHEET = "s"
GROUND = "."

# name: (sheet colour, exclamation mark, ground colour or None for transparent)
ICONS = {
    "MYICON": ("Y", True, None),
    "VIDE": ("Y", False, None),
    "MYICONV": ("G", True, None),
    "VIDEV": ("G", False, None),
    "MYICONB": ("C", True, None),
    "VIDEB": ("C", False, None),
    "MYICONR": ("R", True, None),
    "VIDER": ("R", False, None),
    "ABOUTICON": ("Y", True, "L"),
}


def read_map(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if not line.startswith("#")]
    rows = [row for row in rows if row != ""]
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        sys.exit(f"{path}: expected {SIZE} rows of {SIZE} pixels")
    allowed = set(INDEX) | {SHEET, GROUND}
    for y, row in enumerate(rows):
        for x, char in enumerate(row):
            if char not in allowed:
                sys.exit(f"{path}:{y}:{x}: unknown pixel {char!r}")
    return rows


def compose(pad, mark, sheet, marked, ground):
    """Returns rows of palette indexes, None where the ground is transparent."""
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            char = pad[y][x]
            if marked and mark[y][x] != GROUND:
                char = mark[y][x]
            if char == SHEET:
                char = sheet
            if char == GROUND:
                char = ground
            row.append(None if char is None else INDEX[char])
        pixels.append(row)
    return pixels


def ico_bytes(pixels):
    xor_stride = SIZE * BITS_PER_PIXEL // 8
    and_stride = SIZE // 8
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # DIBs are stored bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0  # black under a set mask bit leaves the screen as it is
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor += line
        mask += bits
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, BITS_PER_PIXEL, 0,
                         len(xor) + len(mask), 0, 0, len(PALETTE), 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, len(PALETTE), 0, 1, BITS_PER_PIXEL,
                        len(image), len(directory) + 16)
    return directory + entry + image


def png_bytes(pixels, scale=1):
    raw = bytearray()
    for row in pixels:
        line = bytearray()
        for index in row:
            line += (bytes((0, 0, 0, 0)) if index is None else bytes(PALETTE[index][1] + (255,))) * scale
        raw += (b"\0" + line) * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE * scale, SIZE * scale, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw)))
            + chunk(b"IEND", b""))


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for the .ico files")
    parser.add_argument("--png", help="folder for PNG pictures")
    parser.add_argument("--png-scale", type=int, default=1, help="pixels per map pixel in the PNGs")
    parser.add_argument("pad")
    parser.add_argument("mark")
    args = parser.parse_args()
    if args.png_scale < 1:
        parser.error("--png-scale must be 1 or more")
    pad = read_map(args.pad)
    mark = read_map(args.mark)
    os.makedirs(args.out, exist_ok=True)
    if args.png:
        os.makedirs(args.png, exist_ok=True)
    for name, (sheet, marked, ground) in ICONS.items():
        pixels = compose(pad, mark, sheet, marked, ground)
        write_file(os.path.join(args.out, name + ".ico"), ico_bytes(pixels))
        if args.png:
            write_file(os.path.join(args.png, name + ".png"), png_bytes(pixels, args.png_scale))


if __name__ == "__main__":
    main()
