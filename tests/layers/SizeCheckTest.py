#!/usr/bin/env python3
"""The size check on a small tree of its own: files, functions and classes at and over their
limits, in every folder it covers, and the list of what is kept whole, whose entries must each
name one thing that is still there, still over its limit and within the entry's ceiling."""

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
    ("a table kept whole", {"src/a/Table.cpp": function("table", 400)},
     {"src/a/Table.cpp:table": (400, "one table")}, []),
    ("a table kept whole grown past its ceiling", {"src/a/Table.cpp": function("table", 401)},
     {"src/a/Table.cpp:table": (400, "one table")},
     ["src/a/Table.cpp:1: table is 401 lines (past its ceiling: kept whole up to 400"]),
    ("a file kept whole grown past its ceiling", {"tests/a/Cases.cpp": lines(901)},
     {"tests/a/Cases.cpp": (900, "one table of cases")}, ["tests/a/Cases.cpp: 901 lines (past its ceiling"]),
    ("an entry that no longer matches", {"src/a/Table.cpp": function("table", 40)},
     {"src/a/Table.cpp:table": (400, "one table")},
     ["KEPT_WHOLE lists src/a/Table.cpp:table, which is within its limit"]),
    ("a class at its limit over three files", {"src/a/Big.h": "class Big {\n" + function("inlined", 100) + "};\n",
                                              "src/a/Big.cpp": members("Big", 4), "src/a/BigMore.cpp": members("Big", 3)},
     {}, []),
    ("entries whose file, function or class is gone, stale as a permitted caller that calls nothing",
     {"src/a/Table.cpp": function("renamedTable", 40), "src/a/Big.cpp": members("Big", 2)},
     {"src/a/Gone.cpp": (900, "one table of cases"), "src/a/Table.cpp:table": (400, "one table"),
      "src/a/Moved.cpp:table": (400, "one table"), "class Gone": (900, "one state machine"),
      "bases of Big": (12, "answers many")},
     ["scripts/check-sizes: KEPT_WHOLE keeps bases of Big whole, and no class Big is declared: take it off the list",
      "scripts/check-sizes: KEPT_WHOLE keeps class Gone whole, and no class Gone is declared: take it off the list",
      "scripts/check-sizes: KEPT_WHOLE keeps src/a/Gone.cpp whole, and there is no such file: take it off the list",
      "scripts/check-sizes: KEPT_WHOLE keeps src/a/Moved.cpp:table whole, and there is no file src/a/Moved.cpp",
      "scripts/check-sizes: KEPT_WHOLE keeps src/a/Table.cpp:table whole, and src/a/Table.cpp defines no function "
      "table: take it off the list"]),
    ("a class kept whole whose members are left after its declaration went, within the limit",
     {"src/a/Big.cpp": members("Big", 2)}, {"class Big": (900, "one state machine")},
     ["scripts/check-sizes: KEPT_WHOLE lists class Big, which is within its limit now"]),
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
     {"class Big": (900, "one state machine"), "bases of Big": (12, "answers many")},
     ["KEPT_WHOLE lists bases of Big, which is within its limit"]),
    ("a class kept whole grown past its ceiling",
     {"src/a/Big.h": "class Big {};\n", "src/a/Big.cpp": members("Big", 7), "src/a/BigMore.cpp": members("Big", 7)},
     {"class Big": (900, "one state machine")},
     ["src/a/Big.h: class Big has 1400 lines of member functions (past its ceiling: kept whole up to 900 in "
      "KEPT_WHOLE of scripts/check-sizes) in src/a/Big.cpp, src/a/BigMore.cpp"]),
    ("a class kept whole given a base past its ceiling", {"src/a/Screen.h": bases("Screen", 13)},
     {"bases of Screen": (12, "answers many")},
     ["src/a/Screen.h:1: class Screen has 13 bases (past its ceiling: kept whole up to 12"]),
    ("a class kept whole at its ceiling",
     {"src/a/Screen.h": bases("Screen", 12), "src/a/Big.cpp": members("Big", 7), "src/a/BigMore.cpp": members("Big", 2)},
     {"bases of Screen": (12, "answers many"), "class Big": (900, "one state machine")}, []),
    ("entries that are patterns let nothing off, and are named",
     {"src/a/Big.cpp": members("Big", 7), "src/a/BigMore.cpp": members("Big", 2),
      "src/a/Table.cpp": function("table", 400)},
     {"class *": (900, "every class"), "src/a/*.cpp:table": (400, "every table"), "class Big Small": (900, "two")},
     ["KEPT_WHOLE lists 'class *', which names no single", "KEPT_WHOLE lists 'class Big Small', which names no single",
      "KEPT_WHOLE lists 'src/a/*.cpp:table', which names no single", "src/a/Big.cpp: class Big has 900 lines of member functions (at most 800)",
      "src/a/Table.cpp:1: table is 400 lines"]),
    ("an entry without its ceiling, and one whose ceiling is within the limit",
     {"src/a/Big.cpp": members("Big", 7), "src/a/BigMore.cpp": members("Big", 2), "src/a/Screen.h": bases("Screen", 11)},
     {"class Big": "one state machine", "bases of Screen": (10, "answers many")},
     ["KEPT_WHOLE lists bases of Screen with the ceiling 10, which is within the limit of 10",
      "KEPT_WHOLE lists class Big without its ceiling and reason"]),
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
