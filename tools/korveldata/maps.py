"""Map projects (".prj") and maps (".qvm") from their text sources (see data/README.md)."""

import struct

MAP_SOURCE_KINDS = (".prj.txt", ".qvm.txt")

# Filled corners (bit k = corner k: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of
# each auto-tile piece code.
CODE_CORNERS = [0x0, 0x8, 0xC, 0x4, 0x6, 0xA, 0xF, 0x5, 0x9, 0x2, 0x3, 0x1, 0x7, 0xB, 0xD, 0xE]
PIECE_OF_CORNERS = {corners: code for code, corners in enumerate(CODE_CORNERS)}

# The counted blocks of a map file, in file order, as "cut" and "count" name them.
MAP_BLOCKS = ["header", "layers", "grids", "templates", "placements", "spots", "legacya", "legacyb",
              "blocked", "props", "reserved", "house"]

# The blocks that begin with a count "count" may replace.
COUNTED_BLOCKS = ["layers", "templates", "placements", "spots", "legacya", "legacyb", "blocked", "props", "reserved"]


class MapSourceError(Exception):
    pass


def map_source_kind(relative):
    """".prj.txt" or ".qvm.txt" for a project or map source, else None."""
    lower = relative.lower()
    return next((kind for kind in MAP_SOURCE_KINDS if lower.endswith(kind)), None)


def is_map_source(relative):
    return map_source_kind(relative) is not None


def _int(word, what):
    try:
        return int(word)
    except ValueError:
        raise MapSourceError(f"{what} is no whole number: {word!r}")


def _float(word, what):
    try:
        return float(word)
    except ValueError:
        raise MapSourceError(f"{what} is no number: {word!r}")


def _text(value):
    data = value.encode("utf-8")
    if len(data) > 255:
        raise MapSourceError(f"a text longer than 255 bytes: {value[:40]!r}...")
    return struct.pack("<B", len(data)) + data


class Writer:
    def __init__(self):
        self.out = bytearray()

    def i32(self, value):
        self.out += struct.pack("<i", value)

    def u32(self, value):
        self.out += struct.pack("<I", value)

    def f32(self, value):
        self.out += struct.pack("<f", value)

    def flag(self, value):
        self.out += struct.pack("<B", 1 if value else 0)

    def byte(self, value):
        self.out += struct.pack("<B", value)

    def text(self, value):
        self.out += _text(value)


def corner_pieces(rows, width, height):
    """Piece codes of a width x height grid from (height + 1) lines of (width + 1) corner points,
    'x' filled and '.' empty."""
    if len(rows) != height + 1 or any(len(row) != width + 1 for row in rows):
        raise MapSourceError(f"corners need {height + 1} lines of {width + 1} points")
    if any(point not in "x." for row in rows for point in row):
        raise MapSourceError("corner points are 'x' or '.'")
    grid = []
    for row in range(height):
        line = []
        for col in range(width):
            corners = 0
            for bit, (dc, dr) in enumerate(((0, 0), (1, 0), (0, 1), (1, 1))):
                if rows[row + dr][col + dc] == "x":
                    corners |= 1 << bit
            line.append(PIECE_OF_CORNERS[corners])
        grid.append(line)
    return grid


class Layer:
    def __init__(self, words):
        if len(words) < 2:
            raise MapSourceError("layer NAME autotile|plain [water] [hidden] [link N] [height H]")
        self.name = words[0]
        if words[1] not in ("autotile", "plain"):
            raise MapSourceError(f"a layer is autotile or plain, not {words[1]!r}")
        self.auto_tile = words[1] == "autotile"
        self.water = False
        self.visible = True
        self.link = 0
        self.height = 0.0
        self.models = []
        self.grid = None
        self.grid_size = None
        rest = words[2:]
        while rest:
            word = rest.pop(0)
            if word == "water":
                self.water = True
            elif word == "hidden":
                self.visible = False
            elif word in ("link", "height") and rest:
                value = rest.pop(0)
                if word == "link":
                    self.link = _int(value, "a linked layer")
                else:
                    self.height = _float(value, "a layer height")
            else:
                raise MapSourceError(f"unknown layer word {word!r}")


class Event:
    def __init__(self):
        self.condition = False
        self.flag_name = ""
        self.slots = [0, 0, 0, 0]
        self.thresholds = [0, 0, 0, 0]
        self.npc = -1
        self.npc_scale = 1.0
        self.action = 0
        self.action_values = [0.0, 0.0]
        self.pairs = []
        self.walk_on = False
        self.trigger = 0
        self.commands = []

    def line(self, keyword, words, rest):
        if keyword == "condition" and len(words) == 9:
            self.condition = True
            self.flag_name = words[0]
            self.slots = [_int(word, "a slot switch") for word in words[1:5]]
            self.thresholds = [_int(word, "a threshold") for word in words[5:9]]
        elif keyword == "npc" and len(words) == 2:
            self.npc = _int(words[0], "an NPC index")
            self.npc_scale = _float(words[1], "an NPC scale")
        elif keyword == "action" and len(words) == 3:
            self.action = _int(words[0], "an NPC action")
            self.action_values = [_float(word, "an action value") for word in words[1:3]]
        elif keyword == "pair" and words:
            self.pairs.append((_int(words[0], "a pair's value"), rest.split(None, 1)[1] if len(words) > 1 else ""))
        elif keyword == "walkon" and not words:
            self.walk_on = True
        elif keyword == "trigger" and len(words) == 1:
            self.trigger = _int(words[0], "a trigger kind")
        elif keyword == "command" and words:
            self.commands.append(rest)
        else:
            return False
        return True

    def write(self, out):
        out.flag(self.condition)
        out.text(self.flag_name)
        for slot in self.slots:
            out.flag(slot)
        for threshold in self.thresholds:
            out.i32(threshold)
        out.i32(self.npc)
        out.f32(self.npc_scale)
        out.i32(self.action)
        for value in self.action_values:
            out.f32(value)
        out.i32(len(self.pairs))
        for value, text in self.pairs:
            out.u32(value & 0xFFFFFFFF)
            out.text(text)
        out.flag(self.walk_on)
        out.i32(self.trigger)
        out.i32(len(self.commands))
        for command in self.commands:
            out.text(command)


class MapSource:
    def __init__(self):
        self.name = None
        self.width = 0
        self.height = 0
        self.version = 108
        self.house_byte = 0
        self.start = (0, 0)
        self.layers = []
        self.templates = []
        self.placements = []
        self.spots = []
        self.legacy_a = []
        self.legacy_b = []
        self.cells = {"blocked": [], "props": [], "reserved": []}
        self.house_block = None
        self.cut = None
        self.counts = {}

    def parse(self, content):
        lines = content.splitlines()
        number = 0
        while number < len(lines):
            raw = lines[number]
            number += 1
            line = raw.split("#", 1)[0].strip() if not raw.strip().startswith("command") else raw.strip()
            if not line:
                continue
            keyword, _, rest = line.partition(" ")
            rest = rest.strip()
            words = rest.split()
            try:
                number = self.line(keyword, words, rest, lines, number)
            except MapSourceError as error:
                raise MapSourceError(f"line {number}: {error}")
        if self.name is None:
            raise MapSourceError("no map line")

    def _rows(self, lines, number, count):
        rows = []
        while len(rows) < count:
            if number >= len(lines):
                raise MapSourceError(f"the file ends before row {len(rows)} of {count}")
            text = lines[number].split("#", 1)[0].strip()
            number += 1
            if text:
                rows.append(text)
        return rows, number

    def line(self, keyword, words, rest, lines, number):
        last_spot = self.spots[-1] if self.spots else None
        if keyword == "map" and len(words) == 3:
            self.name = words[0]
            self.width = _int(words[1], "a width")
            self.height = _int(words[2], "a height")
        elif keyword == "version" and len(words) == 1:
            self.version = _int(words[0], "a version")
        elif keyword == "house" and len(words) == 1:
            self.house_byte = _int(words[0], "the house byte") & 0xFF
        elif keyword == "start" and len(words) == 2:
            self.start = (_int(words[0], "a column"), _int(words[1], "a row"))
        elif keyword == "layer":
            self.layers.append(Layer(words))
        elif keyword == "models" and self.layers:
            self.layers[-1].models += words
        elif keyword == "pieces" and len(words) == 1 and self.layers:
            # Fifteen names from a pattern holding one %d (or %02d) for 1..15.
            self.layers[-1].models += [words[0] % piece for piece in range(1, 16)]
        elif keyword == "grid" and self.layers and len(words) in (0, 2):
            layer = self.layers[-1]
            width, height = (self.width, self.height) if not words else (_int(words[0], "a grid width"), _int(words[1], "a grid height"))
            rows, number = self._rows(lines, number, height)
            grid = [[_int(word, "a tile value") for word in row.split()] for row in rows]
            if any(len(row) != width for row in grid):
                raise MapSourceError(f"every grid row needs {width} values")
            layer.grid, layer.grid_size = grid, (width, height)
        elif keyword == "corners" and self.layers and not words:
            rows, number = self._rows(lines, number, self.height + 1)
            self.layers[-1].grid = corner_pieces(rows, self.width, self.height)
            self.layers[-1].grid_size = (self.width, self.height)
        elif keyword == "template" and len(words) in (2, 4):
            flags = [_int(word, "a template flag") for word in words[2:]] or [0, 0]
            self.templates.append((words[0], words[1], flags))
        elif keyword == "place" and len(words) == 7:
            names = [template[0] for template in self.templates]
            index = names.index(words[0]) if words[0] in names else _int(words[0], "a template")
            self.placements.append((index, _int(words[1], "a column"), _int(words[2], "a row"),
                                    [_float(word, "a scale or facing") for word in words[3:7]]))
        elif keyword == "spot" and len(words) == 3:
            self.spots.append((words[0], _int(words[1], "a column"), _int(words[2], "a row"), []))
        elif keyword == "event" and not words and last_spot is not None:
            last_spot[3].append(Event())
        elif last_spot is not None and last_spot[3] and last_spot[3][-1].line(keyword, words, rest):
            pass
        elif keyword == "legacya" and len(words) == 10:
            self.legacy_a.append((words[0], words[1], [_int(word, "a number") for word in words[2:]]))
        elif keyword == "legacyb":
            if len(words) % 4 != 0:
                raise MapSourceError("legacyb takes groups of three numbers and a name")
            self.legacy_b.append([([_int(word, "a number") for word in words[i:i + 3]], words[i + 3])
                                  for i in range(0, len(words), 4)])
        elif keyword in self.cells and len(words) % 2 == 0 and words:
            values = [_int(word, "a cell") for word in words]
            self.cells[keyword] += list(zip(values[0::2], values[1::2]))
        elif keyword == "houseblock" and 2 <= len(words) <= 4:
            self.house_block = (_int(words[0], "the house flag"), _int(words[1], "a house index"),
                                words[2] if len(words) > 2 else "", words[3] if len(words) > 3 else "")
        elif keyword == "cut" and len(words) == 1 and words[0] in MAP_BLOCKS:
            self.cut = words[0]
        elif keyword == "count" and len(words) == 2 and words[0] in COUNTED_BLOCKS:
            self.counts[words[0]] = _int(words[1], "a count")
        else:
            raise MapSourceError(f"not understood: {keyword} {rest}".rstrip())
        return number

    def count(self, out, block, count):
        out.i32(self.counts.get(block, count))

    def write(self):
        out = Writer()
        blocks = [
            ("header", self.write_header),
            ("layers", self.write_layers),
            ("grids", self.write_grids),
            ("templates", self.write_templates),
            ("placements", self.write_placements),
            ("spots", self.write_spots),
            ("legacya", self.write_legacy_a),
            ("legacyb", self.write_legacy_b),
            ("blocked", lambda o: self.write_cells(o, "blocked")),
            ("props", lambda o: self.write_cells(o, "props")),
            ("reserved", lambda o: self.write_cells(o, "reserved")),
            ("house", self.write_house),
        ]
        for block, write in blocks:
            write(out)
            if block == self.cut:
                break
        return bytes(out.out)

    def write_header(self, out):
        out.text(self.name)
        out.i32(self.width)
        out.i32(self.height)
        out.u32(self.version)
        out.byte(self.house_byte)
        out.i32(self.start[0])
        out.i32(self.start[1])

    def write_layers(self, out):
        self.count(out, "layers", len(self.layers))
        for layer in self.layers:
            out.text(layer.name)
            out.flag(layer.auto_tile)
            out.flag(layer.water)
            out.i32(layer.link)
            out.f32(layer.height)
            out.flag(layer.visible)
            out.i32(len(layer.models))
            for model in layer.models:
                out.text(model)

    def write_grids(self, out):
        for layer in self.layers:
            width, height = layer.grid_size or (self.width, self.height)
            grid = layer.grid or [[0] * width for _ in range(height)]
            out.i32(width)
            out.i32(height)
            for row in grid:
                for value in row:
                    out.i32(value)

    def write_templates(self, out):
        self.count(out, "templates", len(self.templates))
        for name, object_id, flags in self.templates:
            out.text(name)
            out.text(object_id)
            out.flag(flags[0])
            out.flag(flags[1])

    def write_placements(self, out):
        self.count(out, "placements", len(self.placements))
        for index, col, row, values in self.placements:
            out.i32(index)
            out.i32(col)
            out.i32(row)
            for value in values:
                out.f32(value)

    def write_spots(self, out):
        self.count(out, "spots", len(self.spots))
        for name, col, row, events in self.spots:
            out.text(name)
            out.i32(col)
            out.i32(row)
            out.i32(len(events))
            for event in events:
                event.write(out)

    def write_legacy_a(self, out):
        if self.version >= 105:
            return
        self.count(out, "legacya", len(self.legacy_a))
        for first, second, numbers in self.legacy_a:
            out.text(first)
            if self.version <= 102:
                out.text(second)
            for value in numbers:
                out.i32(value)

    def write_legacy_b(self, out):
        if self.version > 105:
            return
        self.count(out, "legacyb", len(self.legacy_b))
        for items in self.legacy_b:
            out.i32(len(items))
            for numbers, name in items:
                for value in numbers:
                    out.i32(value)
                out.text(name)

    def write_cells(self, out, block):
        if (block == "props" and self.version < 107) or (block == "reserved" and self.version < 108):
            return
        self.count(out, block, len(self.cells[block]))
        for col, row in self.cells[block]:
            out.i32(col)
            out.i32(row)

    def write_house(self, out):
        if self.version < 103:
            return
        flag, index, first, second = self.house_block or (self.house_byte, 0, "", "")
        out.flag(flag)
        out.i32(index)
        out.text(first)
        out.text(second)


def project_bytes(content):
    """A project: "map PATH" lines in order; "count N" writes N as the map count (damaged fixtures)."""
    paths, count = [], None
    for number, raw in enumerate(content.splitlines(), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "map" and len(words) == 2:
            paths.append(words[1])
        elif words[0] == "count" and len(words) == 2:
            count = _int(words[1], "a count")
        else:
            raise MapSourceError(f"line {number}: not understood: {raw.strip()}")
    out = Writer()
    out.i32(len(paths) if count is None else count)
    for path in paths:
        out.text(path)
    return bytes(out.out)


def map_file_bytes(path):
    """The installed bytes of a ".prj.txt" or ".qvm.txt" source."""
    with open(path, "r", encoding="utf-8") as text:
        content = text.read()
    try:
        if path.lower().endswith(".prj.txt"):
            return project_bytes(content)
        source = MapSource()
        source.parse(content)
        return source.write()
    except MapSourceError as error:
        raise SystemExit(f"datatool: {path}: {error}")
