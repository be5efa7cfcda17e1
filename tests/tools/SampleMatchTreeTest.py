"""The sample installation holds every file a match loads: what each court's stage file names (world
and collision meshes, sky, decorations with their particles, stage effects), the 48 global and 30
guardian effects (the text effects once for each language the text tables carry), the textures the
match loads by name (the blob shadow and black among them), the HUD textures the gauges draw from
in every language, and the textures every effect names, beside it or in a folder of the texture
search list.

    SampleMatchTreeTest.py [INSTALL]    the installed tree (default build/x86_64/bin)

The stage files' list comes from the client's court table, the effect tables and the textures loaded by
name from the match's loader, the stage files and the search list from
the data sources, the image extensions from the engine's texture manager. The engine finds a name
without regard to case, in a loose folder or a pack alike."""

import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(TOP, "tools"))

from korveldata import images  # noqa: E402
DATA = os.path.join(TOP, "data")
INSTALL = os.path.join(TOP, "build", "x86_64", "bin")

def read_text(*parts):
    with open(os.path.join(TOP, *parts), encoding="utf-8") as text:
        return text.read()


def match_loader():
    return read_text("client", "Tennis", "TennisGameMgr_Load.cpp")


def effect_table(name):
    """One of the match's effect tables, loaded as "Res/Effect/" + entry with '*' the language folder."""
    table = re.search(name + r"\[[^\]]*\]\s*=\s*\{([^}]*)\}", match_loader())
    return re.findall(r'"([^"]+)"', table.group(1))


def match_textures():
    """The textures the match loads by name (no extension) when its resources load."""
    return re.findall(r'LoadTexture\("([^"]+)"', match_loader())


def hud_textures():
    """The match's HUD textures (index order), '*' the language folder."""
    table = re.search(r"kHudTextures\[\]\s*=\s*\{([^}]*)\}", match_loader())
    return re.findall(r'"([^"]+)"', table.group(1))


def stage_files():
    """The court table of the client's stage reader."""
    return re.findall(r'"(Res/Stage/Info/[^"]+\.ini)"', read_text("client", "Tennis", "court", "CStageInfo.cpp"))


def image_extensions():
    table = re.search(r"ImageExtensions\[\]\s*=\s*\{([^}]*)\}", read_text("engine", "scene", "textures", "KepTextureManager.cpp"))
    return re.findall(r'"(\.[a-z]+)"', table.group(1))


def ini_sections(path):
    """(section, {key lowered: value}) in file order; ';' starts a comment."""
    sections = []
    with open(path, encoding="latin-1") as ini:
        for raw in ini:
            line = raw.split(";", 1)[0].strip()
            if line.startswith("[") and line.endswith("]"):
                sections.append((line[1:-1], {}))
            elif "=" in line and sections:
                key, value = line.split("=", 1)
                sections[-1][1][key.strip().lower()] = value.strip()
    return sections


def stage_names(path):
    """Every file a stage file names, as the match loads it."""
    names = []
    for section, keys in ini_sections(path):
        if section == "Default":
            names += [keys[key] for key in ("skyfile", "worldfile", "world_chat", "collision", "coll_chat") if keys.get(key)]
        elif section in ("Object", "DecoObj"):
            names.append(keys["file"])
            if keys.get("particle"):
                names.append(keys["particle"])
        elif section == "Effect":
            names.append("Res/Effect/" + keys["file"])
    return names


def languages():
    """The language folders of the text tables' columns (Text_en, Text_de, ...)."""
    root = ElementTree.parse(os.path.join(DATA, "Res", "Script", "Text", "Text_Gui.xml")).getroot()
    return sorted({key[len("Text_"):] for item in root.iter("Item") for key in item.attrib if key.startswith("Text_")})


def effect_names():
    names = []
    for entry in effect_table("kGlobalEffects") + effect_table("kGuardianEffects"):
        names += ["Res/Effect/" + entry.replace("*", language) for language in (languages() if "*" in entry else [""])]
    return names


def ball_emitters():
    """The racket specials' particle files the match hands the ball."""
    return sorted(set(re.findall(r'"(Res/Effect/Particle/(?:Att|Def)_\d+\.ssp)"', match_loader())))


# The effect sounds the match ball plays: its hits, the court bounces, the dragon's landing and the
# under-shot's tunnel.
BALL_SOUNDS = list(range(0, 12)) + [124, 125, 126, 295, 296, 297]


def sound_list():
    """{index: file} of the sample's effect-sound list."""
    entries = {}
    for line in read_text("data", "Res", "sound", "soundlist.txt").splitlines():
        words = line.split()
        if len(words) == 2 and words[0].isdigit():
            entries[int(words[0])] = words[1]
    return entries


def installed_names(install):
    """Every path the engine can open in the tree, lowered: loose files and the entries of Res/<Pack>.res."""
    names = set()
    for root, _, files in os.walk(install):
        for name in files:
            relative = os.path.relpath(os.path.join(root, name), install).replace(os.sep, "/")
            names.add(relative.lower())
            if relative.lower().startswith("res/") and relative.lower().endswith(".res") and relative.count("/") == 1:
                with zipfile.ZipFile(os.path.join(install, relative)) as pack:
                    names |= {(relative[:-len(".res")] + "/" + entry).lower() for entry in pack.namelist()}
    return names


def encrypted_form(name):
    return name.rsplit(".", 1)[0] + ".set"


def effect_sources():
    """Each installed effect's source: the authored effects and the manifest's aliases of them."""
    sources = {}
    for root, _, files in os.walk(os.path.join(DATA, "Res", "Effect")):
        for name in files:
            if name.lower().endswith(".eft.txt"):
                relative = os.path.relpath(os.path.join(root, name), DATA).replace(os.sep, "/")
                sources[relative[:-len(".txt")]] = relative
    for line in read_text("data", "Manifest.txt").splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) == 3 and words[0] == "alias" and words[2].lower().endswith(".eft.txt"):
            sources[words[1][:-len(".txt")]] = words[2]
    return sources


class SampleMatchTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.installed = installed_names(INSTALL)
        cls.extensions = image_extensions()
        root = ElementTree.parse(os.path.join(DATA, "Res", "Script", "ETC", "AddTexDir.xml")).getroot()
        cls.search_folders = [folder.get("Directory").rstrip("/") for folder in root.iter("TexDir")]

    def has_texture(self, folder, name):
        return any((folder + "/" + name + extension).lower() in self.installed for extension in self.extensions)

    def test_the_tables_read_hold_every_court_effect_and_language(self):
        self.assertEqual(8, len(stage_files()))
        self.assertEqual((48, 30), (len(effect_table("kGlobalEffects")), len(effect_table("kGuardianEffects"))))
        self.assertIn(".png", self.extensions)
        self.assertIn("en", languages())

    def test_every_file_a_court_names_is_installed(self):
        for stage in stage_files():
            with self.subTest(stage):
                self.assertIn(encrypted_form(stage).lower(), self.installed)
                names = stage_names(os.path.join(DATA, *stage.split("/")))
                for key in ("Res/Stage/", "Res/Sky/", "Res/Effect/"):
                    self.assertTrue(any(name.startswith(key) for name in names), f"{stage} names nothing in {key}")
                # Particle scenes are read in their encrypted form.
                missing = [name for name in names
                           if name.lower() not in self.installed and encrypted_form(name).lower() not in self.installed]
                self.assertEqual([], missing)

    def test_every_global_and_guardian_effect_is_installed(self):
        self.assertEqual([], [name for name in effect_names() if name.lower() not in self.installed])

    def test_the_textures_the_match_loads_by_name_are_installed(self):
        missing = [name for name in match_textures() if not self.has_texture(*name.rsplit("/", 1))]
        self.assertEqual([], missing)

    def test_the_gauges_hud_textures_are_installed_in_every_language(self):
        # Texture 1 holds the special gauge's pieces, texture 2 the serve gauge's.
        textures = hud_textures()[1:3]
        self.assertEqual(["Res/GuiRes/Text01/*/InGameGUI05_*", "Res/GuiRes/Text01/*/InGameGUI06_*"], textures)
        missing = [texture.replace("*", language) for texture in textures for language in languages()
                   if not self.has_texture(*texture.replace("*", language).rsplit("/", 1))]
        self.assertEqual([], missing)

    def test_the_name_plates_grade_icons_and_special_mark_fill_their_cells_of_texture_3(self):
        self.assertEqual("Res/GuiRes/Text01/*/InGameGUI07_*", hud_textures()[3])
        missing = [language for language in languages()
                   if not self.has_texture("Res/GuiRes/Text01/" + language, "InGameGUI07_" + language)]
        self.assertEqual([], missing)
        data = images.draw_texture(read_text("data", "Res", "GuiRes", "Text01", "en", "InGameGUI07_en.draw"))
        width, height = struct.unpack(">II", data[16:24])
        length = struct.unpack(">I", data[33:37])[0]
        raw = zlib.decompress(data[41:41 + length])
        stride = width * 4 + 1

        def cell(left, top):
            return [raw[(top + y) * stride + 1 + (left + x) * 4:(top + y) * stride + 5 + (left + x) * 4]
                    for y in range(22) for x in range(22)]

        # Grade g (1 to 11) at ((g - 1) x 22, 0), the special mark at (22, 44), 22 x 22 each.
        cells = [cell((grade - 1) * 22, 0) for grade in range(1, 12)] + [cell(22, 44)]
        for index, pixels in enumerate(cells):
            with self.subTest(cell=index):
                self.assertEqual(255, pixels[11 * 22 + 11][3], "the middle is opaque")
                self.assertGreater(sum(1 for pixel in pixels if pixel[3] == 255), 22 * 22 // 2)
        self.assertEqual(len(cells), len(set(b"".join(pixels) for pixels in cells)), "every cell looks its own")
        # Nothing spills past grade 11 or above the special mark.
        self.assertEqual(0, raw[1 + (11 * 22) * 4 + 3])
        self.assertEqual(0, raw[43 * stride + 1 + 33 * 4 + 3])

    def test_every_texture_an_effect_names_is_found_beside_it_or_in_the_search_list(self):
        sources = effect_sources()
        for effect in effect_names():
            with self.subTest(effect):
                source = next((s for installed, s in sources.items() if installed.lower() == effect.lower()), None)
                self.assertIsNotNone(source, "no source or alias makes it")
                textures = re.findall(r"^texture \d+ (.+)$", read_text("data", *source.split("/")), re.MULTILINE)
                folders = [effect.rsplit("/", 1)[0]] + self.search_folders
                missing = [texture for line in textures for texture in line.split()
                           if not any(self.has_texture(folder, texture) for folder in folders)]
                self.assertEqual([], missing)

    def test_the_ball_and_its_racket_emitters_are_installed(self):
        self.assertIn("res/object/ball/item_ball01.dat", self.installed)
        emitters = ball_emitters()
        self.assertIn("Res/Effect/Particle/Att_019.ssp", emitters)
        self.assertEqual([], [name for name in emitters if encrypted_form(name).lower() not in self.installed])

    def test_every_sound_the_ball_plays_is_a_sound_of_its_own(self):
        entries = sound_list()
        played = [entries.get(index) for index in BALL_SOUNDS]
        self.assertNotIn(None, played)
        self.assertNotIn("Blank.wav", played)
        self.assertEqual(len(played), len(set(played)))
        self.assertEqual([], [name for name in played if ("res/sound/" + name).lower() not in self.installed])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        INSTALL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
