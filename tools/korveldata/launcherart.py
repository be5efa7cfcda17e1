"""The launcher's bitmaps and icon."""

import os
import struct

from korveldata.packs import write_if_changed


# The launcher's pictures, drawn here so no picture is taken from elsewhere.
LAUNCHER_KEY = (255, 0, 255)
LAUNCHER_SKY = (16, 32, 72)
LAUNCHER_PANEL = (28, 52, 104)
LAUNCHER_TILE = (240, 160, 32)
# A 3x5 pixel font for the button captions.
GLYPHS = {
    "S": ["111", "100", "111", "001", "111"], "T": ["111", "010", "010", "010", "010"],
    "A": ["010", "101", "111", "101", "101"], "R": ["110", "101", "110", "101", "101"],
    "E": ["111", "100", "110", "100", "111"], "X": ["101", "101", "010", "101", "101"],
    "I": ["111", "010", "010", "010", "111"],
}


def bmp_bytes(width, height, pixel):
    """A 24-bit bottom-up BMP of pixel(x, y) -> (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def icon_bytes(size, pixel):
    """An .ico holding one 32-bit picture of size x size."""
    rows = []
    for y in range(size - 1, -1, -1):
        rows.append(b"".join(bytes((b, g, r, 255)) for r, g, b in (pixel(x, y) for x in range(size))))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    image = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0) + b"".join(rows) + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22) + image


def caption_pixel(text, width, height, x, y, scale):
    """Whether (x, y) lies on text drawn centred with the 3x5 font at scale."""
    text_width = (len(text) * 4 - 1) * scale
    left = (width - text_width) // 2
    top = (height - 5 * scale) // 2
    gx, gy = (x - left) // scale, (y - top) // scale
    if x < left or y < top or gy >= 5 or gx >= len(text) * 4 - 1 or gx % 4 == 3:
        return False
    return GLYPHS[text[gx // 4]][gy][gx % 4] == "1"


def button_picture(text, width, height, face, ink):
    def pixel(x, y):
        corner = min(x, width - 1 - x) + min(y, height - 1 - y)
        if corner < 3:
            return LAUNCHER_KEY
        if x in (0, width - 1) or y in (0, height - 1):
            return (255, 255, 255)
        return ink if caption_pixel(text, width, height, x, y, 3) else face
    return pixel


def background_pixel(x, y):
    # The panel behind the notice, where the launcher places it.
    if 254 <= x < 611 and 20 <= y < 372:
        return LAUNCHER_PANEL
    shade = min(40, y // 12)
    return (LAUNCHER_SKY[0], LAUNCHER_SKY[1], LAUNCHER_SKY[2] + shade)


def tile_pixel(x, y):
    light = 40 if y < 6 else 0
    return (min(255, LAUNCHER_TILE[0] + light // 3), min(255, LAUNCHER_TILE[1] + light), LAUNCHER_TILE[2])


def launcher_art(output):
    pictures = {
        144: (583, 13, tile_pixel),
        167: (640, 481, background_pixel),
    }
    states = [((60, 110, 200), (255, 255, 255)), ((30, 60, 130), (255, 255, 255)),
              ((90, 150, 240), (255, 255, 0)), ((90, 90, 90), (160, 160, 160))]
    for index, ident in enumerate((163, 164, 165, 166)):
        pictures[ident] = (84, 27, button_picture("START", 84, 27, *states[index]))
    for index, ident in enumerate((160, 161, 162)):
        pictures[ident] = (84, 27, button_picture("EXIT", 84, 27, *states[index]))
    for index, ident in enumerate((155, 156, 157)):
        face, ink = states[index]
        pictures[ident] = (14, 15, lambda x, y, f=face, i=ink: i if abs(x - y) < 1 or abs(13 - x - y) < 1 else
                           (LAUNCHER_KEY if x in (0, 13) and y in (0, 14) else f))
    for ident, (width, height, pixel) in pictures.items():
        write_if_changed(os.path.join(output, "bitmap%d.bmp" % ident), bmp_bytes(width, height, pixel))
    write_if_changed(os.path.join(output, "launcher.ico"),
                     icon_bytes(32, lambda x, y: LAUNCHER_TILE if 8 <= x < 24 and 8 <= y < 24 else LAUNCHER_SKY))
