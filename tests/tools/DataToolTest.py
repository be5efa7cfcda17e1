"""The data tool's install tree follows its source tree, also when sources go away; its round
texture steps paint by distance from their centre."""

import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
DATATOOL = os.path.join(TOOLS, "datatool")
sys.path.insert(0, TOOLS)

from korveldata import campaths, images, meshes, motions, png, sounds


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def installed(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return found


class DataToolBuild(unittest.TestCase):
    def build(self, source, install):
        subprocess.run([sys.executable, DATATOOL, "build", source, install], check=True)

    def assert_build_stops_at(self, error, source, install):
        """The build fails naming the error, or passes when the error is None."""
        run = subprocess.run([sys.executable, DATATOOL, "build", source, install], capture_output=True, text=True)
        if error is None:
            self.assertEqual(0, run.returncode, run.stderr)
        else:
            self.assertNotEqual(0, run.returncode)
            self.assertIn(error, run.stderr)

    def test_removes_outputs_whose_sources_went_and_keeps_files_it_did_not_install(self):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "source")
            install = os.path.join(top, "install")
            write(os.path.join(source, "Res", "Pack", "a.txt"), "a")
            write(os.path.join(source, "Res", "Loose", "b.txt"), "b")
            write(os.path.join(source, "Save", "Option.ini"), "[Option]\n")
            write(os.path.join(source, "Manifest.txt"), "loose Res/Loose\n")
            write(os.path.join(install, "QV_Client.exe"), "program")
            self.build(source, install)
            self.assertEqual({"QV_Client.exe", "Res/Pack.res", "Res/Loose/b.txt", "Save/Option.ini", ".datatool-outputs"},
                             installed(install))

            os.remove(os.path.join(source, "Res", "Pack", "a.txt"))
            os.rename(os.path.join(source, "Res", "Loose", "b.txt"), os.path.join(source, "Res", "Loose", "c.txt"))
            self.build(source, install)
            self.assertEqual({"QV_Client.exe", "Res/Loose/c.txt", "Save/Option.ini", ".datatool-outputs"}, installed(install))

    def test_install_copies_a_built_tree_and_removes_only_what_the_last_copy_put_there(self):
        with tempfile.TemporaryDirectory() as top:
            source, tree, install = (os.path.join(top, name) for name in ("source", "tree", "install"))
            write(os.path.join(source, "Res", "Pack", "a.txt"), "a")
            write(os.path.join(source, "Res", "Loose", "b.txt"), "b")
            write(os.path.join(source, "Manifest.txt"), "loose Res/Loose\n")
            write(os.path.join(install, "QV_Client.exe"), "program")
            self.build(source, tree)
            subprocess.run([sys.executable, DATATOOL, "install", tree, install], check=True)
            self.assertEqual(installed(tree) | {"QV_Client.exe"}, installed(install))

            os.remove(os.path.join(source, "Res", "Pack", "a.txt"))
            os.rename(os.path.join(source, "Res", "Loose", "b.txt"), os.path.join(source, "Res", "Loose", "c.txt"))
            write(os.path.join(source, "Res", "Loose", "c.txt"), "changed")
            self.build(source, tree)
            subprocess.run([sys.executable, DATATOOL, "install", tree, install], check=True)
            self.assertEqual({"QV_Client.exe", "Res/Loose/c.txt", ".datatool-outputs"}, installed(install))
            with open(os.path.join(install, "Res", "Loose", "c.txt")) as copied:
                self.assertEqual("changed", copied.read())

    def test_install_refuses_a_tree_whose_list_names_a_file_outside_it(self):
        with tempfile.TemporaryDirectory() as top:
            tree, install = os.path.join(top, "tree"), os.path.join(top, "install")
            write(os.path.join(top, "secret.txt"), "not the tree's")
            write(os.path.join(tree, ".datatool-outputs"), "../secret.txt\n")
            run = subprocess.run([sys.executable, DATATOOL, "install", tree, install], capture_output=True, text=True)
            self.assertNotEqual(0, run.returncode)
            self.assertIn("outside the tree", run.stderr)
            self.assertFalse(os.path.exists(install))

    def test_writes_effects_and_draws_only_the_textures_nothing_beside_them_stands_for(self):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "source")
            install = os.path.join(top, "install")
            write(os.path.join(source, "Manifest.txt"), "loose Res/Fx\n")
            write(os.path.join(source, "Res", "Fx", "Glow.eft.txt"),
                  "effect 1 0.5\npart\nvariant Glow billboard\nmaterial 4 translucent additive\n"
                  "texture 0 Glow\nplane -1 -1 1 1 0\npart\nvariant Skin\nmaterial\ntexture 0 Skin\nplane -1 -1 1 1 1\n")
            write(os.path.join(source, "Res", "Fx", "Glow.ifl"), "Glow01.png 3\n")
            write(os.path.join(source, "Res", "Fx", "Glow01.draw"), "size 1 1\nfill 0 0 1 1 #FFFFFF\n")
            self.build(source, install)
            self.assertEqual({"Res/Fx/Glow.eft", "Res/Fx/Glow.ifl", "Res/Fx/Glow01.png", "Res/Fx/Skin.png", ".datatool-outputs"},
                             installed(install))
            with open(os.path.join(install, "Res", "Fx", "Glow.eft"), "rb") as effect:
                data = effect.read()
            words = [int.from_bytes(data[i:i + 4], "little", signed=True) for i in range(0, len(data), 4)]
            # Header, then the marker, frame count, length (0.5 as a float) and the track count 2.
            self.assertEqual([0, 1, 0x3F000000, 2], words[3:7])
            # The word section ends with the opacity blocks, then the offset blocks, of the two tracks;
            # a track without keys rests: opacity 1, offset 0.
            word_section = words[3:3 + words[1]]
            self.assertEqual([0x3F800000, 0x3F800000, 0, 0, 0, 0], word_section[-6:])

    def test_packs_a_texture_two_meshes_of_a_folder_share_once(self):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "source")
            install = os.path.join(top, "install")
            write(os.path.join(source, "Manifest.txt"), "")
            for name in ("Closed", "Open"):
                write(os.path.join(source, "Res", "Obj", name + ".dat.txt"),
                      "part\nvariant Base\nmaterial\ntexture 0 Red\nbox -1 0 -1 1 1 1\n")
            self.build(source, install)
            with zipfile.ZipFile(os.path.join(install, "Res", "Obj.res")) as pack:
                self.assertEqual(["Closed.dat", "Open.dat", "Red.png"], sorted(pack.namelist()))

    def test_layouts_may_name_the_item_icons_and_items_only_icons_a_sheet_holds(self):
        cases = [
            ("a layout names the last cell", "Sheet_24", "Sheet_03", None),
            ("a layout names a cell past the sheet", "Sheet_25", "Sheet_03",
             "Res/Script/Gui/Gui_Row.xml:3: unknown image 'Sheet_25'"),
            ("an item names another sheet", "Sheet_00", "Other_00",
             "Res/Script/Item/Item_Tools.xml:3: unknown icon 'Other_00'"),
        ]
        for why, layout_image, item_icon, error in cases:
            with self.subTest(why), tempfile.TemporaryDirectory() as top:
                source = os.path.join(top, "source")
                write(os.path.join(source, "Manifest.txt"), "")
                write(os.path.join(source, "Res", "Script", "Item", "Info_Item_Icon.xml"),
                      '<IconList>\n<Icon Name="Sheet" Path="Res/Gui/Icon"/>\n</IconList>\n')
                write(os.path.join(source, "Res", "Script", "Item", "Item_Tools.xml"),
                      '<ItemList>\n\n<Item Index="1" Icon="%s"/>\n</ItemList>\n' % item_icon)
                write(os.path.join(source, "Res", "Script", "Gui", "Gui_Common.xml"), "<Dialog/>\n")
                write(os.path.join(source, "Res", "Script", "Gui", "Gui_Row.xml"),
                      '<Dialog>\n<Control Name="stIcon" Type="Static">\n<State Image="%s"/>\n</Control>\n</Dialog>\n'
                      % layout_image)
                self.assert_build_stops_at(error, source, os.path.join(top, "install"))

    def test_stops_at_a_gauge_whose_states_name_no_image(self):
        # Without an image a gauge's bar is the plain built-in box, whatever its value.
        error = "Res/Script/Gui/Gui_Bars.xml:2: a gauge without an image in any state"
        cases = [
            ("an image in the first state", '<State Image="Bar"/>', None),
            ("an image in a later stage", '<State Stage="0" Image="NULL"/>\n<State Stage="1" Image="Bar"/>', None),
            ("no state", "", error),
            ("only an empty image", '<State Image="NULL" Color="255,255,255,255"/>', error),
        ]
        for why, states, expected in cases:
            for last in (False, True):
                with self.subTest(why, last=last), tempfile.TemporaryDirectory() as top:
                    source = os.path.join(top, "source")
                    write(os.path.join(source, "Manifest.txt"), "")
                    write(os.path.join(source, "Res", "Script", "Gui", "Gui_Common.xml"),
                          '<Dialog>\n<Image Name="Bar" Texture="1" u="0" v="0" w="8" h="8"/>\n</Dialog>\n')
                    label = '<Control Name="stLabel" Type="Static"/>\n'
                    write(os.path.join(source, "Res", "Script", "Gui", "Gui_Bars.xml"),
                          '<Dialog>\n<Control Name="gBar" Type="Gauge">\n%s\n</Control>\n%s</Dialog>\n'
                          % (states, "" if last else label))
                    self.assert_build_stops_at(expected, source, os.path.join(top, "install"))

    def test_stops_at_a_texture_name_that_begins_another(self):
        # The client's texture cache hands a request the first cached texture whose name begins with it.
        cases = [
            ("different names", "Res/GuiRes/RoomGame", "Res/GuiRes/RoomChat", None),
            ("one name twice", "Res/GuiRes/Room", "Res/GuiRes/Room", None),
            ("a name beginning another", "Res/GuiRes/Room", "Res/GuiRes/RoomChat",
             "Res/Script/Gui/Gui_A.xml:2: the texture name 'Res/GuiRes/Room' begins 'Res/GuiRes/RoomChat'"),
            ("in another case", "res/guires/room", "Res/GuiRes/RoomChat",
             "Res/Script/Gui/Gui_A.xml:2: the texture name 'res/guires/room' begins 'Res/GuiRes/RoomChat'"),
            ("an icon sheet", "Res/Gui/Icon/Icon", "Res/GuiRes/Other",
             "Res/Script/Gui/Gui_A.xml:2: the texture name 'Res/Gui/Icon/Icon' begins 'Res/Gui/Icon/Icon_Char'"),
        ]
        for why, first, second, expected in cases:
            with self.subTest(why), tempfile.TemporaryDirectory() as top:
                source = os.path.join(top, "source")
                write(os.path.join(source, "Manifest.txt"), "")
                write(os.path.join(source, "Res", "Script", "Item", "Info_Item_Icon.xml"),
                      '<IconList>\n<Icon Name="Icon_Char" Path="Res/Gui/Icon"/>\n</IconList>\n')
                for name, path in (("Gui_A.xml", first), ("Gui_B.xml", second)):
                    write(os.path.join(source, "Res", "Script", "Gui", name),
                          '<Dialog>\n<Texture Index="2" Path="%s"/>\n</Dialog>\n' % path)
                self.assert_build_stops_at(expected, source, os.path.join(top, "install"))


def pixels(data):
    """The RGBA rows of a PNG the tool wrote (one IDAT chunk, filter 0 on every row)."""
    width, height = struct.unpack(">II", data[16:24])
    length = struct.unpack(">I", data[33:37])[0]
    raw = zlib.decompress(data[41:41 + length])
    stride = width * 4 + 1
    return [[tuple(raw[y * stride + 1 + x * 4:y * stride + 5 + x * 4]) for x in range(width)] for y in range(height)]


class DataToolPng(unittest.TestCase):
    """The one PNG writer of the data tool and the picture tools: chunks a reader accepts (each CRC
    checked), the colour type following the pixels' channels, rows decoding to the pixels given."""

    def chunks(self, data):
        self.assertEqual(b"\x89PNG\r\n\x1a\n", data[:8])
        found, offset = [], 8
        while offset < len(data):
            length, kind = struct.unpack(">I4s", data[offset:offset + 8])
            body = data[offset + 4:offset + 8 + length]
            self.assertEqual(zlib.crc32(body) & 0xFFFFFFFF, struct.unpack(">I", data[offset + 8 + length:offset + 12 + length])[0],
                             kind)
            found.append((kind, body[4:]))
            offset += 12 + length
        return found

    def test_writes_rgb_and_rgba_pictures_that_read_back_as_given(self):
        cases = [("opaque", [(255, 0, 0), (0, 255, 0), (0, 0, 255), (1, 2, 3), (4, 5, 6), (7, 8, 9)], 2),
                 ("with alpha", [(255, 0, 0, 0), (0, 255, 0, 128), (0, 0, 255, 255), (1, 2, 3, 4), (5, 6, 7, 8),
                                 (9, 10, 11, 12)], 6)]
        for why, given, colour_type in cases:
            with self.subTest(why):
                chunks = self.chunks(png.png_bytes(3, 2, given))
                self.assertEqual([b"IHDR", b"IDAT", b"IEND"], [kind for kind, _ in chunks])
                self.assertEqual((3, 2, 8, colour_type, 0, 0, 0), struct.unpack(">IIBBBBB", chunks[0][1]))
                raw = zlib.decompress(chunks[1][1])
                channels = len(given[0])
                rows = [raw[y * (3 * channels + 1):(y + 1) * (3 * channels + 1)] for y in range(2)]
                self.assertEqual([0, 0], [row[0] for row in rows], "no row filter")
                self.assertEqual(given, [tuple(row[1 + x * channels:1 + (x + 1) * channels]) for row in rows for x in range(3)])

    def test_refuses_pixels_that_do_not_fill_the_picture(self):
        for why, pixels_given in (("one short", [(0, 0, 0)] * 5), ("two channels", [(0, 0)] * 6)):
            with self.subTest(why), self.assertRaises(ValueError):
                png.png_bytes(3, 2, pixels_given)


class DataToolDraw(unittest.TestCase):
    def test_glow_and_ring_blend_by_distance_and_leave_the_rest_alone(self):
        glow = pixels(images.draw_texture("size 32 32\nglow 16 16 16 #FFFFFFFF #00FFFFFF\n"))
        self.assertEqual((255, 255, 255, 255), glow[16][16][:3] + (255,))
        self.assertGreater(glow[16][16][3], 240, "opaque at the centre")
        self.assertLess(glow[16][1][3], 30, "nearly clear at the radius")
        self.assertEqual((0, 0, 0, 0), glow[0][0], "outside the radius stays untouched")

        ring = pixels(images.draw_texture("size 32 32\nring 16 16 10 3 #FF0000 #000000\n"))
        self.assertGreater(ring[16][26][0], 200, "bright on the circle")
        self.assertEqual((0, 0, 0, 0), ring[16][16], "the middle stays untouched")
        self.assertEqual((0, 0, 0, 0), ring[16][31], "beyond the width stays untouched")

    def test_round_steps_refuse_missing_colours_and_empty_sizes(self):
        for text in ("size 8 8\nglow 4 4 0 #FFFFFF #000000\n", "size 8 8\nglow 4 4 3 #FFFFFF\n",
                     "size 8 8\nring 4 4 3 0 #FFFFFF #000000\n", "size 8 8\nring 4 4 3 1 #FFFFFF\n"):
            with self.assertRaises(images.DrawError, msg=text):
                images.draw_texture(text)


class DataToolTone(unittest.TestCase):
    def test_writes_a_pcm_wave_of_the_steps_and_refuses_unknown_ones(self):
        wave = sounds.tone_wave("rate 8000\ntone 440 100 1.0\nsilence 50\n")
        riff, size, kind, fmt, _, audio, channels, rate, _, _, bits, data, length = struct.unpack("<4sI4s4sIHHIIHH4sI", wave[:44])
        self.assertEqual((b"RIFF", b"WAVE", b"fmt ", b"data"), (riff, kind, fmt, data))
        self.assertEqual((1, 1, 8000, 16), (audio, channels, rate, bits))
        self.assertEqual((800 + 400) * 2, length)
        self.assertEqual(len(wave) - 8, size)
        samples = struct.unpack("<1200h", wave[44:])
        self.assertEqual(0, samples[0], "a tone fades in")
        self.assertGreater(max(samples[:800]), 30000)
        self.assertEqual({0}, set(samples[800:]))
        for text in ("", "tone 440\n", "beep 1 2\n", "tone 440 10\nrate 8000\n", "rate 100\n"):
            with self.assertRaises(sounds.ToneError, msg=text):
                sounds.tone_wave(text)


    def test_shapes_glides_chords_and_noise_are_told_apart(self):

        def samples(text):
            wave = sounds.tone_wave("rate 8000\n" + text)
            return struct.unpack(f"<{(len(wave) - 44) // 2}h", wave[44:])

        square = samples("tone 100 100 1.0 square\n")
        self.assertEqual({32767, -32767}, set(square[40:760:5]), "a square wave holds its extremes")
        triangle = samples("tone 100 100 1.0 triangle\n")
        self.assertLess(abs(triangle[60]), 1000, "a triangle passes zero halfway up")
        bell = samples("tone 440 500 1.0 bell\n")
        self.assertGreater(max(bell[:400]), 4 * max(bell[3000:3400]), "a bell dies away")
        sweep = samples("sweep 200 1000 500 1.0\n")
        crossings = [sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b) for part in (sweep[:1000], sweep[3000:4000])]
        self.assertLess(crossings[0] * 3, crossings[1], "a sweep rises")
        chord = samples("tone 440+660 100 1.0\n")
        self.assertLessEqual(max(abs(value) for value in chord), 32767, "a chord shares the volume")
        self.assertEqual(samples("noise 50 0.5\n"), samples("noise 50 0.5\n"), "noise is the same every time")
        for text in ("tone 440 10 2\n", "tone 440 10 0.5 organ\n", "sweep 440 10 0.5\n", "tone 5 10\n", "sweep 1+2 3 10\n"):
            with self.assertRaises(sounds.ToneError, msg=text):
                sounds.tone_wave(text)

    def test_music_plays_its_voices_together_and_encodes_as_ogg_vorbis_the_same_every_time(self):
        text = "rate 8000\ntempo 120\nvoice lead 0.4 triangle\nvoice bass 0.4\nnotes lead C5:1/2 -:1/2 E5+G5:1\nnotes bass C3:4\n"
        wave = sounds.music_wave(text)
        self.assertEqual(2 * 8000 * 2, len(wave) - 44, "four beats at 120 a minute: the longest voice")
        samples = struct.unpack(f"<{(len(wave) - 44) // 2}h", wave[44:])
        self.assertGreater(max(samples[2000:4000]), 1000, "the bass goes on under the lead's rest")
        encoded = sounds.music_ogg(text)
        self.assertEqual(b"OggS", encoded[:4])
        self.assertEqual(encoded, sounds.music_ogg(text))
        for broken in ("voice a 0.4\nnotes a C4:1\n", "tempo 120\nnotes a C4:1\n", "tempo 120\nvoice a 0.4\nnotes a H4:1\n",
                       "tempo 120\nvoice a 0.4\n"):
            with self.assertRaises(sounds.ToneError, msg=broken):
                sounds.music_wave(broken)


def faces_with_area(geometry):
    """Each triangle that draws: its first index, first vertex (position, normal) and the cross
    product of its edges, which (left-handed) points toward a viewer who sees it turn clockwise."""
    for first in range(0, len(geometry.indices), 3):
        (p0, n0, _), (p1, _, _), (p2, _, _) = (geometry.vertices[i] for i in geometry.indices[first:first + 3])
        edge1 = [b - a for a, b in zip(p0, p1)]
        edge2 = [b - a for a, b in zip(p0, p2)]
        cross = (edge1[1] * edge2[2] - edge1[2] * edge2[1], edge1[2] * edge2[0] - edge1[0] * edge2[2],
                 edge1[0] * edge2[1] - edge1[1] * edge2[0])
        if sum(c * c for c in cross) < 1e-9:
            continue  # a sliver at a pole or the zenith draws nothing either way
        yield first, p0, n0, cross


class DataToolDome(unittest.TestCase):
    """A sky is a dome seen from inside: the engine culls faces that turn counter-clockwise on the
    screen, so every face must turn clockwise seen from the centre, and its texture's rows must run
    from the zenith to the rim."""

    def geometry(self, line):
        source = meshes.MeshSource()
        source.parse("part\nvariant Sky\nmaterial 4\ntexture 0 Sky\n" + line + "\n", ".", None)
        return source.parts[0][0]["materials"][0]["geometry"]

    def test_faces_and_normals_turn_to_the_centre_and_rows_run_from_the_zenith_to_the_rim(self):
        centre = (10.0, -50.0, 0.0)
        geometry = self.geometry("dome 10 -50 0 5000 16 100")
        positions = [vertex[0] for vertex in geometry.vertices]
        self.assertEqual(0, len(geometry.indices) % 3)
        for first, p0, _, cross in faces_with_area(geometry):
            toward_centre = [c - p for c, p in zip(centre, p0)]
            self.assertGreater(sum(n * d for n, d in zip(cross, toward_centre)), 0, f"face {first // 3} is culled from inside")
        for position, normal, _ in geometry.vertices:
            outward = [(p - c) / 5000 for p, c in zip(position, centre)]
            self.assertAlmostEqual(-1.0, sum(n * o for n, o in zip(normal, outward)), places=5)
        self.assertEqual(0.0, min(uv[1] for _, _, uv in geometry.vertices))
        self.assertAlmostEqual(centre[1] + 5000, max(p[1] for p in positions), places=3)
        rim = [position for position, _, uv in geometry.vertices if uv[1] == 1.0]
        self.assertTrue(rim)
        for position in rim:
            self.assertAlmostEqual(centre[1] + 5000 * math.cos(math.radians(100)), position[1], places=3)

    def test_a_cap_turns_faces_and_normals_away_from_the_centre(self):
        # A solid body (the moss sprite's) is seen from around it: a sky's faces would be culled there.
        centre = (0.0, 0.0, 0.0)
        geometry = self.geometry("cap 0 0 0 3 10 90")
        checked = 0
        for first, p0, _, cross in faces_with_area(geometry):
            away = [p - c for c, p in zip(centre, p0)]
            self.assertGreater(sum(n * d for n, d in zip(cross, away)), 0, f"face {first // 3} is culled from outside")
            checked += 1
        self.assertGreater(checked, 0)
        for position, normal, _ in geometry.vertices:
            outward = [(p - c) / 3 for p, c in zip(position, centre)]
            self.assertAlmostEqual(1.0, sum(n * o for n, o in zip(normal, outward)), places=5)

    def test_refuses_a_dome_without_sides_or_past_a_full_turn(self):
        for line in ("dome 0 0 0 10 2 90", "dome 0 0 0 10 8 0", "dome 0 0 0 10 8 181", "dome 0 0 0 10 8", "cap 0 0 0 10 8"):
            with self.subTest(line), self.assertRaises(meshes.MeshSourceError):
                self.geometry(line)


class DataToolSolids(unittest.TestCase):
    """Boxes and spheres are seen from outside: their normals point outward and every face turns
    clockwise to a viewer outside, so the engine's culling of counter-clockwise faces drops the far
    side of a tree's crown, not the near one."""

    def test_faces_turn_clockwise_towards_their_outward_normals(self):
        cases = [
            ("box -0.7 0 -0.7 0.7 5.5 0.7", (0.0, 2.75, 0.0)),
            ("sphere 0 7.5 0 3 10", (0.0, 7.5, 0.0)),
            ("sphere 2.6 7 1.2 0.45 6", (2.6, 7.0, 1.2)),
            ("sphere 0 0 0 1 4", (0.0, 0.0, 0.0)),
        ]
        for line, centre in cases:
            with self.subTest(line):
                source = meshes.MeshSource()
                source.parse("part\nvariant Solid\nmaterial\ntexture 0 Solid\n" + line + "\n", ".", None)
                geometry = source.parts[0][0]["materials"][0]["geometry"]
                self.assertTrue(geometry.indices)
                faces = 0
                for first, p0, n0, cross in faces_with_area(geometry):
                    faces += 1
                    outward = [p - c for p, c in zip(p0, centre)]
                    self.assertGreater(sum(n * o for n, o in zip(n0, outward)), 0, f"face {first // 3}'s normal points in")
                    self.assertGreater(sum(c * n for c, n in zip(cross, n0)), 0, f"face {first // 3} is culled from outside")
                self.assertGreater(faces, 0)


class DataToolScale(unittest.TestCase):
    """A character drawn in metres is written in the match's units: every length after the scale
    line grows, turns and counts do not, and an animation set takes its skeleton's scale."""

    BODY = ("scale 10\nskinned\nbone Root -1 0 0.9 0\npart\nvariant Body palette\nmaterial\n"
            "texture 0 Body\nbatch Root\nbuffer 2 0\nbox -0.5 0 -0.5 0.5 2 0.5\nsphere 0 1 0 0.25 4\n")
    MOTION = "animation Idle 1 1.0\ntrack Root\npos 0 0.9 0\nrot 0 0 0.5 0.5\n"

    def test_bones_geometry_and_position_keys_grow_and_rotations_and_normals_stay(self):
        def parsed(text):
            source = meshes.MeshSource()
            source.parse(text, ".", None)
            return source, source.parts[0][0]["materials"][0]["batches"][0]["buffers"][0][1].vertices

        scaled, vertices = parsed(self.BODY + self.MOTION)
        _, metres = parsed(self.BODY.replace("scale 10\n", "") + self.MOTION)
        self.assertEqual(("Root", -1, [0.0, 9.0, 0.0]), scaled.bones[0])
        self.assertEqual(len(metres), len(vertices))
        for (position, normal, uv), (plain, plain_normal, plain_uv) in zip(vertices, metres):
            self.assertEqual([round(10 * value, 4) for value in plain], [round(value, 4) for value in position])
            self.assertEqual((plain_normal, plain_uv), (normal, uv))
        positions, rotations, _ = scaled.animations[0]["tracks"][0]
        self.assertEqual([[0.0, 9.0, 0.0]], positions)
        self.assertEqual([[0.0, 0.0, 0.5, 0.5]], rotations)

    def test_an_animation_set_takes_its_skeletons_scale_and_a_scale_must_be_above_zero(self):
        with tempfile.TemporaryDirectory() as top:
            write(os.path.join(top, "Body.Dat.txt"), self.BODY)
            write(os.path.join(top, "Body.ani.txt"), "skeleton Body.Dat.txt\n" + self.MOTION)
            animations = meshes.read_mesh_source(os.path.join(top, "Body.ani.txt"))
        self.assertEqual([[0.0, 9.0, 0.0]], animations.animations[0]["tracks"][0][0])
        for line in ("scale 0", "scale -1", "scale"):
            with self.subTest(line), self.assertRaises(meshes.MeshSourceError):
                meshes.MeshSource().parse(line + "\n", ".", None)


class DataToolOctreeCache(unittest.TestCase):
    def cache(self, text):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "a.oct.txt")
            output = os.path.join(top, "a.oct")
            write(source, text)
            subprocess.run([sys.executable, DATATOOL, "oct", source, output], check=True)
            with open(output, "rb") as made:
                return made.read()

    def test_writes_the_node_records_in_order_and_damages_them_on_request(self):
        links = "children 1 -1 -1 -1 -1 -1 -1 -1 neighbours -1 -1 2 -1 -1 -1"
        made = self.cache("node 2 2 2 -2 -2 -2 %s triangles 3 4\nnode 1 1 1 0 0 0 %s triangles\n" % (links, links))
        record = struct.pack("<6f14i", 2, 2, 2, -2, -2, -2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1, -1)
        second = struct.pack("<6f14i", 1, 1, 1, 0, 0, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1, -1)
        self.assertEqual(struct.pack("<i", 2) + record + struct.pack("<3i", 2, 3, 4) + second + struct.pack("<i", 0), made)
        damaged = self.cache("count 7\nnode 2 2 2 -2 -2 -2 %s triangles 3\ncut 2\n" % links)
        self.assertEqual(struct.pack("<i", 7) + record + struct.pack("<2i", 1, 3)[:-2], damaged)


class DataToolAliases(unittest.TestCase):
    """An alias installs its source a second time under its own name, transformed alike; a hit file
    whose last line lacks its line feed is warned about, since the client never reads that line."""

    def tree(self, top, manifest, hit_text):
        source = os.path.join(top, "source")
        write(os.path.join(source, "Save", "Config.ini"), "[Default]\nDataKey = \"alias key\"\n")
        write(os.path.join(source, "Res", "Script", "Hit", "EU", "EU_PlayerAHit.txt"), hit_text)
        write(os.path.join(source, "Res", "Loose", "a.txt"), "loose")
        write(os.path.join(source, "Manifest.txt"), "encrypt Res/Script/Hit/*/*.txt\nloose Res/Loose\n" + manifest)
        return source

    def run_build(self, source, install):
        return subprocess.run([sys.executable, DATATOOL, "build", source, install], capture_output=True, text=True)

    def test_aliases_are_packed_and_encrypted_like_their_source_or_copied_loose(self):
        with tempfile.TemporaryDirectory() as top:
            source = self.tree(top, "alias Res/Script/Hit/EU/EU_PlayerBHit.txt Res/Script/Hit/EU/EU_PlayerAHit.txt\n"
                                    "alias Res/Loose/b.txt Res/Loose/a.txt\n", "Hit_Zoffset 6\n")
            install = os.path.join(top, "install")
            run = self.run_build(source, install)
            self.assertEqual(0, run.returncode, run.stderr)
            with zipfile.ZipFile(os.path.join(install, "Res", "Script.res")) as pack:
                self.assertEqual(["Hit/EU/EU_PlayerAHit.set", "Hit/EU/EU_PlayerBHit.set"], sorted(pack.namelist()))
                self.assertEqual(pack.read("Hit/EU/EU_PlayerAHit.set"), pack.read("Hit/EU/EU_PlayerBHit.set"))
                self.assertNotIn(b"Hit_Zoffset", pack.read("Hit/EU/EU_PlayerBHit.set"))
            with open(os.path.join(install, "Res", "Loose", "b.txt")) as copied:
                self.assertEqual("loose", copied.read())
            self.assertIn("Res/Loose/b.txt", installed(install))

    def test_an_effect_alias_writes_the_same_effect_under_its_own_name_and_folder(self):
        with tempfile.TemporaryDirectory() as top:
            source = self.tree(top, "alias Res/Loose/Other/EF_Copy.Eft.txt Res/Loose/EF_Glow.eft.txt\n", "Hit_Zoffset 6\n")
            write(os.path.join(source, "Res", "Loose", "EF_Glow.eft.txt"),
                  "effect 2 0.5\npart\nvariant Glow billboard\nmaterial 4 translucent\ntexture 0 Glow\nplane -1 -1 1 1 0\n")
            install = os.path.join(top, "install")
            run = self.run_build(source, install)
            self.assertEqual(0, run.returncode, run.stderr)
            with open(os.path.join(install, "Res", "Loose", "EF_Glow.eft"), "rb") as authored, \
                    open(os.path.join(install, "Res", "Loose", "Other", "EF_Copy.Eft"), "rb") as alias:
                self.assertEqual(authored.read(), alias.read())
            self.assertIn("Res/Loose/Glow.png", installed(install))
            self.assertNotIn("Res/Loose/Other/Glow.png", installed(install), "the textures stay beside the source")

    def test_refuses_aliases_without_a_source_or_over_a_source_and_malformed_lines(self):
        cases = [
            ("alias Res/Loose/b.txt Res/Loose/missing.txt\n", "no source Res/Loose/missing.txt"),
            ("alias Res/Loose/a.txt Res/Script/Hit/EU/EU_PlayerAHit.txt\n", "a source of that name exists"),
            ("alias Res/Loose/b.txt\n", "expected 'alias TARGET SOURCE'"),
            ("alias Res/Loose/b.txt Res/Loose/EF_Glow.eft.txt\n", "not a source of the same kind as Res/Loose/EF_Glow.eft.txt"),
            ("alias Res/Loose/EF_Copy.ani.txt Res/Loose/EF_Glow.eft.txt\n", "not a source of the same kind"),
            ("alias Res/Loose/EF_Copy.eft.txt Res/Loose/a.txt\n", "not a source of the same kind"),
        ]
        for manifest, error in cases:
            with self.subTest(manifest=manifest), tempfile.TemporaryDirectory() as top:
                source = self.tree(top, manifest, "Hit_Zoffset 6\n")
                write(os.path.join(source, "Res", "Loose", "EF_Glow.eft.txt"), "effect 1 0.5\ntracks 0\n")
                run = self.run_build(source, os.path.join(top, "install"))
                self.assertNotEqual(0, run.returncode)
                self.assertIn(error, run.stderr)

    def test_warns_about_a_hit_file_whose_last_line_has_no_line_feed(self):
        cases = [("Hit_Zoffset 6\nCharacter_Scale 1.2", True), ("Hit_Zoffset 6\nCharacter_Scale 1.2\n", False),
                 ("Hit_Zoffset 6\r\n", False)]
        for text, warned in cases:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as top:
                run = self.run_build(self.tree(top, "", text), os.path.join(top, "install"))
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(warned, "Res/Script/Hit/EU/EU_PlayerAHit.txt: the last line has no line feed" in run.stderr)


class DataToolMotions(unittest.TestCase):
    def test_writes_the_faces_then_the_motions_as_the_clients_ini_list(self):
        table = ("# a comment\nface Blink 1.5 2 0:3 1:0.15\nface Smile 0 0 1:0.5\n"
                 "motion MT_RootIdle 0 -1 loop Blink\nmotion MT_Fun 119 16 once smile,Blink\nmotion MT_Walk -1 1 once NULL\n")
        self.assertEqual(
            "[<Default>]\n[<FacialAnim>]\n"
            "[Face]\nName = Blink\nRandom = 1.5\nRepeat = 2\nFrame = 0,1\nFrameTime = 3,0.15\n"
            "[Face]\nName = Smile\nRandom = 0\nRepeat = 0\nFrame = 1\nFrameTime = 0.5\n[<Motion>]\n"
            "[Motion]\nName = MT_RootIdle\nCharAnim = 0\nQVMCharAnim = -1\nLoop = 1\nFacialAnim = Blink\n"
            "[Motion]\nName = MT_Fun\nCharAnim = 119\nQVMCharAnim = 16\nLoop = 0\nFacialAnim = smile,Blink\n"
            "[Motion]\nName = MT_Walk\nCharAnim = -1\nQVMCharAnim = 1\nLoop = 0\nFacialAnim = NULL\n",
            motions.motion_list_ini(table).decode("utf-8"))

    def test_refuses_faces_named_before_they_are_given_and_malformed_lines(self):
        cases = ["motion MT_Fun 1 2 once Smile\nface Smile 0 0 1:0.5\n", "motion MT_Fun 1 2 always NULL\n",
                 "motion MT_Fun one 2 once NULL\n", "face Smile 0 0\n", "face Smile 0 0 1:x\n", "pose MT_Fun\n"]
        for table in cases:
            with self.subTest(table=table):
                with self.assertRaises(motions.MotionListError):
                    motions.motion_list_ini(table)


class DataToolCameraPaths(unittest.TestCase):
    def test_writes_a_step_per_pair_of_poses_with_control_points_at_thirds(self):
        poses = ("# a flight\ncycle\npose 0 0 60 0 30 -90 0 0 0\n"
                 "pose 1 1.5 30 0 60 -120 3 6 9\n")
        self.assertEqual(
            "// Written by the data tool from its list of key poses.\nCycle 1\n"
            "CamAniStep\n{\n\tLink 1\n\tTime 1.5\n\tFOV 30\n\tAddControl\n\t{\n"
            "\t\tEyePos 0 30 -90\n\t\tEyePos 0 40 -100\n\t\tEyePos 0 50 -110\n\t\tEyePos 0 60 -120\n"
            "\t\tTarPos 0 0 0\n\t\tTarPos 1 2 3\n\t\tTarPos 2 4 6\n\t\tTarPos 3 6 9\n\t}\n}\n",
            campaths.camera_path_text(poses).decode("utf-8"))

    def test_writes_no_cycle_line_for_a_flight_played_once(self):
        text = campaths.camera_path_text("pose 0 0 30 0 0 0 0 0 1\npose 0 1 30 0 0 1 0 0 2\npose 2 2 30 0 0 2 0 0 3\n")
        self.assertNotIn("Cycle", text.decode("utf-8"))
        self.assertEqual(2, text.decode("utf-8").count("CamAniStep"))
        self.assertIn("Link 2", text.decode("utf-8"))

    def test_refuses_malformed_poses_and_a_single_pose(self):
        cases = ["pose 0 0 30 0 0 0 0 0 1\n", "pose 0 0 30 0 0 0 0 0\npose 0 1 30 0 0 0 0 0 1\n",
                 "pose 0 x 30 0 0 0 0 0 1\npose 0 1 30 0 0 0 0 0 1\n", "pose 0.5 0 30 0 0 0 0 0 1\npose 0 1 30 0 0 0 0 0 1\n",
                 "cycle 1\npose 0 0 30 0 0 0 0 0 1\npose 0 1 30 0 0 0 0 0 1\n"]
        for text in cases:
            with self.subTest(text=text):
                with self.assertRaises(campaths.CameraPathError):
                    campaths.camera_path_text(text)


if __name__ == "__main__":
    unittest.main()
