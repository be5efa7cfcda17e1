"""Texture descriptions: readable sources of small images, drawn into 32-bit RGBA PNGs.

  size W H                          the image, every pixel transparent black to start with
  fill X Y W H COLOUR               a filled rectangle
  frame X Y W H BORDER INK [FILL]   a border BORDER pixels wide, the inside filled when FILL is given
  gradient X Y W H TOP BOTTOM       a vertical blend from the top row's colour to the bottom row's
  glow X Y RADIUS INNER OUTER       a disc blending from INNER at (X, Y) to OUTER at its radius
  ring X Y RADIUS WIDTH PEAK EDGE   a circle of RADIUS, PEAK on it, blending to EDGE WIDTH away
  pixels X Y [SCALE]                pixel art from (X, Y): the "row" lines that follow, one character
  key C COLOUR                      a pixel, each SCALE x SCALE; "key" gives a character's colour,
  row TEXT                          and the colour "none" makes it the colour key: left unpainted
  text X Y SCALE COLOUR WORDS...    block capitals, digits and a little punctuation from a 5 x 7
                                    font, each dot SCALE x SCALE, one dot apart, top-left at (X, Y)

Colours are #RRGGBB (opaque) or #AARRGGBB. Later steps paint over earlier ones; lines that
start with '#' are comments.
"""

import math

from korveldata.png import png_bytes


class DrawError(Exception):
    pass


def _colour(text):
    if not text.startswith("#") or len(text) not in (7, 9):
        raise DrawError(f"colour {text!r} is not #RRGGBB or #AARRGGBB")
    try:
        value = int(text[1:], 16)
    except ValueError:
        raise DrawError(f"colour {text!r} is not hexadecimal")
    if len(text) == 7:
        value |= 0xFF000000
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, (value >> 24) & 0xFF)


def _numbers(parts, count, what):
    if len(parts) < count:
        raise DrawError(f"{what} needs {count} numbers")
    try:
        values = [int(p) for p in parts[:count]]
    except ValueError:
        raise DrawError(f"{what}: {' '.join(parts[:count])} are not whole numbers")
    if any(v < 0 for v in values):
        raise DrawError(f"{what}: negative numbers")
    return values


class Canvas:
    MAX_SIDE = 4096

    def __init__(self, width, height):
        if not (0 < width <= self.MAX_SIDE and 0 < height <= self.MAX_SIDE):
            raise DrawError(f"size {width} x {height} is outside 1..{self.MAX_SIDE}")
        self.width, self.height = width, height
        self.pixels = [(0, 0, 0, 0)] * (width * height)

    def put(self, x, y, colour):
        # Drawing past the edge is cut off, never wrapped.
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def rectangle(self, x, y, w, h, colour_at):
        for row in range(y, y + h):
            for column in range(x, x + w):
                self.put(column, row, colour_at(column - x, row - y))

    def png(self):
        return png_bytes(self.width, self.height, self.pixels)


def _blend(top, bottom, step, steps):
    if steps <= 1:
        return top
    return tuple((a * (steps - 1 - step) + b * step + (steps - 1) // 2) // (steps - 1) for a, b in zip(top, bottom))


def _round(canvas, cx, cy, reach, colour_at):
    # Paints every pixel whose centre lies within reach of (cx, cy), coloured by its distance.
    for y in range(max(0, cy - reach - 1), min(canvas.height, cy + reach + 1)):
        for x in range(max(0, cx - reach - 1), min(canvas.width, cx + reach + 1)):
            distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            colour = colour_at(distance)
            if colour is not None:
                canvas.put(x, y, colour)


def _fraction_blend(inner, outer, fraction):
    steps = 256
    return _blend(inner, outer, min(steps - 1, int(fraction * (steps - 1) + 0.5)), steps)


# The 5 x 7 font of the "text" step, one string of five dots per row.
_FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
}


def _draw_text(canvas, x, y, scale, colour, words):
    for index, character in enumerate(words.upper()):
        glyph = _FONT.get(character)
        if glyph is None:
            raise DrawError(f"text has {character!r}, which the font does not draw")
        left = x + index * 6 * scale
        for row, dots in enumerate(glyph):
            for column, dot in enumerate(dots):
                if dot == "1":
                    canvas.rectangle(left + column * scale, y + row * scale, scale, scale, lambda cx, cy: colour)


def draw_texture(text):
    """The PNG bytes of a texture description."""
    canvas = None
    art = None  # [x, y, scale, keys, next row]
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        command, _, rest = line.partition(" ")
        parts = rest.split()
        try:
            if command == "size":
                if canvas is not None:
                    raise DrawError("size is given twice")
                canvas = Canvas(*_numbers(parts, 2, "size"))
                continue
            if canvas is None:
                raise DrawError("the description must start with size")
            if command == "fill":
                x, y, w, h = _numbers(parts, 4, "fill")
                colour = _colour(parts[4]) if len(parts) > 4 else None
                if colour is None:
                    raise DrawError("fill needs a colour")
                canvas.rectangle(x, y, w, h, lambda cx, cy: colour)
            elif command == "frame":
                x, y, w, h, border = _numbers(parts, 5, "frame")
                if len(parts) < 6:
                    raise DrawError("frame needs an ink colour")
                ink = _colour(parts[5])
                inside = _colour(parts[6]) if len(parts) > 6 else None
                for row in range(h):
                    for column in range(w):
                        edge = min(column, row, w - 1 - column, h - 1 - row) < border
                        if edge or inside is not None:
                            canvas.put(x + column, y + row, ink if edge else inside)
            elif command == "gradient":
                x, y, w, h = _numbers(parts, 4, "gradient")
                if len(parts) < 6:
                    raise DrawError("gradient needs two colours")
                top, bottom = _colour(parts[4]), _colour(parts[5])
                canvas.rectangle(x, y, w, h, lambda cx, cy: _blend(top, bottom, cy, h))
            elif command == "glow":
                cx, cy, radius = _numbers(parts, 3, "glow")
                if len(parts) < 5 or radius < 1:
                    raise DrawError("glow needs a radius of 1 or more and two colours")
                inner, outer = _colour(parts[3]), _colour(parts[4])
                _round(canvas, cx, cy, radius,
                       lambda d: _fraction_blend(inner, outer, d / radius) if d <= radius else None)
            elif command == "ring":
                cx, cy, radius, width = _numbers(parts, 4, "ring")
                if len(parts) < 6 or width < 1:
                    raise DrawError("ring needs a width of 1 or more and two colours")
                peak, edge = _colour(parts[4]), _colour(parts[5])
                _round(canvas, cx, cy, radius + width,
                       lambda d: _fraction_blend(peak, edge, abs(d - radius) / width) if abs(d - radius) <= width else None)
            elif command == "text":
                x, y, scale = _numbers(parts, 3, "text")
                if len(parts) < 5 or scale < 1:
                    raise DrawError("text needs a scale of 1 or more, a colour and words")
                _draw_text(canvas, x, y, scale, _colour(parts[3]), rest.split(None, 4)[4])
            elif command == "pixels":
                x, y = _numbers(parts, 2, "pixels")
                scale = _numbers(parts[2:], 1, "pixels scale")[0] if len(parts) > 2 else 1
                if scale < 1:
                    raise DrawError("pixels scale must be 1 or more")
                art = [x, y, scale, {}, 0]
            elif command in ("key", "row"):
                if art is None:
                    raise DrawError(f"{command} comes before any pixels")
                if command == "key":
                    if len(parts) != 2 or len(parts[0]) != 1:
                        raise DrawError("key takes one character and a colour")
                    art[3][parts[0]] = None if parts[1] == "none" else _colour(parts[1])
                else:
                    x, y, scale, keys, row = art
                    for column, character in enumerate(rest.strip()):
                        if character not in keys:
                            raise DrawError(f"row uses {character!r}, which no key names")
                        if keys[character] is None:
                            continue
                        for dy in range(scale):
                            for dx in range(scale):
                                canvas.put(x + column * scale + dx, y + row * scale + dy, keys[character])
                    art[4] += 1
            else:
                raise DrawError(f"unknown step {command!r}")
        except DrawError as error:
            raise DrawError(f"line {number}: {error}")
    if canvas is None:
        raise DrawError("no size given")
    return canvas.png()


def drawn_name(relative):
    return relative[:-len(".draw")] + ".png"
