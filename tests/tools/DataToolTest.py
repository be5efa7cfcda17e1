"""The data tool's install tree follows its source tree, also when sources go away."""

import os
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


if __name__ == "__main__":
    unittest.main()
