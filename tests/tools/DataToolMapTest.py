"""The data tool's map writer: each version's blocks, corners turned into pieces, and the damage
fixtures ask for."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
DATATOOL = os.path.join(TOOLS, "datatool")
sys.path.insert(0, TOOLS)

from korveldata import maps, meshes


def map_bytes(text):
    source = maps.MapSource()
    source.parse(text)
    return source.write()


def text(value):
    return bytes([len(value)]) + value.encode()


HEADER = "map M 2 1\nversion {}\nhouse 1\nstart 3 4\n"


class DataToolMap(unittest.TestCase):
    def test_corners_become_the_pieces_of_the_tiles_between_them(self):
        # A filled 2 x 2 block of corner points inside a 4 x 3 map.
        grid = maps.corner_pieces([".....", ".xx..", ".xx..", "....."], 4, 3)
        self.assertEqual([[1, 2, 3, 0], [5, 6, 7, 0], [9, 10, 11, 0]], grid)
        self.assertEqual([[6]], maps.corner_pieces(["xx", "xx"], 1, 1))
        with self.assertRaises(maps.MapSourceError):
            maps.corner_pieces(["xx", "x"], 1, 1)

    def test_each_version_writes_only_its_blocks(self):
        body = "legacya A B 1 2 3 4 5 6 7 8\nlegacyb 9 9 9 P\nblocked 1 2\nprops 3 4\nreserved 5 6\nhouseblock 1 7 X Y\n"
        header = text("M") + struct.pack("<ii", 2, 1)
        empty = struct.pack("<i", 0) * 4  # layers, templates, placements, spots
        legacy_a = struct.pack("<i", 1) + text("A") + text("B") + struct.pack("<8i", *range(1, 9))
        legacy_a_short = struct.pack("<i", 1) + text("A") + struct.pack("<8i", *range(1, 9))
        legacy_b = struct.pack("<ii", 1, 1) + struct.pack("<3i", 9, 9, 9) + text("P")
        blocked = struct.pack("<iii", 1, 1, 2)
        props = struct.pack("<iii", 1, 3, 4)
        reserved = struct.pack("<iii", 1, 5, 6)
        house = b"\x01" + struct.pack("<i", 7) + text("X") + text("Y")
        cases = {
            100: legacy_a + legacy_b + blocked,
            102: legacy_a + legacy_b + blocked,
            103: legacy_a_short + legacy_b + blocked + house,
            105: legacy_b + blocked + house,
            106: blocked + house,
            107: blocked + props + house,
            108: blocked + props + reserved + house,
        }
        for version, tail in cases.items():
            with self.subTest(version=version):
                start = struct.pack("<IBii", version, 1, 3, 4)
                self.assertEqual(header + start + empty + tail, map_bytes(HEADER.format(version) + body))

    def test_layers_templates_placements_and_events_are_written_in_file_order(self):
        data = map_bytes(HEADER.format(108) + "layer Ground plain hidden\nmodels a.dat b.dat\ngrid\n1 2\n"
                         "template T Tree 1 0\nplace T 5 6 2 0 0 1\nspot S 1 1\nevent\nwalkon\ncommand TALK 0 Hi # there\n")
        after_start = data[len(text("M")) + 8 + 13:]
        layer = struct.pack("<i", 1) + text("Ground") + b"\x00\x00" + struct.pack("<if", 0, 0.0) + b"\x00" + \
            struct.pack("<i", 2) + text("a.dat") + text("b.dat") + struct.pack("<4i", 2, 1, 1, 2)
        self.assertTrue(after_start.startswith(layer))
        rest = after_start[len(layer):]
        template = struct.pack("<i", 1) + text("T") + text("Tree") + b"\x01\x00"
        placement = struct.pack("<iiii4f", 1, 0, 5, 6, 2, 0, 0, 1)
        self.assertTrue(rest.startswith(template + placement))
        # The command keeps its whole line, '#' included.
        self.assertIn(text("TALK 0 Hi # there"), rest)

    def test_damage_cuts_after_a_block_or_changes_one_count(self):
        whole = map_bytes(HEADER.format(108) + "blocked 1 2\n")
        cut = map_bytes(HEADER.format(108) + "blocked 1 2\ncut spots\n")
        self.assertEqual(whole[:len(cut)], cut)
        self.assertEqual(len(text("M")) + 8 + 13 + 16, len(cut))
        counted = map_bytes(HEADER.format(108) + "blocked 1 2\ncount blocked -4\n")
        self.assertIn(struct.pack("<iii", -4, 1, 2), counted)
        grid = map_bytes(HEADER.format(108) + "layer L plain\ngrid 3 1\n0 0 0\n")
        self.assertIn(struct.pack("<5i", 3, 1, 0, 0, 0), grid)
        for bad in ("cut nowhere\n", "count grids 2\n", "place 0 1 2 3\n", "layer L sideways\n"):
            with self.subTest(bad=bad), self.assertRaises(maps.MapSourceError):
                map_bytes(HEADER.format(108) + bad)

    def test_projects_list_their_maps_and_the_build_installs_both_kinds(self):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "source")
            install = os.path.join(top, "install")
            os.makedirs(os.path.join(source, "Res", "MapSet", "Test"))
            with open(os.path.join(source, "Res", "MapSet", "Test.prj.txt"), "w") as out:
                out.write("# two maps\nmap Res/MapSet/Test/A\nmap Res/MapSet/Test/B\n")
            with open(os.path.join(source, "Res", "MapSet", "Test", "A.qvm.txt"), "w") as out:
                out.write(HEADER.format(106))
            with open(os.path.join(source, "Manifest.txt"), "w") as out:
                out.write("loose Res/MapSet\n")
            subprocess.run([sys.executable, DATATOOL, "build", source, install], check=True)
            with open(os.path.join(install, "Res", "MapSet", "Test.prj"), "rb") as project:
                self.assertEqual(struct.pack("<i", 2) + text("Res/MapSet/Test/A") + text("Res/MapSet/Test/B"), project.read())
            self.assertTrue(os.path.isfile(os.path.join(install, "Res", "MapSet", "Test", "A.qvm")))
        self.assertEqual(struct.pack("<i", -1) + text("X"), maps.project_bytes("map X\ncount -1\n"))

    def test_a_piece_set_gives_each_corner_code_its_filled_quarters(self):
        with tempfile.TemporaryDirectory() as top:
            def pieces(settings):
                path = os.path.join(top, "Hedge.pieces.txt")
                with open(path, "w") as out:
                    out.write(settings)
                return dict(meshes.piece_mesh_sources(path))

            raised = pieces("height 4\ntexture Leaf\nground Grass\n")
            self.assertEqual(["Hedge_%02d.dat" % code for code in range(1, 16)], sorted(raised))
            # Code 1 fills the bottom-right corner, code 6 all four, code 11 the top-left.
            self.assertEqual(["box 0 0 -5 5 4 0"], [l for l in raised["Hedge_01.dat"].splitlines() if l.startswith("box")])
            self.assertEqual(3, raised["Hedge_01.dat"].count("plane"))
            self.assertEqual(4, raised["Hedge_06.dat"].count("box"))
            self.assertNotIn("Grass", raised["Hedge_06.dat"])
            self.assertIn("box -5 0 0 0 4 5", raised["Hedge_11.dat"])
            # Sunken pieces lay their quarters on the floor; flat ones at the ground without grass.
            sunken = pieces("height -3\ntexture Water\n")
            self.assertIn("plane -5 0 0 5 -3", sunken["Hedge_11.dat"])
            self.assertEqual(1, sunken["Hedge_11.dat"].count("plane"))
            flat = pieces("texture Stone\n")
            self.assertIn("plane 0 -5 5 0 0", flat["Hedge_01.dat"])
            with self.assertRaises(SystemExit):
                pieces("height 4\n")
            # Numbered from 0 as the random floors name their layer models: piece code minus one.
            zero = pieces("height 4\ntexture Leaf\nground Grass\nnumbering zero\n")
            self.assertEqual(sorted("Hedge%d.dat" % n for n in range(15)), sorted(zero))
            self.assertEqual(raised["Hedge_01.dat"], zero["Hedge0.dat"])
            self.assertEqual(raised["Hedge_15.dat"], zero["Hedge14.dat"])
            with self.assertRaises(SystemExit):
                pieces("texture Leaf\nnumbering one\n")

    def test_the_build_writes_fifteen_piece_meshes_and_their_pictures(self):
        with tempfile.TemporaryDirectory() as top:
            source = os.path.join(top, "source")
            install = os.path.join(top, "install")
            folder = os.path.join(source, "Res", "MapRes", "Tile", "Pond")
            os.makedirs(folder)
            with open(os.path.join(folder, "Pond.pieces.txt"), "w") as out:
                out.write("height -3\ntexture Water\nground Grass\n")
            with open(os.path.join(folder, "Grass.draw"), "w") as out:
                out.write("size 8 8\nfill 0 0 8 8 #00FF00\n")
            with open(os.path.join(source, "Manifest.txt"), "w") as out:
                out.write("loose Res/MapRes\n")
            subprocess.run([sys.executable, DATATOOL, "build", source, install], check=True)
            written = sorted(os.listdir(os.path.join(install, "Res", "MapRes", "Tile", "Pond")))
            self.assertEqual(sorted(["Grass.png", "Water.png"] + ["Pond_%02d.dat" % code for code in range(1, 16)]), written)


if __name__ == "__main__":
    unittest.main()
