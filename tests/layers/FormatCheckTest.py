#!/usr/bin/env python3
"""The format check on a small git tree of its own, under the repository's .clang-format: a file
not formatted so in any folder it covers is named with the command that formats it; files it does
not cover are left alone; a formatter that cannot work fails the check instead of passing it; and
the command it names formats a file without touching its raw strings."""

import os
import re
import shlex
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


# Raw strings of every kind the base style lays out as code (by delimiter, or as the argument of a
# function it knows), and plain ones, each written as no formatter would, in a file that is itself
# not formatted.
RAW_STRINGS = """\
int  f( ) {return 1;}
const char* kCode = R"cpp(
struct Registrar { explicit Registrar(const char* name); };
  class Plain { public: Plain() = default; };
)cpp";
const char* kShort = R"cc(int   x;)cc";
const char* kProto = R"proto(
  a:   1   b:2
)proto";
void g() {
    auto p = ParseTextProto(R"(a:   1   b:2)");
    auto q = EqualsProto(R"pb(
        a:   1
    )pb");
    auto r = run(R"sql(
CREATE TABLE   x (a    INT);
)sql", R"({"a":  [1,2]})");
}
"""
RAW = re.compile(r'R"([^()\\\s]{0,16})\((.*?)\)\1"', re.S)


class FormatCheck(unittest.TestCase):
    def run_case(self, tracked, untracked, style, then=None):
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
            lines = [line for line in done.stdout.splitlines() if not line.startswith("format:")]
            return (done.returncode, lines) + ((then(root, lines),) if then else ())

    def test_cases(self):
        for what, tracked, untracked, style, code, named in CASES:
            with self.subTest(what):
                returned, lines = self.run_case(tracked, untracked, style)
                self.assertEqual(returned, code, lines)
                self.assertEqual(len(lines), len(named), lines)
                for line, path in zip(lines, sorted(named)):
                    self.assertTrue(line.startswith(path + ": "), line)
                    self.assertRegex(line, r"clang-format(-14)? -i " + path + "$")

    def test_the_named_command_keeps_raw_strings_as_written(self):
        def format_as_told(root, lines):
            subprocess.run(shlex.split(lines[0].split("format it with: ")[1]), cwd=root, check=True)
            with open(os.path.join(root, "tests/a/RawTest.cpp"), encoding="utf-8") as f:
                text = f.read()
            again = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            return text, again.returncode

        self.assertEqual(len(RAW.findall(RAW_STRINGS)), 7)
        returned, lines, (text, again) = self.run_case({"tests/a/RawTest.cpp": RAW_STRINGS}, {}, None, format_as_told)
        self.assertEqual((returned, len(lines)), (1, 1), lines)
        self.assertIn("int f() { return 1; }", text)
        self.assertEqual(again, 0, text)
        self.assertEqual([m.group(0) for m in RAW.finditer(text)], [m.group(0) for m in RAW.finditer(RAW_STRINGS)])


if __name__ == "__main__":
    sys.exit(unittest.main())
