"""Meshes (".Dat"), animation sets (".ani") and effects (".eft") from text sources (see data/README.md),
and octree caches (".oct") from node lists."""

import math
import os
import struct
import zlib

from korveldata.png import png_bytes


STRIDES = {0: 36, 2: 56, 4: 32, 5: 36, 6: 40, 7: 68}
TEXT_SIZES = {"variant": 64, "texture": 64, "bone": 224, "animation": 128}


class Container:
    """The three sections of the engine's container, with its marker counter."""

    def __init__(self):
        self.words = bytearray()
        self.shorts = bytearray()
        self.bytes = bytearray()
        self.marker = 0

    def word(self, value):
        self.words += struct.pack("<i", value) if isinstance(value, int) else struct.pack("<f", value)

    def raw(self, data):
        self.words += data

    def short(self, value):
        self.shorts += struct.pack("<H", value)

    def byte(self, value):
        self.bytes += struct.pack("<B", 1 if value is True else 0 if value is False else value)

    def text(self, size, value):
        data = value.encode("utf-8")[: size - 1]
        self.bytes += data + bytes(size - len(data))

    def mark(self):
        self.word(self.marker)
        self.short(self.marker & 0xFFFF)
        self.byte(self.marker & 0xFF)
        self.marker += 1

    def file_bytes(self):
        shorts = self.shorts + bytes(len(self.shorts) % 4)
        data_bytes = self.bytes + bytes(-len(self.bytes) % 4)
        word_count = len(self.words) // 4
        short_start = word_count
        byte_start = short_start + len(shorts) // 4
        total = byte_start + len(data_bytes) // 4
        return struct.pack("<3I", total, short_start, byte_start) + bytes(self.words) + bytes(shorts) + bytes(data_bytes)


class MeshSourceError(Exception):
    pass


def _floats(values, count, line):
    if len(values) != count:
        raise MeshSourceError(f"line {line}: expected {count} numbers")
    return [float(v) for v in values]


def _vertex(kind, position, normal, uv, links, colour=0xFFFFFFFF):
    """One vertex record of a kind; links are (slot, weight) pairs for kinds 0 and 2."""
    data = struct.pack("<3f3f", *position, *normal)
    if kind == 5:
        return data + struct.pack("<I2f", colour, *uv)
    data += struct.pack("<2f", *uv)
    if kind == 0:
        return data + struct.pack("<i", links[0][0] if links else 0)
    if kind == 2:
        slots = [slot for slot, _ in links] + [0] * (4 - len(links))
        weights = [weight for _, weight in links] + [0.0] * (4 - len(links))
        return data + struct.pack("<4f4H", *weights, *slots)
    if kind == 6:
        return data + struct.pack("<2f", *uv)
    if kind == 7:
        return data + bytes(STRIDES[7] - len(data))
    return data


def _box_faces(lo, hi):
    """Six quads, outward normals, as (corners, normal)."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    return [
        ([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1)),
        ([(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)], (0, 0, 1)),
        ([(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)], (-1, 0, 0)),
        ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
        ([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0)),
        ([(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)], (0, -1, 0)),
    ]


def _quads_geometry(quads):
    vertices, indices = [], []
    uvs = [(0, 1), (0, 0), (1, 0), (1, 1)]
    for corners, normal in quads:
        base = len(vertices)
        vertices += [(corner, normal, uv) for corner, uv in zip(corners, uvs)]
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return vertices, indices


def _sphere_geometry(centre, radius, segments):
    vertices, indices = [], []
    rings = max(2, segments // 2)
    for ring in range(rings + 1):
        phi = math.pi * ring / rings
        for step in range(segments + 1):
            theta = 2 * math.pi * step / segments
            normal = (math.sin(phi) * math.cos(theta), math.cos(phi), math.sin(phi) * math.sin(theta))
            position = tuple(c + radius * n for c, n in zip(centre, normal))
            vertices.append((position, normal, (step / segments, ring / rings)))
    row = segments + 1
    # Clockwise seen from outside: the engine culls counter-clockwise faces (a dome's order, seen
    # from inside, turned round).
    for ring in range(rings):
        for step in range(segments):
            a, b = ring * row + step, (ring + 1) * row + step
            indices += [a, a + 1, b, a + 1, b + 1, b]
    return vertices, indices


def _dome_geometry(centre, radius, segments, degrees, outside=False):
    """A dome seen from inside (a sky): rings from the zenith down to DEGREES from it, normals and
    front faces toward the centre; v runs from 0 at the zenith to 1 at the rim, so a vertical
    gradient texture colours it by height. OUTSIDE turns normals and front faces away from the
    centre: a solid cap, seen from around it."""
    if not 0 < degrees <= 180 or segments < 3:
        raise MeshSourceError("a dome needs 3 or more segments and more than 0, at most 180 degrees")
    vertices, indices = [], []
    rings = max(1, math.ceil(segments * degrees / 360))
    for ring in range(rings + 1):
        phi = math.radians(degrees) * ring / rings
        for step in range(segments + 1):
            theta = 2 * math.pi * step / segments
            outward = (math.sin(phi) * math.cos(theta), math.cos(phi), math.sin(phi) * math.sin(theta))
            position = tuple(c + radius * n for c, n in zip(centre, outward))
            normal = outward if outside else tuple(-n for n in outward)
            vertices.append((position, normal, (step / segments, ring / rings)))
    row = segments + 1
    # Clockwise seen from the side that sees the dome: the engine culls counter-clockwise faces.
    for ring in range(rings):
        for step in range(segments):
            a, b = ring * row + step, (ring + 1) * row + step
            indices += [a, a + 1, b, a + 1, b + 1, b] if outside else [a, b, a + 1, a + 1, b, b + 1]
    return vertices, indices


class Geometry:
    def __init__(self, kind, links):
        if kind not in STRIDES:
            raise MeshSourceError(f"vertex kind {kind} is not one the tool writes (0, 2, 4, 5, 6, 7)")
        self.kind = kind
        self.links = links
        self.vertices = []
        self.indices = []
        self.lod_range = 0

    def add(self, vertices, indices):
        base = len(self.vertices)
        self.vertices += vertices
        self.indices += [base + i for i in indices]

    def write(self, out, strip):
        faces = len(self.indices) - 2 if strip else len(self.indices) // 3
        out.word(self.lod_range)
        out.word(len(self.vertices))
        out.word(faces)
        out.word(self.kind)
        for position, normal, uv in self.vertices:
            out.raw(_vertex(self.kind, position, normal, uv, self.links))
        for index in self.indices:
            out.short(index)


class MeshSource:
    """Parses the text form; see data/README.md for the lines."""

    def __init__(self):
        self.skinned = False
        self.bones = []          # (name, parent, translation)
        self.parts = []          # [variants]; variant: dict
        self.animations = []     # dict(name, loop, length, frames, tracks{bone: (positions, rotations)})
        self.aliases = []        # (name, authored)
        self.extra_words = 0
        self.effect = None       # dict(frames, length, loop, tracks or None, keys[[frame]])
        self.cut_words = 0
        self.scale = 1.0         # source units to the file's units, for the lines after "scale"

    def scaled(self, values):
        return [value * self.scale for value in values]

    def bone_index(self, name, line):
        for index, bone in enumerate(self.bones):
            if bone[0].lower() == name.lower():
                return index
        raise MeshSourceError(f"line {line}: no bone {name}")

    def parse(self, text, base_dir, read_skeleton):
        variant = material = batch = geometry = animation = track = None
        for number, raw in enumerate(text.splitlines(), 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            key, args = words[0], words[1:]
            if key == "skinned":
                self.skinned = True
            elif key == "skeleton":
                read_skeleton(self, os.path.join(base_dir, args[0]))
            elif key == "scale":
                self.scale = _floats(args, 1, number)[0]
                if self.scale <= 0.0:
                    raise MeshSourceError(f"line {number}: a scale must be above 0")
            elif key == "bone":
                translation = self.scaled(_floats(args[2:], 3, number)) if len(args) > 2 else [0.0, 0.0, 0.0]
                self.bones.append((args[0], int(args[1]), translation))
            elif key == "part":
                self.parts.append([])
                variant = None
            elif key == "variant":
                variant = {"name": args[0], "palette": "palette" in args, "strip": "strip" in args,
                           "lod": "lod" in args, "billboard": "billboard" in args, "uvmode": 0,
                           "materials": [], "bounds": None}
                self.parts[-1].append(variant)
            elif key == "material":
                material = {"translucent": "translucent" in args, "additive": "additive" in args,
                            "slots": [[], [], [], []], "geometry": None, "batches": []}
                variant["materials"].append(material)
                geometry = None
                if not variant["palette"]:
                    geometry = Geometry(int(args[0]) if args and args[0].isdigit() else 4, [])
                    material["geometry"] = geometry
            elif key == "texture":
                material["slots"][int(args[0])].append(args[1:])
            elif key == "batch":
                batch = {"palette": [self.bone_index(name, number) for name in args], "buffers": []}
                material["batches"].append(batch)
            elif key == "buffer":
                kind = int(args[0])
                slots = [int(s) for s in args[1:]] or [0]
                k = len(batch["buffers"])
                if kind == 2 and len(slots) != k + 1:
                    raise MeshSourceError(f"line {number}: buffer {k} of a batch holds {k + 1} links")
                weight = 1.0 / len(slots)
                geometry = Geometry(kind, [(slot, weight) for slot in slots])
                influence = k if kind == 2 else k + 1 if kind == 3 else 0
                batch["buffers"].append((influence, geometry))
            elif key == "lodrange":
                geometry.lod_range = int(args[0])
            elif key == "box":
                numbers = self.scaled(_floats(args, 6, number))
                geometry.add(*_quads_geometry(_box_faces(numbers[:3], numbers[3:])))
            elif key == "plane":
                x0, z0, x1, z1, y = self.scaled(_floats(args, 5, number))
                geometry.add(*_quads_geometry([([(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)], (0, 1, 0))]))
            elif key == "wall":
                x0, y0, z0, x1, y1, z1 = self.scaled(_floats(args, 6, number))
                geometry.add(*_quads_geometry([([(x0, y0, z0), (x0, y1, z0), (x1, y1, z1), (x1, y0, z1)], (0, 0, -1))]))
            elif key == "grid":
                x0, z0, x1, z1, y = self.scaled(_floats(args, 6, number)[:5])
                cells = _floats(args, 6, number)[5]
                count = int(cells)
                quads = []
                for row in range(count):
                    for column in range(count):
                        a0 = x0 + (x1 - x0) * column / count
                        a1 = x0 + (x1 - x0) * (column + 1) / count
                        b0 = z0 + (z1 - z0) * row / count
                        b1 = z0 + (z1 - z0) * (row + 1) / count
                        quads.append(([(a0, y, b0), (a0, y, b1), (a1, y, b1), (a1, y, b0)], (0, 1, 0)))
                geometry.add(*_quads_geometry(quads))
            elif key == "sphere":
                cx, cy, cz, radius = self.scaled(_floats(args, 5, number)[:4])
                segments = _floats(args, 5, number)[4]
                geometry.add(*_sphere_geometry((cx, cy, cz), radius, int(segments)))
            elif key in ("dome", "cap"):
                cx, cy, cz, radius = self.scaled(_floats(args, 6, number)[:4])
                segments, degrees = _floats(args, 6, number)[4:]
                geometry.add(*_dome_geometry((cx, cy, cz), radius, int(segments), degrees, key == "cap"))
            elif key == "vertex":
                values = _floats(args, 8, number)
                values[:3] = self.scaled(values[:3])
                geometry.add([(tuple(values[:3]), tuple(values[3:6]), tuple(values[6:8]))], [])
            elif key == "indices":
                geometry.indices += [int(i) for i in args]
            elif key == "animation":
                animation = {"name": args[0], "frames": int(args[1]), "length": float(args[2]),
                             "loop": "loop" in args, "tracks": {}}
                self.animations.append(animation)
            elif key == "track":
                track = ([], [], [])
                animation["tracks"][self.bone_index(args[0], number)] = track
            elif key == "pos":
                track[0].append(self.scaled(_floats(args, 3, number)))
            elif key == "rot":
                track[1].append(_floats(args, 4, number))
            elif key == "pose":
                track[2].append(_floats(args, 7, number))
            elif key == "motion":
                self.aliases.append((args[0], args[1]))
            elif key == "extra":
                self.extra_words += int(args[0])
            elif key == "uvmode":
                variant["uvmode"] = int(args[0])
            elif key == "effect":
                self.effect = {"frames": int(args[0]), "length": float(args[1]), "loop": "loop" in args,
                               "tracks": None, "keys": []}
            elif key == "tracks":
                self.effect["tracks"] = int(args[0])
            elif key == "keys":
                self.effect["keys"].append([])
            elif key == "frame":
                self.effect["keys"][-1].append(_floats(args, EFFECT_FRAME_FLOATS, number))
            elif key == "cut":
                self.cut_words += int(args[0])
            else:
                raise MeshSourceError(f"line {number}: unknown line '{key}'")

    def all_animations(self):
        authored = {a["name"]: a for a in self.animations}
        result = [a for a in self.animations if not self.aliases]
        for name, source in self.aliases:
            if source not in authored:
                raise MeshSourceError(f"motion {name}: no animation {source}")
            result.append(dict(authored[source], name=name))
        return result

    def write_animation(self, out, animation):
        out.text(TEXT_SIZES["animation"], animation["name"])
        out.byte(animation["loop"])
        out.word(float(animation["length"]))
        out.word(animation["frames"])
        for bone in range(len(self.bones)):
            positions, rotations, poses = animation["tracks"].get(bone, ([], [], []))
            for keys in (positions, rotations, poses):
                out.word(len(keys))
                for key in keys:
                    for value in key:
                        out.word(float(value))

    def write_animations(self, out):
        animations = self.all_animations()
        out.word(len(animations))
        for animation in animations:
            self.write_animation(out, animation)
        for _ in range(self.extra_words):
            out.word(0)

    @staticmethod
    def bounds(variant):
        points = []
        for material in variant["materials"]:
            geometries = [material["geometry"]] if material["geometry"] else [g for b in material["batches"] for _, g in b["buffers"]]
            for geometry in geometries:
                points += [v[0] for v in geometry.vertices]
        if not points:
            return [0.0] * 6
        return [min(p[i] for p in points) for i in range(3)] + [max(p[i] for p in points) for i in range(3)]

    def write_material(self, out, variant, material):
        out.byte(0)
        out.byte(material["translucent"])
        out.byte(material["additive"])
        out.byte(0)
        for _ in range(6):
            out.word(0.0)
        for slot in material["slots"]:
            out.byte(len(slot) == 1)
            if len(slot) == 1:
                out.word(len(slot[0]))
                for name in slot[0]:
                    out.text(TEXT_SIZES["texture"], name)
        if not variant["palette"]:
            material["geometry"].write(out, variant["strip"])
            return
        out.word(len(material["batches"]))
        for batch in material["batches"]:
            out.word(len(batch["buffers"]))
            out.word(len(batch["palette"]))
            for bone in batch["palette"]:
                out.word(bone)
            for influence, geometry in batch["buffers"]:
                out.word(influence)
                geometry.write(out, variant["strip"])

    def write_mesh(self, out):
        animations = self.all_animations()
        out.word(2)
        out.byte(self.skinned)
        out.word(len(self.bones))
        out.word(len(animations))
        out.word(len(self.parts))
        out.mark()
        for part in self.parts:
            out.word(len(part))
            for variant in part:
                out.mark()
                out.text(TEXT_SIZES["variant"], variant["name"])
                out.word(0)
                out.byte(variant["palette"])
                out.byte(variant["strip"])
                out.byte(variant["billboard"])
                out.word(variant["uvmode"])
                out.byte(0)
                out.byte(0)
                out.byte(variant["lod"])
                for value in self.bounds(variant):
                    out.word(float(value))
                out.word(len(variant["materials"]))
                for material in variant["materials"]:
                    self.write_material(out, variant, material)
        for name, parent, translation in self.bones:
            data = name.encode("utf-8")[:223]
            out.raw(data + bytes(224 - len(data)))
            matrix = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, -translation[0], -translation[1], -translation[2], 1.0]
            out.raw(struct.pack("<16f", *matrix))
            out.raw(struct.pack("<i", parent) + bytes(12))
        self.write_animations(out)


    def write_effect(self, out):
        effect = self.effect
        if effect is None:
            raise MeshSourceError("an effect source needs an 'effect FRAMES LENGTH' line")
        frames = effect["frames"]
        tracks = len(self.parts) if effect["tracks"] is None else effect["tracks"]
        out.mark()
        out.byte(effect["loop"])
        out.word(frames)
        out.word(float(effect["length"]))
        out.word(tracks)
        if tracks == 0:
            return
        self.write_mesh(out)
        # Missing frames repeat a track's last key; a track without keys rests at the origin.
        keys = []
        for track in range(tracks):
            given = effect["keys"][track] if track < len(effect["keys"]) else []
            padded = given[:frames] + [given[-1] if given else REST_FRAME] * max(0, frames - len(given))
            keys.append(padded)
        for first, count in EFFECT_BLOCKS:
            for track in keys:
                for frame in track:
                    for value in frame[first:first + count]:
                        out.word(float(value))
        if self.cut_words:
            del out.words[-4 * self.cut_words:]


# One key a line: position 3, rotation 4, scale 3, scale orientation 4, opacity 1, offset u v.
EFFECT_FRAME_FLOATS = 17
REST_FRAME = [0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0]
# The file's block order: positions, rotations, scales with their orientation, opacities, offsets.
EFFECT_BLOCKS = [(0, 3), (3, 4), (7, 7), (14, 1), (15, 2)]


PIECE_SOURCE_KIND = ".pieces.txt"
# The tile's four quarters by corner bit (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right;
# rows grow toward -z, so the top is +z), as x0 z0 x1 z1 of a 10 x 10 tile centred on the origin.
PIECE_QUARTERS = [(-5, 0, 0, 5), (0, 0, 5, 5), (-5, -5, 0, 0), (0, -5, 5, 0)]


def is_piece_source(relative):
    return relative.lower().endswith(PIECE_SOURCE_KIND)


def _piece_settings(path):
    settings = {"height": 0.0, "texture": None, "ground": None, "numbering": "padded"}
    with open(path, "r", encoding="utf-8") as text:
        for number, raw in enumerate(text, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] not in settings or len(words) != 2:
                raise SystemExit(f"datatool: {path}: line {number}: height H, texture NAME, ground NAME or numbering padded|zero")
            if words[0] == "numbering" and words[1] not in ("padded", "zero"):
                raise SystemExit(f"datatool: {path}: line {number}: numbering padded or zero")
            settings[words[0]] = float(words[1]) if words[0] == "height" else words[1]
    if settings["texture"] is None:
        raise SystemExit(f"datatool: {path}: a piece set needs a texture")
    return settings


def piece_mesh_sources(path):
    """(file name, mesh source text) of the fifteen pieces of an auto-tile layer: the filled
    quarters of each piece code's corners raised into blocks (height above 0), sunk to a floor
    (below 0) or laid flat, the other quarters ground-coloured when a ground texture is given."""
    from korveldata.maps import CODE_CORNERS
    settings = _piece_settings(path)
    stem = os.path.basename(path)[: -len(PIECE_SOURCE_KIND)]
    height = settings["height"]
    sources = []
    for code in range(1, 16):
        corners = CODE_CORNERS[code]
        filled = [PIECE_QUARTERS[bit] for bit in range(4) if corners & (1 << bit)]
        empty = [PIECE_QUARTERS[bit] for bit in range(4) if not corners & (1 << bit)]
        lines = ["part", f"variant Piece{code:02d}", "material", f"texture 0 {settings['texture']}"]
        for x0, z0, x1, z1 in filled:
            if height > 0:
                lines.append(f"box {x0} 0 {z0} {x1} {height:g} {z1}")
            else:
                lines.append(f"plane {x0} {z0} {x1} {z1} {height:g}")
        if settings["ground"] is not None and empty:
            lines += ["material", f"texture 0 {settings['ground']}"]
            lines += [f"plane {x0} {z0} {x1} {z1} 0" for x0, z0, x1, z1 in empty]
        name = f"{stem}{code - 1}.dat" if settings["numbering"] == "zero" else f"{stem}_{code:02d}.dat"
        sources.append((name, "\n".join(lines) + "\n"))
    return sources


def piece_meshes(path):
    """(file name, mesh bytes) of every piece, and the pictures their textures need."""
    meshes, names = [], set()
    for name, text in piece_mesh_sources(path):
        source = MeshSource()
        source.parse(text, os.path.dirname(path), lambda into, skeleton: _read_skeleton(into, skeleton))
        out = Container()
        source.write_mesh(out)
        meshes.append((name, out.file_bytes()))
        names.update(skin for part in source.parts for variant in part for material in variant["materials"]
                     for slot in material["slots"] for skins in slot for skin in skins)
    return meshes, [(name + ".png", _flat_picture(name)) for name in sorted(names)]


def _flat_picture(name):
    digest = zlib.crc32(name.encode("utf-8"))
    colour = (64 + (digest & 0x7F), 64 + ((digest >> 8) & 0x7F), 64 + ((digest >> 16) & 0x7F))
    return png_bytes(8, 8, [colour] * 64)


def read_mesh_source(path):
    source = MeshSource()
    with open(path, "r", encoding="utf-8") as text:
        content = text.read()
    try:
        source.parse(content, os.path.dirname(path), lambda into, skeleton: _read_skeleton(into, skeleton))
    except (MeshSourceError, ValueError, IndexError, TypeError, AttributeError) as error:
        raise SystemExit(f"datatool: {path}: {error}")
    return source


def _read_skeleton(into, path):
    skeleton = read_mesh_source(path)
    into.bones = skeleton.bones
    into.scale = skeleton.scale


def mesh_file_bytes(path):
    """The installed bytes of a ".dat.txt", ".ani.txt" or ".eft.txt" source."""
    source = read_mesh_source(path)
    out = Container()
    try:
        if path.lower().endswith(".ani.txt"):
            source.write_animations(out)
        elif path.lower().endswith(".eft.txt"):
            source.write_effect(out)
        else:
            source.write_mesh(out)
    except MeshSourceError as error:
        raise SystemExit(f"datatool: {path}: {error}")
    return out.file_bytes()


def mesh_textures(path):
    """(name + ".png", bytes) for every texture a mesh source names: one colour each, from the name."""
    source = read_mesh_source(path)
    names = set()
    for part in source.parts:
        for variant in part:
            for material in variant["materials"]:
                for slot in material["slots"]:
                    for skins in slot:
                        names.update(skins)
    return [(name + ".png", _flat_picture(name)) for name in sorted(names)]


# A texture name is looked up under every image kind, so any of them (or a drawing, or an image
# list) beside the source stands for it.
OWN_PICTURE_KINDS = (".png", ".draw", ".ifl", ".dds", ".tga", ".jpg", ".tex")


def has_own_picture(folder, png_name):
    stem = png_name[: -len(".png")]
    return any(os.path.isfile(os.path.join(folder, stem + kind)) for kind in OWN_PICTURE_KINDS)


MESH_SOURCE_KINDS = (".dat.txt", ".ani.txt", ".eft.txt")


def mesh_source_kind(relative):
    """".dat.txt", ".ani.txt" or ".eft.txt" for a mesh, animation set or effect source, else None."""
    lower = relative.lower()
    return next((kind for kind in MESH_SOURCE_KINDS if lower.endswith(kind)), None)


def is_mesh_source(relative):
    return mesh_source_kind(relative) is not None


def octree_cache_bytes(path):
    """An octree cache from its node list: "node MAX3 MIN3 children C8 neighbours N6 triangles T..."
    lines in node order; for damaged fixtures "cut N" drops the last N bytes and "count N" states
    another node count."""
    nodes, cut, count = [], 0, None
    with open(path, "r", encoding="utf-8") as text:
        for number, raw in enumerate(text, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            try:
                if words[0] == "cut":
                    cut = int(words[1])
                elif words[0] == "count":
                    count = int(words[1])
                elif words[0] == "node" and words[7] == "children" and words[16] == "neighbours" and words[23] == "triangles":
                    box = [float(w) for w in words[1:7]]
                    links = [int(w) for w in words[8:16] + words[17:23]]
                    triangles = [int(w) for w in words[24:]]
                    nodes.append(struct.pack("<6f14ii", *box, *links, len(triangles)) + struct.pack("<%di" % len(triangles), *triangles))
                else:
                    raise ValueError("expected a node or cut line")
            except (ValueError, IndexError, struct.error) as error:
                raise SystemExit(f"datatool: {path}: line {number}: {error}")
    data = struct.pack("<i", len(nodes) if count is None else count) + b"".join(nodes)
    return data[:len(data) - cut] if cut else data
