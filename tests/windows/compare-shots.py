#!/usr/bin/env python3
"""Compares two PNG stills of the same frame: prints the mean absolute
difference per channel (0..255) and the PSNR in dB. Reads 8-bit RGB and
RGBA PNGs, not interlaced, with the standard library only.
Usage: compare-shots.py A.png B.png"""
import struct
import sys
import zlib
import math


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG file')
    at, idat = 8, b''
    while at < len(data):
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f'{path}: only 8-bit RGB or RGBA PNGs without interlacing are read')
        elif kind == b'IDAT':
            idat += body
        at += 12 + size
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    pixels = bytearray()
    for row in rows:
        for x in range(width):
            pixels += row[x * channels:x * channels + 3]
    return width, height, pixels


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wa, ha, a = read_png(sys.argv[1])
    wb, hb, b = read_png(sys.argv[2])
    if (wa, ha) != (wb, hb):
        sys.exit(f'the stills differ in size: {wa}x{ha} and {wb}x{hb}')
    total = squares = 0
    for x, y in zip(a, b):
        d = x - y
        total += abs(d)
        squares += d * d
    mean = total / len(a)
    mse = squares / len(a)
    psnr = float('inf') if mse == 0 else 10 * math.log10(255 * 255 / mse)
    print(f'{mean:.2f} {psnr:.1f}')


main()
