#!/usr/bin/env python3
"""The size check on a small tree of its own: files, functions and classes at and over their
limits, in every folder it covers, and the list of what is kept whole, whose entries must each
still match something over its limit."""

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


def members(cls, count, lines_each=100):
    """`count` member functions of `cls` defined outside it, each that many lines."""
    return "".join(function(f"{cls}::part{i}", lines_each) for i in range(count))


def bases(cls, count):
    """A class with that many bases, one of them a template of two arguments."""
    listed = ["public Pair<int, int>"] + [f"public Base{i}" for i in range(count - 1)]
    return f"class {cls} :\n    " + ",\n    ".join(listed) + " {\n};\n"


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
    ("a class at its limit over three files", {"src/a/Big.h": "class Big {\n" + function("inlined", 100) + "};\n",
                                              "src/a/Big.cpp": members("Big", 4), "src/a/BigMore.cpp": members("Big", 3)},
     {}, []),
    ("a class over its limit split over two sources of short files",
     {"src/a/Big.h": "class Big {\n" + function("inlined", 101) + "};\n", "src/a/Big.cpp": members("Big", 4),
      "src/a/BigMore.cpp": members("Big", 3)}, {},
     ["src/a/Big.h: class Big has 801 lines of member functions (at most 800) in src/a/Big.cpp, src/a/Big.h, "
      "src/a/BigMore.cpp"]),
    ("two classes of one name, a stand-in beside the real one, measured apart",
     {"src/a/Row.h": "class Row {};\n", "src/a/Row.cpp": members("Row", 5),
      "tests/a/RowStandIn.h": "class Row {};\n", "tests/a/RowStandIn.cpp": members("Row", 4)}, {}, []),
    ("a class with too many bases",
     {"src/a/Screen.h": bases("Screen", 11) + bases("Widget", 10)}, {},
     ["src/a/Screen.h:1: class Screen has 11 bases (at most 10)"]),
    ("a class kept whole, and an entry for bases it no longer has",
     {"src/a/Big.h": "class Big : public A {};\n", "src/a/Big.cpp": members("Big", 5), "src/a/BigMore.cpp": members("Big", 4)},
     {"class Big": "one state machine", "bases of Big": "answers many"},
     ["KEPT_WHOLE lists bases of Big, which is within its limit"]),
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
