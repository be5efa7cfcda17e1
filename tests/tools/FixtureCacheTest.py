"""tools/fixture-cache makes a folder again when an input's contents, the tool or the commands
changed, reuses it when only times or the checkout's place changed, and stores nothing a failed
command made."""

import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIXTURE_CACHE = os.path.join(TOP, "tools", "fixture-cache")

# Stands in for the data tool: copies its input folder into OUT, marks its own version, and counts
# its runs in a file outside the checkout.
TOOL = """import os, shutil, sys
data, out, runs = sys.argv[1:4]
with open(runs, "a") as log:
    log.write("run\\n")
if len(sys.argv) > 4 and sys.argv[4] == "fail":
    open(os.path.join(out, "half.txt"), "w").close()
    sys.exit(3)
shutil.copytree(data, os.path.join(out, "copy"))
with open(os.path.join(out, "tool.txt"), "w") as mark:
    mark.write(VERSION)
"""


def load_script():
    loader = importlib.machinery.SourceFileLoader("fixture_cache", FIXTURE_CACHE)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("fixture_cache", loader))
    loader.exec_module(module)
    return module


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def contents(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name)) as file:
                found[os.path.relpath(os.path.join(root, name), folder)] = file.read()
    return found


class FixtureCacheTest(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.top = temp.name
        self.cache = os.path.join(self.top, "cache")
        self.runs = os.path.join(self.top, "runs.log")
        self.checkout = self.make_checkout("checkout")

    def make_checkout(self, name):
        checkout = os.path.join(self.top, name)
        write(os.path.join(checkout, "data", "a.txt"), "a")
        write(os.path.join(checkout, "data", "sub", "b.txt"), "b")
        write(os.path.join(checkout, "tools", "tool.py"), "VERSION = '1'\n" + TOOL)
        return checkout

    def make(self, checkout=None, extra=(), inputs=("data", "tools")):
        """Runs the cache's command; its status, the folder made and the tool's runs so far."""
        checkout = checkout or self.checkout
        build = os.path.join(checkout, "build", "x86_64")
        out = os.path.join(build, "fixtures", "sample")
        command = [sys.executable, FIXTURE_CACHE, "--source", checkout, "--build", build, "--out", out,
                   "--inputs", *(os.path.join(checkout, path) for path in inputs),
                   "--run", sys.executable, os.path.join(checkout, "tools", "tool.py"),
                   os.path.join(checkout, "data"), out, self.runs, *extra]
        run = subprocess.run(command, env=dict(os.environ, KORVEL_CACHE=self.cache), capture_output=True, text=True)
        made = contents(out) if os.path.isdir(out) else None
        with open(self.runs) if os.path.exists(self.runs) else open(os.devnull) as log:
            return run, made, len(log.readlines())

    def entries(self):
        folder = os.path.join(self.cache, "fixtures")
        return sorted(name for name in os.listdir(folder) if not name.startswith(".")) if os.path.isdir(folder) else []

    def test_makes_the_folder_again_only_when_contents_tool_or_commands_changed(self):
        checkout = lambda *parts: os.path.join(self.checkout, *parts)

        def same_size_and_time(path, text):
            times = os.stat(path)
            write(path, text)
            os.utime(path, ns=(times.st_atime_ns, times.st_mtime_ns))

        cases = [
            ("nothing changed", lambda: None, (), False),
            ("only the input's time changed", lambda: os.utime(checkout("data", "a.txt"), (1, 1)), (), False),
            ("Python left its module cache beside the tool",
             lambda: write(checkout("tools", "__pycache__", "tool.cpython.pyc"), "x"), (), False),
            ("a file changed, its size and time kept", lambda: same_size_and_time(checkout("data", "a.txt"), "z"), (), True),
            ("a file added to an input folder", lambda: write(checkout("data", "sub", "c.txt"), "c"), (), True),
            ("a file renamed", lambda: os.rename(checkout("data", "a.txt"), checkout("data", "c.txt")), (), True),
            ("the tool changed", lambda: same_size_and_time(checkout("tools", "tool.py"),
                                                            "VERSION = '2'\n" + TOOL), (), True),
            ("a command's argument changed", lambda: None, ("more",), True),
        ]
        for name, change, extra, remade in cases:
            with self.subTest(name):
                shutil.rmtree(self.top)
                self.checkout = self.make_checkout("checkout")
                run, first, _ = self.make()
                self.assertEqual(0, run.returncode, run.stderr)
                change()
                run, second, runs = self.make(extra=extra)
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(2 if remade else 1, runs)
                # What the second build holds is what the tool makes from the inputs as they are now.
                expected = contents(checkout("data"))
                expected = {os.path.join("copy", path): text for path, text in expected.items()}
                with open(checkout("tools", "tool.py")) as tool:
                    expected["tool.txt"] = tool.readline().split("'")[1]
                self.assertEqual(expected, second)
                self.assertEqual(2 if remade else 1, len(self.entries()))

    def test_another_checkout_of_the_same_contents_reuses_the_folder(self):
        self.make()
        other = self.make_checkout("elsewhere")
        os.utime(os.path.join(other, "data", "a.txt"), (5, 5))
        run, made, runs = self.make(checkout=other)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertEqual(1, runs)
        self.assertIn("reused", run.stdout)
        self.assertEqual({"copy/a.txt": "a", "copy/sub/b.txt": "b", "tool.txt": "1"}, made)

    def test_a_failed_command_stores_nothing_and_its_status_is_the_result(self):
        run, _, _ = self.make(extra=("fail",))
        self.assertEqual(3, run.returncode)
        self.assertEqual([], self.entries())
        run, made, runs = self.make(extra=("fail",))
        self.assertEqual((3, 2), (run.returncode, runs))

    def test_what_was_in_the_folder_before_is_neither_stored_nor_kept(self):
        out = os.path.join(self.checkout, "build", "x86_64", "fixtures", "sample")
        for remade in (True, False):
            with self.subTest(remade=remade):
                write(os.path.join(out, "stale.txt"), "old")
                run, made, _ = self.make()
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertNotIn("stale.txt", made)

    def test_refuses_commands_reading_a_source_no_input_holds(self):
        run, _, runs = self.make(inputs=("data",))
        self.assertNotEqual(0, run.returncode)
        self.assertIn("tool.py is read by the commands but is not an input", run.stderr)
        self.assertEqual(0, runs)

    def test_keeps_only_the_most_recently_used_folders(self):
        keep = load_script().KEEP
        folder = os.path.join(self.cache, "fixtures")
        for number in range(keep):
            os.makedirs(os.path.join(folder, f"old{number:03}"))
            os.utime(os.path.join(folder, f"old{number:03}"), (1000 + number, 1000 + number))
        run, _, _ = self.make()
        self.assertEqual(0, run.returncode, run.stderr)
        entries = self.entries()
        self.assertEqual(keep, len(entries))
        self.assertNotIn("old000", entries)
        self.assertIn("old001", entries)


if __name__ == "__main__":
    unittest.main()
