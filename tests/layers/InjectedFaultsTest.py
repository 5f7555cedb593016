#!/usr/bin/env python3
"""The layer and size checks over the real tree, each with one fault injected into a file of the
detail screen, of its tests or of its benchmark, or into what the checks' own lists name (a class
kept whole up to its ceiling, a permitted caller): no file is let off and no entry outlives its
reason, so each fault fails its check and names the file (or, for an entry left behind by what it
named, the list).

    tests/layers/InjectedFaultsTest.py --map build/layers/targets.tsv
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MAP = os.path.join(ROOT, "build", "layers", "targets.tsv")
TOPS = ("platform", "src", "portal", "apps", "tests", "bench")


def text_of(path):
    if not os.path.exists(os.path.join(ROOT, path)):
        return None
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def long_function(name, lines):
    body = "".join(f"    total += {i};\n" for i in range(lines))
    return f"\nint {name}() {{\n    int total = 0;\n{body}    return total;\n}}\n"


def more_of_the_screen(t):
    """A new source of 700 lines of the detail screen's member functions, each short."""
    return '#include "detail/JVInfoViewController.h"\n' + "".join(
        long_function(f"JVInfoViewController::injectedPart{i}", 96) for i in range(7))


def more_of_the_hub(t):
    """A new source of 500 lines of the request hub's member functions, each short: the hub is kept
    whole, but only up to its ceiling."""
    return '#include "api/DataEngine.h"\n' + "".join(
        long_function(f"DataEngine::injectedPart{i}", 96) for i in range(5))


# (what, the file changed (or added: its old text is empty), its new text from the old, the check,
# the text its problem must hold[, {"beside": files added beside it, "names": what the problem names
# instead of the file changed}])
CASES = [
    ("the screen takes the hub from its shared instance", "src/detail/JVInfoViewController.cpp",
     lambda t: t + "\nvoid injectedReload() { DataEngine::sharedInstance().cancelTask(nullptr); }\n", "layers",
     "DataEngine::sharedInstance() outside its owner"),
    ("a part of the screen takes the theme from its shared instance", "src/detail/JVInfoContentRows.cpp",
     lambda t: t + "\nvoid injectedTheme() { ThemeManager::sharedInstance(); }\n", "layers",
     "ThemeManager::sharedInstance() outside its owner"),
    ("a part of the screen includes another subsystem's screen", "src/detail/JVInfoMediaActions.cpp",
     lambda t: '#include "media/JVAlbumViewController.h"\n' + t, "layers", "a screen of media"),
    ("the screen's header includes another subsystem's screen", "src/detail/JVInfoViewController.h",
     lambda t: t.replace('#include "ui/JVRouter.h"', '#include "ui/JVRouter.h"\n#include "timeline/JVMeAtMeInfoListViewController.h"'),
     "layers", "a screen of timeline"),
    ("a function of 300 lines in the screen", "src/detail/JVInfoViewController.cpp",
     lambda t: t + long_function("injectedLongFunction", 300), "sizes", "injectedLongFunction is 304 lines"),
    ("a part of the screen grown past 800 lines", "src/detail/JVInfoVoteActions.cpp",
     lambda t: t + "\n" * 800, "sizes", "src/detail/JVInfoVoteActions.cpp: "),
    ("700 more lines of the screen in a file of their own", "src/detail/JVInfoViewControllerMore.cpp",
     more_of_the_screen, "sizes", "class JVInfoViewController has "),
    ("the screen given three more bases", "src/detail/JVInfoViewController.h",
     lambda t: t.replace("public JVInfoListOwner {", "public JVInfoListOwner, public A, public B, public C {"),
     "sizes", "class JVInfoViewController has 11 bases"),
    ("the request hub, kept whole, 500 lines past what it measures", "src/api/DataEngineMore.cpp",
     more_of_the_hub, "sizes", "past its ceiling"),
    ("a twelfth base on the user page, kept whole at eleven", "src/people/screens/users/JVUserViewController.h",
     lambda t: t.replace("public JVUserTabBarDelegate {", "public JVUserTabBarDelegate, public Twelfth {"),
     "sizes", "class JVUserViewController has 12 bases (past its ceiling"),
    ("the screens' accessor reaches the theme otherwise, and stays permitted to take its shared instance",
     "src/ui/ScreenServices.cpp", lambda t: t.replace("ThemeManager::sharedInstance()", "ThemeManager::current()"),
     "layers", "SERVICE_OWNERS lets src/ui/ScreenServices.cpp call ThemeManager::sharedInstance(), and none does"),
    ("the screen's test includes a helper of a folder of tests other than the support",
     "tests/detail/InfoScreenTest.cpp", lambda t: '#include "common/Steps.h"\n' + t, "layers",
     'includes "common/Steps.h" of another folder of tests', {"beside": {"tests/common/Steps.h": "void step();\n"}}),
    ("a test shows the screen on a window of its own", "tests/detail/InfoScreenOwnWindowTest.cpp",
     lambda t: '#include "detail/JVInfoViewController.h"\n#include "support/ui/UiDriver.h"\n'
               "void injected(pftest::UiDriver& ui) {\n"
               "    ui.window().setRootViewController(pf::make<JVInfoViewController>());\n}\n",
     "layers", "shows the screen JVInfoViewController without the screen fixture"),
    ("the screen's test overrides the hub's address itself", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + '\nvoid injectedOverride() { pf::Configuration::setOverride("APIBaseURL", "https://127.0.0.1:1"); }\n',
     "layers", "Configuration::setOverride outside tests/support/"),
    ("the screen's test installs the real text measurer for good", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + "\nvoid injectedMeasurer() { RichInfoTextMeasurer::install(); }\n", "layers",
     "RichInfoTextMeasurer::install installs a process-wide service for good"),
    ("the screen's test points the hub at its server itself", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + '\nvoid injectedAddress() { setenv("K5_API_BASE_URL", "https://127.0.0.1:1", 1); }\n', "layers",
     "sets the address K5_API_BASE_URL itself"),
    ("the screen's test trusts its server's CA for good", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + '\nvoid injectedCa() { pf::HttpConfiguration::setExtraCaFile("/tmp/ca.pem"); }\n', "layers",
     "HttpConfiguration::setExtraCaFile sets the CA the HTTP client trusts"),
    ("the screen's test reads the console through a sink over its locals", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + "\nvoid injectedSink(std::vector<std::string>& lines) {\n"
                   "    ZVConsole::setSink([&](std::string_view s) { lines.emplace_back(s); });\n}\n", "layers",
     "ZVConsole::setSink sets the console's sink"),
    ("the screen's test sets the log's level for good", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + "\nvoid injectedLevel() { ZVSetLogLevel(7); }\n", "layers", "ZVSetLogLevel sets the log's level"),
    ("the screen's test trusts its server's CA through the environment", "tests/detail/InfoScreenActionsTest.cpp",
     lambda t: t + '\nvoid injectedCaFile() { setenv("PF_EXTRA_CA_FILE", "/tmp/ca.pem", 1); }\n', "layers",
     'sets the CA file PF_EXTRA_CA_FILE itself: trust the test\'s server\'s CA with pftest::TrustedCa '
     '("support/net/TrustedCa.h")'),
    ("the screen's benchmark installs the real text measurer for good", "bench/detail/DetailBench.cpp",
     lambda t: t + "\nvoid injectedMeasurer() { RichInfoTextMeasurer::install(); }\n", "layers",
     "RichInfoTextMeasurer::install installs a process-wide service for good"),
    ("the screen's benchmark trusts a CA for good", "bench/detail/DetailBench.cpp",
     lambda t: t + '\nvoid injectedCa() { pf::HttpConfiguration::setExtraCaFile("/tmp/ca.pem"); }\n', "layers",
     "HttpConfiguration::setExtraCaFile sets the CA the HTTP client trusts"),
    ("the screen's benchmark points the hub through the environment", "bench/detail/DetailBench.cpp",
     lambda t: t + '\nvoid injectedAddress() { setenv("K5_API_BASE_URL", "https://127.0.0.1:1", 1); }\n', "layers",
     "sets the address K5_API_BASE_URL itself"),
    ("the cold start points its program otherwise, and stays a program starter", "bench/app/ColdStartBench.cpp",
     lambda t: t.replace('setenv("', 'environment.set("'), "layers",
     "PROGRAM_STARTERS lets bench/app/ColdStartBench.cpp set the services' addresses in the environment, and none "
     "does"),
    ("the user page renamed with a base fewer, its bases still kept whole under the old name",
     "src/people/screens/users/JVUserViewController.h",
     lambda t: t.replace("class JVUserViewController :", "class JVUserPage :").replace("public JVMeHomePage,", ""),
     "sizes",
     "KEPT_WHOLE keeps bases of JVUserViewController whole, and no class JVUserViewController is declared",
     {"names": "scripts/check-sizes"}),
]


class InjectedFaults(unittest.TestCase):
    """Each check runs as the suite runs it, on a copy of the tree with the fault in place."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        for top in TOPS:
            shutil.copytree(os.path.join(ROOT, top), os.path.join(cls.scratch.name, top), symlinks=True)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def run_check(self, check):
        args = [sys.executable, os.path.join(ROOT, "scripts", "check-" + check), "--root", self.scratch.name]
        if check == "layers":
            args += ["--map", MAP]
        done = subprocess.run(args, capture_output=True, text=True)
        return done.returncode, [line for line in done.stdout.splitlines() if not line.startswith(("layer rule:", "sizes:"))]

    def test_the_copy_passes(self):
        for check in ("layers", "sizes"):
            with self.subTest(check):
                self.assertEqual(self.run_check(check), (0, []))

    def test_each_fault_fails_its_check(self):
        for what, path, change, check, expected, *options in CASES:
            with self.subTest(what):
                options = options[0] if options else {}
                beside = options.get("beside", {})
                target = os.path.join(self.scratch.name, path)
                original = text_of(path)
                added = [os.path.join(self.scratch.name, p) for p in beside]
                for p, text in beside.items():
                    os.makedirs(os.path.dirname(os.path.join(self.scratch.name, p)), exist_ok=True)
                    with open(os.path.join(self.scratch.name, p), "w", encoding="utf-8") as f:
                        f.write(text)
                with open(target, "w", encoding="utf-8") as f:
                    f.write(change(original or ""))
                try:
                    code, problems = self.run_check(check)
                finally:
                    for p in added:
                        os.remove(p)
                    if original is None:
                        os.remove(target)
                    else:
                        with open(target, "w", encoding="utf-8") as f:
                            f.write(original)
                self.assertEqual(code, 1, problems)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(options.get("names", path), problems[0])
                self.assertIn(expected, problems[0])


if __name__ == "__main__":
    if "--map" in sys.argv:
        at = sys.argv.index("--map")
        MAP = sys.argv[at + 1]
        del sys.argv[at:at + 2]
    sys.exit(unittest.main())
