"""The data tool's install tree follows its source tree, also when sources go away."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

DATATOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "datatool")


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


if __name__ == "__main__":
    unittest.main()
