#!/usr/bin/env python3
"""The size check on a small tree of its own: files and functions at and over their limits, in
every folder it covers, and the list of what is kept whole, whose entries must each still match
something over its limit."""

import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-sizes")
loader = importlib.machinery.SourceFileLoader("check_sizes", SCRIPT)
sizes = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_sizes", loader))
loader.exec_module(sizes)


def function(name, lines):
    """A definition of exactly that many lines."""
    return f"int {name}() {{\n" + "    work();\n" * (lines - 2) + "}\n"


def lines(count):
    return "// a line\n" * count


# (what, files, kept whole, the problems' texts; empty: none)
CASES = [
    ("files and functions at their limits", {"src/a/A.cpp": lines(700) + function("f", 100),
                                             "tests/a/ATest.cpp": function("g", 150)}, {}, []),
    ("a file over its limit in each folder",
     {f"{top}/a/A.cpp": lines(801) for top in ("src", "portal", "platform", "apps", "tests")}, {},
     [f"{top}/a/A.cpp: 801 lines" for top in ("apps", "platform", "portal", "src", "tests")]),
    ("a function over its limit", {"tests/a/ATest.cpp": function("tooLong", 151)}, {},
     ["tests/a/ATest.cpp:1: tooLong is 151 lines"]),
    ("a table kept whole", {"src/a/Table.cpp": function("table", 400)}, {"src/a/Table.cpp:table": "one table"}, []),
    ("an entry that no longer matches", {"src/a/Table.cpp": function("table", 40)},
     {"src/a/Table.cpp:table": "one table"}, ["KEPT_WHOLE lists src/a/Table.cpp:table, which is within its limit"]),
]


class SizeCheck(unittest.TestCase):
    def test_cases(self):
        for what, files, kept, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                        f.write(text)
                saved, sizes.KEPT_WHOLE = sizes.KEPT_WHOLE, kept
                try:
                    problems = sizes.check(root)
                finally:
                    sizes.KEPT_WHOLE = saved
                self.assertEqual(len(problems), len(expected), problems)
                for problem, text in zip(sorted(problems), expected):
                    self.assertIn(text, problem)


if __name__ == "__main__":
    sys.exit(unittest.main())
