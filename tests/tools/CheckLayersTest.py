"""tools/check-layers passes the real tree and fails on a wrong-way include planted in a copy, and
on a wrong-way call compiled into a small fixture build."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(TOP, "tools", "check-layers")
CHECKED = ["client", "engine", "render", "launcher", os.path.join("tools", "devserver"), os.path.join("tools", "netsim")]


def run(*args):
    return subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.tree = cls.temp.name

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def setUp(self):
        # A fresh copy of the checked folders for each case, so a planted line never leaks.
        for folder in CHECKED:
            shutil.rmtree(os.path.join(self.tree, folder), ignore_errors=True)
            shutil.copytree(os.path.join(TOP, folder), os.path.join(self.tree, folder),
                            ignore=shutil.ignore_patterns("*.png", "*.dds", "*.wav", "*.ogg", "*.script"))

    def plant(self, path, line):
        with open(os.path.join(self.tree, path), "a", encoding="utf-8") as source:
            source.write(line + "\n")

    def test_the_real_tree_passes(self):
        result = run("--root", TOP)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_copy_passes_before_anything_is_planted(self):
        result = run("--root", self.tree)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_wrong_way_includes_fail_and_name_the_line(self):
        cases = [
            # (file, planted include, what the report names)
            ("client/gui/widgets/dialog/KepGuiDialog.cpp", '#include "client/stages/CStage.h"', "client/gui/widgets may not include"),
            ("client/gui/widgets/dialog/KepGuiDialog.cpp", '#include "client/gui/windows/CGuiWindow.h"', "client/gui/widgets may not include"),
            ("client/config/CClientConfig.cpp", '#include "client/data/UserInfo.h"', "client/config may not include"),
            ("client/net/CClientNet.cpp", '#include "engine/foundation/KepTrace.h"', "client/net may not include"),
            ("engine/foundation/KepTrace.cpp", '#include "engine/scene/KepEngine.h"', "engine/foundation may not include"),
            ("client/Tennis/tables/CBallFlight.cpp", '#include "client/popups/common/PopupText.h"', "client/Tennis/tables may not include"),
            ("client/Tennis/tables/CBallFlight.cpp", '#include "client/MapMgr/floor/TileMap.h"', "client/Tennis/tables may not include"),
            # The match's parts: each floor of client/Tennis is held to its own row.
            ("client/Tennis/tables/CBallFlight.cpp", '#include "client/Tennis/players/CTennisPlayer.h"', "client/Tennis/tables may not include"),
            ("client/Tennis/players/CTennisPlayer.cpp", '#include "client/Tennis/TennisGameMgr.h"', "client/Tennis/players may not include"),
            ("client/Tennis/shots/CTennisBall.cpp", '#include "client/Tennis/referee/CReferee.h"', "client/Tennis/shots may not include"),
            ("client/Tennis/match/IMatch.cpp", '#include "client/Tennis/tables/CBallFlight.h"', "client/Tennis/match may not include"),
            ("client/Tennis/hud/CMatchHud.cpp", '#include "client/Tennis/items/CFieldItemMgr.h"', "client/Tennis/hud may not include"),
            ("client/popups/common/PopupText.cpp", '#include "client/MapMgr/floor/TileMap.h"', "client/popups may not include"),
            ("client/popups/common/PopupText.cpp", '#include "client/Tennis/tables/CBallFlight.h"', "client/popups may not include"),
            ("client/config/CClientConfig.cpp", '#include "client/sound/CSoundManager.h"', "client/config may not include"),
            ("client/data/UserInfo.cpp", '#include "UserInfo.h"', "names no file from the repository root"),
            # What players and map characters share stays below both.
            ("client/actors/CurveMath.cpp", '#include "client/Tennis/TennisGameMgr.h"', "client/actors may not include"),
            # A sub-folder row holds inside its parent's folder: the map files below the tile map,
            # fruit picking below fishing.
            ("client/MapMgr/files/MapResList.cpp", '#include "client/MapMgr/floor/TileMap.h"', "client/MapMgr/files may not include"),
            ("client/MapMgr/minigame/fruit/ClientFruit.cpp", '#include "client/MapMgr/minigame/fishing/ClientFish.h"',
             "client/MapMgr/minigame/fruit may not include"),
            # The maps' parts reach their manager and the tile map only through faces below them.
            ("client/MapMgr/effects/MapEffectList.cpp", '#include "client/MapMgr/MapMgr.h"', "client/MapMgr/effects may not include"),
            ("client/MapMgr/chars/MapCharacter.cpp", '#include "client/MapMgr/floor/TileMap.h"', "client/MapMgr/chars may not include"),
            # A known wrong-way include reaches the included folder's own files, not what it reaches.
            ("client/Tennis/shots/CTennisBall.cpp", '#include "client/input/CPlayerControlInput.h"', "client/Tennis/shots may not include"),
        ]
        for path, line, report in cases:
            with self.subTest(path=path, line=line):
                self.setUp()
                self.plant(path, line)
                result = run("--root", self.tree)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(path + ":", result.stdout)
                self.assertIn(report, result.stdout)

    def test_a_readme_whose_layer_table_differs_fails(self):
        readme = os.path.join(self.tree, "README.md")
        with open(os.path.join(TOP, "README.md"), encoding="utf-8") as f:
            text = f.read()
        try:
            cases = [
                ("the real table", text, 0),
                ("a row changed", re.sub(r"(\n    client/net +)client/config\n", r"\1client/sound\n", text), 1),
                ("no table", text.replace("<!-- /layers -->", ""), 1),
            ]
            for name, shown, code in cases:
                with self.subTest(name):
                    with open(readme, "w", encoding="utf-8") as f:
                        f.write(shown)
                    result = run("--root", self.tree)
                    self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                    if code:
                        self.assertIn("README.md:", result.stdout)
        finally:
            os.remove(readme)

    def test_includes_down_the_layers_pass(self):
        self.plant("client/stages/CStage.cpp", '#include "client/gui/widgets/dialog/KepGuiDialog.h"')
        self.plant("client/popups/common/PopupText.cpp", '#include "client/data/UserInfo.h"')
        self.plant("client/MapMgr/floor/TileMap.cpp", '#include "client/Tennis/tables/CBallFlight.h"')
        self.plant("client/MapMgr/floor/TileMap.cpp", '#include "client/popups/common/PopupText.h"')
        self.plant("client/stages/CStage.cpp", '#include "client/MapMgr/floor/TileMap.h"')
        self.plant("engine/scene/KepEngine.cpp", '#include "engine/foundation/KepTrace.h"')
        self.plant("client/Tennis/TennisGameMgr.cpp", '#include "client/Tennis/items/CItemSlotPanel.h"')
        self.plant("client/Tennis/tutorial/CInGameTutorial.cpp", '#include "client/Tennis/tables/CBallFlight.h"')
        self.plant("client/Tennis/skills/CBattleSkillMgr.cpp", '#include "client/Tennis/match/IMatchStageHost.h"')
        self.plant("client/MapMgr/chars/MapStepQueue.cpp", '#include "client/MapMgr/minigame/fruit/ClientFruit.h"')
        self.plant("client/MapMgr/chars/MapStepQueue.cpp", '#include "client/MapMgr/paths/PathFinder.h"')
        result = run("--root", self.tree)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_reach_lists_the_folders_below(self):
        result = run("--reach", "client/gui/windows")
        self.assertEqual(result.returncode, 0, result.stderr)
        reach = result.stdout.strip().split(";")
        self.assertIn("client/gui/widgets", reach)
        self.assertIn("client/config", reach)
        self.assertIn("engine/include", reach)
        self.assertNotIn("client/net", reach)
        self.assertNotIn("client/popups", reach)
        self.assertNotIn("client/stages", reach)
        self.assertNotIn("engine/foundation", reach)
        self.assertNotEqual(run("--reach", "client/nowhere").returncode, 0)

    def test_reach_of_the_match_takes_its_floors_and_a_floor_only_those_below(self):
        whole = run("--reach", "client/Tennis").stdout.strip().split(";")
        for folder in ("client/Tennis/players", "client/Tennis/match", "client/gui/windows", "client/data"):
            self.assertIn(folder, whole)
        tables = run("--reach", "client/Tennis/tables").stdout.strip().split(";")
        self.assertIn("client/net", tables)
        for folder in ("client/Tennis", "client/Tennis/players", "client/Tennis/match", "client/Tennis/shots"):
            self.assertNotIn(folder, tables)


# The fixture build's sources: (source, its object under the build tree, code). The widgets and
# the engine's foundation each call one function above them; the stages call the widgets.
FIXTURE_SOURCES = [
    ("client/gui/widgets/Width.cpp", "client/gui/CMakeFiles/qv_gui_objs.dir/widgets/Width.cpp.obj",
     "int WidgetWidth() { return 7; }\n"),
    ("client/gui/widgets/Widget.cpp", "client/gui/CMakeFiles/qv_gui_objs.dir/widgets/Widget.cpp.obj",
     "int StageNumber();\nint WidgetStage() { return StageNumber() + 1; }\n"),
    ("client/stages/Stage.cpp", "client/stages/CMakeFiles/qv_stages.dir/Stage.cpp.obj",
     "#include <cstdlib>\nint WidgetWidth();\nint StageNumber() { return WidgetWidth() + std::atoi(\"3\"); }\n"),
    ("engine/scene/Scene.cpp", "engine/CMakeFiles/kep_engine_objs.dir/scene/Scene.cpp.obj",
     "namespace Kep { struct Scene { static int Current(); }; int Scene::Current() { return 1; } }\n"),
    ("engine/foundation/Found.cpp", "engine/CMakeFiles/kep_engine_objs.dir/__/engine/foundation/Found.cpp.obj",
     "namespace Kep { struct Scene { static int Current(); }; }\nint Found() { return Kep::Scene::Current(); }\n"),
]
COMPILER = "x86_64-w64-mingw32-g++"
NM = "x86_64-w64-mingw32-nm"


@unittest.skipUnless(shutil.which(COMPILER) and shutil.which(NM), "needs the mingw cross toolchain")
class CheckLinkedCallsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.temp.name, "tree")
        cls.objects = os.path.join(cls.temp.name, "objects")
        for source, obj, code in FIXTURE_SOURCES:
            path = os.path.join(cls.root, source)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(code)
            out = os.path.join(cls.objects, obj)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run([COMPILER, "-c", "-O1", path, "-o", out], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def build_of(self, sources, ninja=None):
        """A build tree holding the objects of these sources; with a build.ninja naming only the
        objects of `ninja` when given."""
        build = tempfile.mkdtemp(dir=self.temp.name)
        for source, obj, _ in FIXTURE_SOURCES:
            if source in sources:
                os.makedirs(os.path.dirname(os.path.join(build, obj)), exist_ok=True)
                shutil.copy(os.path.join(self.objects, obj), os.path.join(build, obj))
        if ninja is not None:
            with open(os.path.join(build, "build.ninja"), "w", encoding="utf-8") as f:
                for source, obj, _ in FIXTURE_SOURCES:
                    if source in ninja:
                        f.write(f"build {obj}: CXX_COMPILER__qv $ROOT/{source}\n")
        return build

    def test_calls_are_checked_against_the_table(self):
        everything = [source for source, _, _ in FIXTURE_SOURCES]
        right_way = ["client/gui/widgets/Width.cpp", "client/stages/Stage.cpp", "engine/scene/Scene.cpp"]
        widget_up = ("client/gui/CMakeFiles/qv_gui_objs.dir/widgets/Widget.cpp.obj: client/gui/widgets calls "
                     "StageNumber(), defined in client/stages, which is not below it")
        foundation_up = ("engine/CMakeFiles/kep_engine_objs.dir/__/engine/foundation/Found.cpp.obj: engine/foundation "
                         "calls Kep::Scene::Current(), defined in engine/scene, which is not below it")
        cases = [
            # (what, objects present, objects build.ninja names or None, exit status, lines reported)
            ("two wrong-way calls", everything, None, 1, [widget_up, foundation_up]),
            ("calls down the layers and out of the tree", right_way, None, 0, []),
            ("a call to nothing the tree defines", ["client/gui/widgets/Widget.cpp"], None, 0, []),
            ("objects the build no longer makes", everything, right_way, 0, []),
            ("one wrong-way call the build still makes", everything, everything[:3], 1, [widget_up]),
        ]
        for what, present, ninja, status, lines in cases:
            with self.subTest(what):
                build = self.build_of(present, ninja)
                result = run("--root", self.root, "--objects", build, "--nm", NM)
                self.assertEqual(status, result.returncode, result.stdout + result.stderr)
                self.assertEqual(lines, result.stdout.splitlines())

    def test_the_real_build_passes(self):
        build = os.path.join(TOP, "build", "x86_64")
        if not os.path.isfile(os.path.join(build, "build.ninja")):
            self.skipTest("the x86_64 tree is not built")
        result = run("--objects", build)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
