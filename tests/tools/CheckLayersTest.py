"""tools/check-layers passes the real tree and fails on a wrong-way include planted in a copy."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(TOP, "tools", "check-layers")
CHECKED = ["client", "engine", "render", "launcher", os.path.join("tools", "devserver")]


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
            ("client/Tennis/tables/CBallFlight.cpp", '#include "client/popups/common/PopupText.h"', "client/Tennis may not include"),
            ("client/Tennis/tables/CBallFlight.cpp", '#include "client/MapMgr/floor/TileMap.h"', "client/Tennis may not include"),
            ("client/popups/common/PopupText.cpp", '#include "client/MapMgr/floor/TileMap.h"', "client/popups may not include"),
            ("client/data/UserInfo.cpp", '#include "UserInfo.h"', "names no file from the repository root"),
        ]
        for path, line, report in cases:
            with self.subTest(path=path, line=line):
                self.setUp()
                self.plant(path, line)
                result = run("--root", self.tree)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(path + ":", result.stdout)
                self.assertIn(report, result.stdout)

    def test_includes_down_the_layers_pass(self):
        self.plant("client/stages/CStage.cpp", '#include "client/gui/widgets/dialog/KepGuiDialog.h"')
        self.plant("client/popups/common/PopupText.cpp", '#include "client/Tennis/tables/CBallFlight.h"')
        self.plant("client/MapMgr/floor/TileMap.cpp", '#include "client/Tennis/tables/CBallFlight.h"')
        self.plant("client/MapMgr/floor/TileMap.cpp", '#include "client/popups/common/PopupText.h"')
        self.plant("client/stages/CStage.cpp", '#include "client/MapMgr/floor/TileMap.h"')
        self.plant("engine/scene/KepEngine.cpp", '#include "engine/foundation/KepTrace.h"')
        result = run("--root", self.tree)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_reach_lists_the_folders_below(self):
        result = run("--reach", "client/gui/widgets")
        self.assertEqual(result.returncode, 0, result.stderr)
        reach = result.stdout.strip().split(";")
        self.assertIn("client/net", reach)
        self.assertIn("engine/include", reach)
        self.assertNotIn("client/gui/windows", reach)
        self.assertNotIn("client/stages", reach)
        self.assertNotIn("engine/foundation", reach)
        self.assertNotEqual(run("--reach", "client/nowhere").returncode, 0)


if __name__ == "__main__":
    unittest.main()
