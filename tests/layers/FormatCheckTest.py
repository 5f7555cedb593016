#!/usr/bin/env python3
"""The format check on a small git tree of its own, under the repository's .clang-format: a file
not formatted so in any folder it covers is named with the command that formats it; files it does
not cover are left alone; a formatter that cannot work fails the check instead of passing it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-format")
TOPS = ("src", "platform", "portal", "apps", "tests", "bench", "fuzz")

FORMATTED = "int f() { return 1; }\n"
UNFORMATTED = "int  f( ) {return 1;}\n"

# (what, tracked files, untracked files, .clang-format (None: the repository's), exit code,
#  the files it must name)
CASES = [
    ("formatted files", {"src/a/A.cpp": FORMATTED, "tests/a/A.h": FORMATTED}, {}, None, 0, []),
    ("a file not formatted in each folder", {f"{top}/a/A.cpp": UNFORMATTED for top in TOPS}, {}, None, 1,
     [f"{top}/a/A.cpp" for top in TOPS]),
    ("files outside the folders, and one not tracked",
     {"resources/A.cpp": UNFORMATTED, "src/a/A.cpp": FORMATTED}, {"src/a/Generated.cpp": UNFORMATTED}, None, 0, []),
    ("a .clang-format the formatter cannot read", {"src/a/A.cpp": FORMATTED}, {}, "BasedOnStyle: [", 2, []),
]


class FormatCheck(unittest.TestCase):
    def run_case(self, tracked, untracked, style):
        with tempfile.TemporaryDirectory() as root:
            if style is None:
                shutil.copy(os.path.join(ROOT, ".clang-format"), root)
            else:
                with open(os.path.join(root, ".clang-format"), "w", encoding="utf-8") as f:
                    f.write(style + "\n")
            for path, text in {**tracked, **untracked}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            subprocess.run(["git", "init", "-q", root], check=True)
            subprocess.run(["git", "-C", root, "add", "--", *tracked], check=True)
            done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            return done.returncode, [line for line in done.stdout.splitlines() if not line.startswith("format:")]

    def test_cases(self):
        for what, tracked, untracked, style, code, named in CASES:
            with self.subTest(what):
                returned, lines = self.run_case(tracked, untracked, style)
                self.assertEqual(returned, code, lines)
                self.assertEqual(len(lines), len(named), lines)
                for line, path in zip(lines, sorted(named)):
                    self.assertTrue(line.startswith(path + ": "), line)
                    self.assertRegex(line, r"clang-format(-14)? -i " + path + "$")


if __name__ == "__main__":
    sys.exit(unittest.main())
