#!/usr/bin/env python3
"""Draws qom's icon, a golden bell, at 16, 32 and 48 pixels and writes it
as a Windows .ico (32-bit images with alpha and an AND mask, which every
Windows from 7 on shows).

Usage: make_icon.py OUTPUT.ico

The bell is a shape in unit coordinates (y downwards) sampled 8 x 8 times a
pixel, so the small sizes stay smooth. Only the standard library is used.
"""
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 8

OUTLINE = (0x7A, 0x4A, 0x00)
BODY = (0xF2, 0xB6, 0x1C)
SHINE = (0xFF, 0xE8, 0x8A)


def body_half_width(y):
    # Narrow under the dome, flaring towards the lip.
    t = (y - 0.30) / 0.42
    return 0.17 + 0.19 * max(0.0, min(1.0, t)) ** 1.8


def inside_bell(x, y, inset):
    dx = x - 0.5
    # Dome: a circle on top of the body.
    if (dx * dx + (y - 0.32) ** 2) ** 0.5 <= 0.17 - inset and y <= 0.32:
        return True
    # Body.
    if 0.32 <= y <= 0.74 and abs(dx) <= body_half_width(y) - inset:
        return True
    # Lip: a bar with rounded ends.
    if 0.70 + inset <= y <= 0.79 - inset and abs(dx) <= 0.40 - inset:
        return True
    # Clapper under the lip.
    if (dx * dx + (y - 0.84) ** 2) ** 0.5 <= 0.075 - inset:
        return True
    # Loop on top.
    ring = (dx * dx + (y - 0.12) ** 2) ** 0.5
    return 0.035 + inset <= ring <= 0.075 - inset


def shine(x, y):
    # A light stripe down the left of the body.
    dx = x - 0.5
    if not 0.26 <= y <= 0.68:
        return False
    w = body_half_width(y) if y >= 0.32 else 0.14
    return -0.70 * w <= dx <= -0.40 * w


def render(size):
    """Rows of (r, g, b, a), top row first."""
    outline = max(1.0 / size, 0.045)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if not inside_bell(x, y, 0.0):
                        continue
                    cover += 1
                    if not inside_bell(x, y, outline):
                        colour = OUTLINE
                    elif shine(x, y):
                        colour = SHINE
                    else:
                        colour = BODY
                    for i in range(3):
                        acc[i] += colour[i]
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / cover) for c in acc) + (round(255 * cover / SAMPLES ** 2),))
        rows.append(row)
    return rows


def dib(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for px, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[px // 8] |= 0x80 >> (px % 8)
        mask += line
    return header + pixels + bytes(mask)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    images = [(size, dib(size, render(size))) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
