#!/usr/bin/env python3
"""The layer check on a small tree of its own: each case adds one file to a tree that passes and
says whether the check must fail, and on what."""

import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-layers")
loader = importlib.machinery.SourceFileLoader("check_layers", SCRIPT)
spec = importlib.util.spec_from_loader("check_layers", loader)
layers = importlib.util.module_from_spec(spec)
loader.exec_module(layers)

# target, folder, kind, declared targets, sources
MAP = [
    ("pf_ui", "platform/ui", "SHARED_LIBRARY", "", "platform/ui/ViewController.cpp"),
    ("api", "src/api", "SHARED_LIBRARY", "pf_ui", "src/api/DataEngine.cpp src/api/LoginEngine.cpp"),
    ("jvui", "src/ui", "SHARED_LIBRARY", "api pf_ui",
     "src/ui/ThemeManager.cpp src/ui/ScreenServices.cpp src/ui/JVBaseScreen.cpp src/ui/Widget.cpp"),
    ("compose", "src/compose", "SHARED_LIBRARY", "jvui", "src/compose/DraftStore.cpp"),
    ("compose_screens", "src/compose/screens", "SHARED_LIBRARY", "compose jvui",
     "src/compose/screens/JVWriteScreen.cpp src/compose/screens/JVTable_Drafts.cpp"),
    ("timeline", "src/timeline", "SHARED_LIBRARY", "jvui",
     "src/timeline/JVTimelineCell.cpp src/timeline/JVTopicScreen.cpp"),
    ("people", "src/people", "SHARED_LIBRARY", "timeline compose_screens jvui",
     "src/people/JVUserScreen.cpp src/people/JVUserCell.cpp"),
    ("k5_app", "src/app/delegate", "SHARED_LIBRARY", "people compose_screens",
     "src/app/delegate/AppDelegate.cpp"),
    ("test_people", "tests/people", "EXECUTABLE", "people", "tests/people/UserScreenTest.cpp tests/people/UserCellTest.cpp"),
    ("test_app", "tests/app", "EXECUTABLE", "k5_app", "tests/app/StartTest.cpp"),
]

FILES = {
    "platform/ui/ViewController.h": "namespace pf { class ViewController : public Responder {}; }",
    "platform/ui/ViewController.cpp": '#include "pf/ui/ViewController.h"',
    "src/api/DataEngine.h": "class DataEngine { public: static DataEngine& sharedInstance(); };",
    "src/api/DataEngine.cpp": '#include "api/DataEngine.h"\nDataEngine& DataEngine::sharedInstance();',
    "src/api/LoginEngine.cpp": '#include "api/DataEngine.h"\nvoid f() { DataEngine::sharedInstance(); }',
    "src/ui/ThemeManager.h": "class ThemeManager {};",
    "src/ui/ThemeManager.cpp": '#include "ui/ThemeManager.h"\nThemeManager& t() { return ThemeManager::sharedInstance(); }',
    "src/ui/ScreenServices.cpp": 'ThemeManager& theme() { return ThemeManager::sharedInstance(); }\n'
                                 'auto install = &JVRouter::setShared;',
    # The shared router's own setter, and the composition root installing the application's.
    "src/ui/JVRouter.cpp": 'void JVRouter::setShared(std::shared_ptr<JVRouter> r) {}',
    "src/ui/JVBaseScreen.h": '#include "pf/ui/ViewController.h"\nclass JVBaseScreen : public pf::ViewController {\n};',
    "src/ui/JVBaseScreen.cpp": '#include "ui/JVBaseScreen.h"',
    "src/ui/Widget.cpp": "",
    "src/compose/DraftStore.h": "class DraftStore {};",
    "src/compose/DraftStore.cpp": '#include "compose/DraftStore.h"',
    "src/compose/screens/JVWriteScreen.h":
        '#include "ui/JVBaseScreen.h"\nclass JVWriteScreen final\n    : public JVBaseScreen, public Other<int, int> {\n};',
    "src/compose/screens/JVWriteScreen.cpp": '#include "compose/screens/JVWriteScreen.h"',
    "src/compose/screens/JVTable_Drafts.h": "class JVTable_Drafts {};",
    "src/compose/screens/JVTable_Drafts.cpp": "",
    "src/timeline/JVTimelineCell.h": "class JVTimelineCell {};",
    "src/timeline/JVTimelineCell.cpp": '#include "timeline/JVTimelineCell.h"',
    "src/timeline/JVTopicScreen.h": '#include "ui/JVBaseScreen.h"\nclass JVListScreen : protected JVBaseScreen {};\n'
                                    'class JVTopicScreen\n    : public JVListScreen {\n};',
    "src/timeline/JVTopicScreen.cpp": "",
    "src/people/JVUserScreen.h": '#include "ui/JVBaseScreen.h"\nclass JVUserScreen : public JVBaseScreen {};',
    "src/people/JVUserScreen.cpp": '#include "people/JVUserScreen.h"\n#include "timeline/JVTimelineCell.h"\n'
                                   '#include "compose/DraftStore.h"',
    "src/people/JVUserCell.cpp": "",
    "src/app/delegate/AppDelegate.cpp": '#include "people/JVUserScreen.h"\n#include "compose/screens/JVWriteScreen.h"\n'
                                        'void start() { DataEngine::sharedInstance(); JVRouter::setShared(router); }',
    # A test reaches the services as the code does, and replaces them through the replacement; it
    # shows its screen on the screen fixture, and points services at its server through the support.
    "tests/people/UserScreenTest.cpp": '#include "people/JVUserScreen.h"\n#include "support/screens/ScreenTest.h"\n'
                                       '#include "support/base/ServiceAddress.h"\n'
                                       'void t() { ApiServices::currentRunInfo(); }\n'
                                       'ScreenServices::Replacement services({.router = router});\n'
                                       'void u() { show(pf::make<JVUserScreen>()); ui().tap(); }\n'
                                       'void v() { auto api = pftest::pointServiceAt("APIBaseURL", url); }\n'
                                       'pftest::Installed s(&JovaActionOnLoginManager::setServices, '
                                       '&JovaActionOnLoginManager::services, fake);\n'
                                       'const pftest::TrustedCa trusted(server.caFile());\n'
                                       'const pftest::ConsoleSink console(pftest::everyLogLine, '
                                       '[&](std::string_view s) { lines.emplace_back(s); });\n'
                                       'const pftest::LogLevel level(6);',
    "tests/support/screens/ScreenTest.h": '#include "support/ui/UiDriver.h"\nclass ScreenTest { UiDriver ui_; };',
    "tests/support/ui/UiDriver.h": "class UiDriver {};",
    "tests/support/base/ServiceAddress.cpp": 'void set(const char* k, const char* v) { pf::Configuration::setOverride(k, v); }',
    "tests/support/base/LoopbackOnly.cpp": 'void noServer() { for (auto& s : services) setenv(s.variable, s.address, 0); }',
    # The scoped helpers set the process-wide settings by hand, and put them back.
    "tests/support/net/TrustedCa.h": "TrustedCa(const std::string& f) : trusted_(&pf::HttpConfiguration::"
                                     "setExtraCaFile, &pf::HttpConfiguration::extraCaFile, f) {}",
    "tests/support/zvkits/ConsoleSink.cpp": "void f() { ZVConsole::setSink(nullptr); ZVSetLogLevel(7); }",
    "tests/support/app/AppProcess.cpp": 'void ProgramEnvironment::set(const std::string& n, const std::string& v) '
                                        '{ setenv(n.c_str(), v.c_str(), 1); }',
    # A test of the assembled program sees every subsystem, as the program does.
    "tests/people/UserCellTest.cpp": "",
    "tests/app/StartTest.cpp": '#include "timeline/JVTopicScreen.h"\n#include "compose/screens/JVWriteScreen.h"',
    # A benchmark sets what is the whole process's through the scoped helpers, as a test does; one
    # that starts the program as a process of its own points it through the environment.
    "bench/people/UserBench.cpp": '#include "support/base/Installed.h"\n'
                                  'const pftest::Installed m(&InfoTextMeasurer::install, &InfoTextMeasurer::current, '
                                  'std::make_shared<RichInfoTextMeasurer>());\n'
                                  'const auto receiver = pftest::pointServiceAt("QuantaflowReceiverURL", url);\n'
                                  'const pftest::TrustedCa trusted(server.caFile());\nconst pftest::LogLevel level(6);',
    "bench/app/StartBench.cpp": 'void point() { setenv("PF_EXTRA_CA_FILE", ca.c_str(), 1); '
                                'setenv("K5_API_BASE_URL", api.c_str(), 1); }',
}

# The lists of permitted callers for this tree: each entry permits a call the tree makes.
PERMITTED = {
    "SERVICE_OWNERS": {
        "DataEngine": {"targets": {"api"}, "files": []},
        "RunInfo": {"targets": set(), "files": []},
        "ThemeManager": {"targets": set(), "files": ["src/ui/ThemeManager.cpp", "src/ui/ScreenServices.cpp"]},
    },
    "SHARED_SETTERS": {name: [] for name in layers.SHARED_SETTERS} | {"JVRouter": ["src/ui/JVRouter.cpp"]},
    "REPLACEMENTS": ["src/ui/ScreenServices.cpp"],
    "PROGRAM_STARTERS": ["bench/app/StartBench.cpp"],
}

# (what is added or replaced, the target map's changes, the text the check must report or None[,
# the lists of permitted callers changed])
CASES = [
    ("the tree as it is", {}, None, None),
    ("an include of a target not declared",
     {"src/timeline/JVTimelineCell.cpp": '#include "compose/DraftStore.h"'}, None,
     "undeclared include of \"compose/DraftStore.h\": timeline does not declare compose"),
    ("an include of a target that builds on the includer",
     {"src/ui/Widget.cpp": '#include "people/JVUserScreen.h"'}, None,
     "upward include of \"people/JVUserScreen.h\": jvui does not declare people"),
    ("a declared include of another subsystem's screen",
     {"src/people/JVUserCell.cpp": '#include "timeline/JVTopicScreen.h"'}, None,
     "a screen of timeline"),
    ("a header of another subsystem's screens target",
     {"src/people/JVUserCell.cpp": '#include "compose/screens/JVTable_Drafts.h"'}, None,
     "a screen of compose"),
    ("the hub's shared instance in a screen",
     {"src/people/JVUserScreen.cpp": "void f() { DataEngine::sharedInstance().requestUser(); }"}, None,
     "DataEngine::sharedInstance() outside its owner"),
    ("the theme's shared instance in a kit's widget",
     {"src/ui/Widget.cpp": "auto& t = ThemeManager :: sharedInstance ();"}, None,
     "ThemeManager::sharedInstance() outside its owner"),
    ("the session's shared instance in a subsystem's store",
     {"src/compose/DraftStore.cpp": "auto u = RunInfo::sharedInstance().user();"}, None,
     "RunInfo::sharedInstance() outside its owner"),
    ("the session's shared instance in a test",
     {"tests/people/UserScreenTest.cpp": "void t() { RunInfo::sharedInstance().setUser(nullptr); }"}, None,
     "RunInfo::sharedInstance() outside its owner"),
    ("a test that sets the shared router itself",
     {"tests/people/UserScreenTest.cpp": "void t() { JVRouter::setShared(router); }"}, None,
     "JVRouter::setShared outside its owner and the composition root"),
    ("a subsystem that installs the platform's URL cache",
     {"src/compose/DraftStore.cpp": "void f() { pf::UrlCache :: setShared(cache); }"}, None,
     "UrlCache::setShared outside its owner and the composition root"),
    ("a kit that takes the image loader's setter by address",
     {"src/ui/Widget.cpp": "auto set = &WebImageManager::setSharedManager;"}, None,
     "WebImageManager::setSharedManager outside its owner"),
    ("a shared instance named only in comments",
     {"src/people/JVUserScreen.cpp": "// not DataEngine::sharedInstance()\n/* RunInfo::sharedInstance() */"}, None,
     None),
    ("a kit that declares a subsystem",
     {}, {"jvui": "api pf_ui timeline"}, "jvui declares timeline, a target of a higher layer"),
    ("a subsystem's test that includes another subsystem's screen",
     {"tests/people/UserScreenTest.cpp": '#include "timeline/JVTopicScreen.h"'}, None, "a screen of timeline"),
    ("a test that includes a target its program does not declare",
     {"tests/app/StartTest.cpp": '#include "people/JVUserScreen.h"'}, {"test_app": "compose_screens"},
     "undeclared include of \"people/JVUserScreen.h\": test_app does not declare people"),
    ("a header of a folder of tests that is not its own or the support",
     {"tests/common/Steps.h": "void step();", "tests/people/UserCellTest.cpp": '#include "common/Steps.h"'}, None,
     'includes "common/Steps.h" of another folder of tests'),
    ("a screen test on the fixture through a header of its own folder",
     {"tests/people/PeopleFixture.h": '#include "support/screens/ScreenTest.h"\nclass PeopleTest : public ScreenTest {};',
      "tests/people/UserScreenTest.cpp": '#include "PeopleFixture.h"\n#include "people/JVUserScreen.h"\n'
                                         'void t() { show(pf::make<JVUserScreen>()); ui().tap(); }'}, None, None),
    ("a screen test that shows the screen on a window of its own",
     {"tests/people/UserScreenTest.cpp": '#include "people/JVUserScreen.h"\n#include "support/ui/UiDriver.h"\n'
                                         'pftest::UiDriver ui;\nvoid t() {\n    auto nav = ZVPortraitNavigationController::'
                                         'withRootViewController(pf::make< ::JVUserScreen >());\n}'}, None,
     "shows the screen JVUserScreen without the screen fixture"),
    ("a test of the kit's own screen base on a window of its own",
     {"tests/people/UserCellTest.cpp": '#include "support/ui/UiDriver.h"\n'
                                       'pftest::UiDriver ui;\nvoid t() { ui.window().setRootViewController(pf::make<JVBaseScreen>()); }'},
     None, None),
    ("a test that points the hub at its server itself",
     {"tests/people/UserCellTest.cpp": 'void t() { setenv("K5_API_BASE_URL", server.baseUrl().c_str(), 1); }'}, None,
     "sets the address K5_API_BASE_URL itself"),
    ("a test that takes a share platform's address back itself",
     {"tests/people/UserCellTest.cpp": 'void t() { ::unsetenv( "K5_SHARE_SINAAPIBASE"); }'}, None,
     "sets the address K5_SHARE_SINAAPIBASE itself"),
    ("a test that overrides the hub's address itself",
     {"tests/people/UserCellTest.cpp": 'void t() { pf::Configuration::setOverride("APIBaseURL", server.baseUrl()); }'},
     None, "Configuration::setOverride outside tests/support/"),
    ("a test that points the statistics receiver through its own setter",
     {"tests/people/UserCellTest.cpp": "void t() { DAConfiguration::setReceiverUrl(portal->receiverUrl()); }"}, None,
     "DAConfiguration::setReceiverUrl outside tests/support/"),
    ("a support file that points the hub through the environment",
     {"tests/support/api/Fixture.h": 'void up() { setenv("K5_API_BASE_URL", server.baseUrl().c_str(), 1); }'}, None,
     "sets the address K5_API_BASE_URL in the environment, which outlives the test"),
    ("a test that installs the account services for good",
     {"tests/people/UserCellTest.cpp": "void t() { JovaActionOnLoginManager::setServices(fake); }"}, None,
     "JovaActionOnLoginManager::setServices installs a process-wide service for good"),
    ("a test that installs the real text measurer for good",
     {"tests/people/UserCellTest.cpp": "struct M { M() { RichInfoTextMeasurer::install(); } };"}, None,
     "RichInfoTextMeasurer::install installs a process-wide service for good"),
    ("a test that trusts its server's CA for good",
     {"tests/people/UserCellTest.cpp": "void t() { pf::HttpConfiguration::setExtraCaFile(server.caFile()); }"}, None,
     "HttpConfiguration::setExtraCaFile sets the CA the HTTP client trusts for the whole process for good"),
    ("a test that trusts its server's CA through the environment",
     {"tests/people/UserCellTest.cpp": 'void t() { setenv("PF_EXTRA_CA_FILE", server.caFile().c_str(), 1); }'}, None,
     'sets the CA file PF_EXTRA_CA_FILE itself: trust the test\'s server\'s CA with pftest::TrustedCa ("support/net/TrustedCa.h")'),
    ("a support file that trusts a CA through the environment",
     {"tests/support/api/Fixture.h": 'void up() { ::setenv("PF_EXTRA_CA_FILE", ca.c_str(), 1); }'}, None,
     "sets the CA file PF_EXTRA_CA_FILE in the environment, which outlives the test: trust the CA with pftest::TrustedCa"),
    ("a test that reads the console through a sink of its own",
     {"tests/people/UserCellTest.cpp": "void t() { ZVConsole :: setSink([&](std::string_view s) { lines.push_back(s); }); }"},
     None, "ZVConsole::setSink sets the console's sink for the whole process for good"),
    ("a test that sets the log's level for good",
     {"tests/people/UserCellTest.cpp": "struct T { T() { ZVSetLogLevel(7); } };"}, None,
     "ZVSetLogLevel sets the log's level for the whole process for good"),
    ("the code itself installs a service, as the composition root does",
     {"src/compose/DraftStore.cpp": "void f() { SendInfoTask::setImagePreparer(prepare); }"}, None, None),
    ("a test that sets a key, not an address",
     {"tests/people/UserCellTest.cpp": 'void t() { setenv("K5_QUANTAFLOW_APP_KEY", "k", 1); setenv("TZ", "UTC", 1); }'},
     None, None),
    ("the router's own file no longer sets it, and is still permitted to",
     {"src/ui/JVRouter.cpp": "JVRouter& JVRouter::shared() { return *router; }"}, None,
     "SHARED_SETTERS lets src/ui/JVRouter.cpp call JVRouter::setShared*, and none does"),
    ("the hub's owner no longer reaches the hub's shared instance, and is still permitted to",
     {"src/api/DataEngine.cpp": "", "src/api/LoginEngine.cpp": ""}, None,
     "SERVICE_OWNERS lets the target api call DataEngine::sharedInstance(), and none does"),
    ("a permitted file that calls nothing of what it is permitted",
     {}, None, "SERVICE_OWNERS lets src/ui/Widget.cpp call ThemeManager::sharedInstance(), and none does",
     {"SERVICE_OWNERS": {**PERMITTED["SERVICE_OWNERS"], "ThemeManager": {
         "targets": set(), "files": ["src/ui/ThemeManager.cpp", "src/ui/ScreenServices.cpp", "src/ui/Widget.cpp"]}}}),
    ("a permitted caller widened to a pattern",
     {}, None, "SERVICE_OWNERS lets src/ui/* call ThemeManager::sharedInstance(), a pattern",
     {"SERVICE_OWNERS": {**PERMITTED["SERVICE_OWNERS"], "ThemeManager": {
         "targets": set(), "files": ["src/ui/ThemeManager.cpp", "src/ui/ScreenServices.cpp", "src/ui/*"]}}}),
    ("a shared object's setter permitted to every file of src/",
     {}, None, "SHARED_SETTERS lets src/* call JVRouter::setShared*, a pattern",
     {"SHARED_SETTERS": {**PERMITTED["SHARED_SETTERS"], "JVRouter": ["src/ui/JVRouter.cpp", "src/*"]}}),
    ("a replacement that replaces nothing",
     {}, None, "REPLACEMENTS lets src/api/ApiServices.cpp call the setters of shared objects, and none does",
     {"REPLACEMENTS": ["src/ui/ScreenServices.cpp", "src/api/ApiServices.cpp"]}),
    ("a benchmark that installs the real text measurer for good",
     {"bench/people/UserBench.cpp": "void b() { RichInfoTextMeasurer::install(); }"}, None,
     "RichInfoTextMeasurer::install installs a process-wide service for good"),
    ("a benchmark that trusts its server's CA for good",
     {"bench/people/UserBench.cpp": "void b() { pf::HttpConfiguration::setExtraCaFile(portal.caPath()); }"}, None,
     "HttpConfiguration::setExtraCaFile sets the CA the HTTP client trusts for the whole process for good"),
    ("a benchmark's header that reads the console through a sink of its own",
     {"bench/people/Lines.h": "inline void b() { ZVConsole::setSink([](std::string_view) {}); }"}, None,
     "ZVConsole::setSink sets the console's sink"),
    ("a benchmark that quiets the log for good",
     {"bench/people/UserBench.cpp": "int main() { ZVSetLogLevel(0); }"}, None, "ZVSetLogLevel sets the log's level"),
    ("a benchmark that overrides a configuration value itself",
     {"bench/people/UserBench.cpp": 'void b() { pf::Configuration::setOverride("APIBaseURL", url); }'}, None,
     "Configuration::setOverride outside tests/support/"),
    ("a benchmark that points the statistics receiver through its own setter",
     {"bench/people/UserBench.cpp": "void b() { DAConfiguration::setReceiverUrl(portal->receiverUrl()); }"}, None,
     "DAConfiguration::setReceiverUrl outside tests/support/"),
    ("a benchmark that starts no program and points the hub through the environment",
     {"bench/people/UserBench.cpp": 'void b() { setenv("K5_API_BASE_URL", url.c_str(), 1); }'}, None,
     "sets the address K5_API_BASE_URL itself: point the service at the benchmark's server with pftest::pointServiceAt"),
    ("a benchmark that starts no program and trusts its CA through the environment",
     {"bench/people/UserBench.cpp": 'void b() { setenv("PF_EXTRA_CA_FILE", ca.c_str(), 1); }'}, None,
     "sets the CA file PF_EXTRA_CA_FILE itself: trust the benchmark's server's CA with pftest::TrustedCa"),
    ("a benchmark that starts the program, and trusts its CA in its own process for good too",
     {"bench/app/StartBench.cpp": 'void point() { setenv("K5_API_BASE_URL", api.c_str(), 1); '
                                  "pf::HttpConfiguration::setExtraCaFile(ca); }"}, None,
     "HttpConfiguration::setExtraCaFile sets the CA the HTTP client trusts"),
    ("a program starter that no longer points any program",
     {"bench/app/StartBench.cpp": ""}, None,
     "PROGRAM_STARTERS lets bench/app/StartBench.cpp set the services' addresses in the environment, and none does"),
    ("the program starters widened to a pattern",
     {}, None, "PROGRAM_STARTERS lets bench/app/* set the services' addresses in the environment, a pattern",
     {"PROGRAM_STARTERS": ["bench/app/StartBench.cpp", "bench/app/*"]}),
    ("a subsystem that builds on a test",
     {}, {"people": "timeline compose_screens jvui test_people"}, "people declares test_people, a target of a higher layer"),
]


class LayerCheck(unittest.TestCase):
    def run_case(self, replaced, deps, permitted=None):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**FILES, **replaced}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(textwrap.dedent(text) + "\n")
            map_path = os.path.join(root, "targets.tsv")
            with open(map_path, "w", encoding="utf-8") as f:
                for name, folder, kind, declared, sources in MAP:
                    declared = (deps or {}).get(name, declared)
                    f.write("\t".join([name, folder, kind, declared, sources]) + "\n")
            saved = {name: getattr(layers, name) for name in PERMITTED}
            for name, value in {**PERMITTED, **(permitted or {})}.items():
                setattr(layers, name, value)
            try:
                return layers.check(root, map_path)
            finally:
                for name, value in saved.items():
                    setattr(layers, name, value)

    def test_cases(self):
        for name, replaced, deps, expected, *permitted in CASES:
            with self.subTest(name):
                problems = [p[2] for p in self.run_case(replaced, deps, *permitted)]
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(expected, problems[0])


if __name__ == "__main__":
    sys.exit(unittest.main())
