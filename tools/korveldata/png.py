"""The one PNG writer of our picture tools: 8 bits a channel, one IDAT chunk, no filtering."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, pixels):
    """A PNG of width x height pixels given row by row, each an (r, g, b) or (r, g, b, a) tuple;
    the first pixel's length decides whether the picture carries alpha."""
    channels = len(pixels[0]) if pixels else 4
    if channels not in (3, 4) or len(pixels) != width * height:
        raise ValueError("a PNG needs width x height RGB or RGBA pixels")
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for pixel in pixels[y * width:(y + 1) * width]:
            rows.extend(pixel)
    colour_type = 6 if channels == 4 else 2
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + _chunk(b"IEND", b"")
