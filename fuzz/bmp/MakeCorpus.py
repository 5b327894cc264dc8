#!/usr/bin/env python3
"""Writes the seed corpus of the BMP/icon reader fuzz target: small valid files of every depth
and header, and broken ones (cut short, absurd sizes, bad bit counts, bad offsets)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def bmp(width, height, bits, rows, palette=(), header=40, compression=0, used=0, masks=(),
        offset=None, magic=b"BM"):
    entry = 3 if header == 12 else 4
    table = b"".join(struct.pack("<I", c)[:entry] for c in palette)
    fields = b"".join(struct.pack("<I", m) for m in masks)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width & 0xFFFF, height & 0xFFFF, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(rows),
                           2835, 2835, used, 0)
    start = 14 + len(info) + len(fields) + len(table)
    off = start if offset is None else offset
    head = magic + struct.pack("<IHHI", start + len(rows), 0, 0, off)
    return head + info + fields + table + rows


def rows(width, height, bits, fill=0x5A):
    stride = (width * bits + 31) // 32 * 4
    return bytes([fill]) * (stride * height)


def ico(dib, size=32, bits=4):
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(dib), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + dib


GREYS = [i * 0x010101 for i in range(256)]
files = {
    "valid_1bit": bmp(10, 3, 1, rows(10, 3, 1), [0, 0xFFFFFF], used=2),
    "valid_4bit": bmp(5, 2, 4, rows(5, 2, 4), GREYS[:16]),
    "valid_8bit_odd": bmp(7, 3, 8, rows(7, 3, 8), GREYS),
    "valid_8bit_topdown": bmp(3, -2, 8, rows(3, 2, 8), GREYS[:4], used=4),
    "valid_24bit": bmp(3, 2, 24, rows(3, 2, 24)),
    "valid_32bit": bmp(2, 2, 32, rows(2, 2, 32)),
    "valid_bitfields": bmp(2, 1, 32, rows(2, 1, 32), compression=3,
                           masks=(0xFF0000, 0xFF00, 0xFF)),
    "valid_core": bmp(4, 2, 8, rows(4, 2, 8), GREYS, header=12),
    "bad_magic": bmp(2, 2, 32, rows(2, 2, 32), magic=b"MB"),
    "bad_bits_16": bmp(2, 2, 16, rows(2, 2, 16)),
    "bad_bits_7": bmp(2, 2, 7, rows(2, 2, 8)),
    "bad_rle": bmp(2, 2, 8, rows(2, 2, 8), GREYS[:2], compression=1, used=2),
    "bad_header_size": bmp(2, 2, 32, rows(2, 2, 32), header=40)[:14] + struct.pack("<I", 108)
    + bmp(2, 2, 32, rows(2, 2, 32))[18:],
    "bad_offset_inside": bmp(2, 2, 32, rows(2, 2, 32), offset=20),
    "bad_offset_past": bmp(2, 2, 32, rows(2, 2, 32), offset=0x7FFFFFF0),
    "bad_colours_used": bmp(2, 2, 8, rows(2, 2, 8), GREYS[:4], used=100000),
    "absurd_size": bmp(32768, 32768, 32, rows(4, 4, 32)),
    "absurd_negative": bmp(-2147483647, -2147483647, 24, rows(4, 4, 24)),
    "cut_header": bmp(3, 3, 24, rows(3, 3, 24))[:30],
    "cut_rows": bmp(30, 30, 24, rows(30, 30, 24))[:500],
    "icon_4bit": ico(bmp(32, 64, 4, rows(32, 32, 4) + rows(32, 32, 1, 0xF0), GREYS[:16])[14:]),
    "icon_32bit": ico(bmp(32, 64, 32, rows(32, 32, 32) + rows(32, 32, 1, 0))[14:], bits=32),
    "icon_cut": ico(bmp(32, 64, 8, rows(32, 32, 8) + rows(32, 32, 1), GREYS)[14:], bits=8)[:300],
}

os.makedirs(HERE, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(HERE, name + ".bin"), "wb") as f:
        f.write(data)
print(f"{len(files)} files in {HERE}")
