"""tools/wine-run takes a test program's own result when Wine's server kills the program after it
wrote that result, and still fails one killed before it did."""

import os
import stat
import subprocess
import tempfile
import unittest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WINE_RUN = os.path.join(TOP, "tools", "wine-run")

# Stands in for Wine's loader: does what its first argument says with the result file the test
# program would write (tools/wine-run hands it over as a Windows path on drive Z:).
LOADER = r"""#!/usr/bin/env bash
file=${KORVEL_EXIT_STATUS_FILE#Z:}
file=${file//\\//}
case "$1" in
  write-then-killed) echo "$2" >"$file"; kill -9 $$ ;;
  killed) kill -9 $$ ;;
  write-then-exit) echo "$2" >"$file"; exit "$3" ;;
  exit) exit "$2" ;;
esac
"""


class WineRunTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        loader = os.path.join(self.temp.name, "loader")
        with open(loader, "w") as f:
            f.write(LOADER)
        os.chmod(loader, os.stat(loader).st_mode | stat.S_IXUSR)
        prefix = os.path.join(self.temp.name, "prefix")
        os.makedirs(prefix)
        open(os.path.join(prefix, ".korvel-ready"), "w").close()
        self.env = dict(os.environ, KORVEL_WINE_LOADER=loader, KORVEL_WINEPREFIX=prefix,
                        KORVEL_CACHE=os.path.join(self.temp.name, "cache"), DISPLAY=":0",
                        TMPDIR=self.temp.name)
        for name in ("KORVEL_SCREEN_LANE", "CTEST_RESOURCE_GROUP_COUNT"):
            self.env.pop(name, None)

    def test_status(self):
        cases = [
            (["write-then-killed", "0"], 0),
            (["write-then-killed", "1"], 1),
            (["killed"], 137),
            (["write-then-killed", "garbage"], 137),
            (["exit", "3"], 3),
            (["write-then-exit", "0", "4"], 4),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                run = subprocess.run([WINE_RUN, *args], env=self.env, capture_output=True, text=True)
                self.assertEqual(run.returncode, expected, run.stderr)

    def test_leaves_no_result_file(self):
        subprocess.run([WINE_RUN, "write-then-killed", "0"], env=self.env, capture_output=True)
        self.assertEqual([n for n in os.listdir(self.temp.name) if n.startswith("korvel-exit")], [])


if __name__ == "__main__":
    unittest.main()
