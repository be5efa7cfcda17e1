"""tools/wine-run takes a test program's own result when Wine's server kills the program after it
wrote that result, or when the program hangs on its way out after it, and still fails one killed
before it did."""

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
  write-then-hang) echo "$2" >"$file"; exec sleep 600 ;;
  hang) exec sleep 600 ;;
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

    def test_ends_a_program_that_wrote_its_result_but_does_not_exit(self):
        env = dict(self.env, KORVEL_EXIT_GRACE="1")
        run = subprocess.run([WINE_RUN, "write-then-hang", "2"], env=env, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertIn("did not exit within 1 s", run.stderr)

    def test_leaves_a_program_without_a_result_running_until_it_is_stopped(self):
        env = dict(self.env, KORVEL_EXIT_GRACE="1")
        program = subprocess.Popen([WINE_RUN, "hang"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with self.assertRaises(subprocess.TimeoutExpired):
            program.wait(timeout=3)
        program.terminate()
        # The stop reaches the program too: nothing is left to hold the output open.
        program.communicate(timeout=30)
        self.assertNotEqual(program.returncode, 0)

    def test_leaves_no_result_file(self):
        subprocess.run([WINE_RUN, "write-then-killed", "0"], env=self.env, capture_output=True)
        self.assertEqual([n for n in os.listdir(self.temp.name) if n.startswith("korvel-exit")], [])


if __name__ == "__main__":
    unittest.main()
