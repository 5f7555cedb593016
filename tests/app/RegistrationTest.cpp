// Every class the system's code asks for by name is registered once the application has
// registered its modules: a name nobody registered would open the "not available" page, or leave a
// row, badge or parser out, in the shipped program. And nothing registers itself: no code of the
// system runs while its libraries load, so no behaviour hangs on the order of static
// initialisation. The scanners that find names and registrars are checked on small sources first,
// so a new look-up of an unregistered class, or a new static registrar, cannot slip past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "ClassNameScanner.h"
#include "StaticRegistrarScanner.h"
#include "app/delegate/AppRegistration.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/InfoBlock.h"
#include "people/screens/users/JVUserViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "support/source/SourceTree.h"

using apptest::ClassNameScanner;
using apptest::StaticRegistrarScanner;

namespace {

// Literals that spell a class's name without asking for the class.
const std::map<std::string, const char*> kNotAskedFor = {
    {"Theme", "a folder of the theme engine's library"},
    // The prize view factory switches on its own names and makes each class itself.
    {"K6AddressPrizeView", "the prize view factory's own name"},
    {"K6NothingPrizeView", "the prize view factory's own name"},
    {"K6TextPrizeView", "the prize view factory's own name"},
};

// Functions that only make a value, allowed in the initialiser of a constant.
const std::map<std::string, const char*> kValueMakers = {
    {"pf::Color::rgb", "a colour from its components"},
};

std::vector<std::string> names(const std::vector<apptest::NameUse>& uses) {
    std::vector<std::string> out;
    for (const auto& u : uses) out.push_back(u.name);
    return out;
}

}  // namespace

TEST(ClassNameScanner, FindsTheNamesCodeAsksFor) {
    ClassNameScanner scanner;
    scanner.addHeader(
        "// class NotAClass {\nclass Declared : public pf::View {\nclass Forward;\nstruct Row {\n"
        "K5_FIXED_LIST_PARSER(List_Fixed_Parser, 3)\n");
    EXPECT_EQ(scanner.declaredClasses(), (std::set<std::string>{"Declared", "List_Fixed_Parser", "Row"}));
    const struct {
        const char* source;
        std::vector<std::string> found;
    } cases[] = {
        {R"(JVRouter::shared()->openScreen("NewScreen", {{"infoId", id}}, me, Push);)", {"NewScreen"}},
        {"JVRouter::shared()->openScreen(\n    \"NewScreen\",\n    {}, me, Push);", {"NewScreen"}},
        {R"(auto s = JVViewControllerSwitch::makeScreen("NewScreen", {});)", {"NewScreen"}},
        {R"(board_ = JVRouter::openOverlay("NewBoard", params, me);)", {"NewBoard"}},
        {R"(auto v = pf::ClassRegistry::create("NewBadge");)", {"NewBadge"}},
        {R"(if (pf::ClassRegistry::isRegistered("NewCell")) return;)", {"NewCell"}},
        {R"(if (pf::ClassRegistry::isKindOf(*centre, "NewCentre")) go();)", {"NewCentre"}},
        {R"(static constexpr const char* kClassName = "NewContract";)", {"NewContract"}},
        // A table of rows naming a declared class, wherever it is.
        {R"(static const Row rows[] = {{"Declared", "id"}, {"Other", "name"}};)", {"Declared"}},
        {R"(case 9: return NativeScreen{"Declared", {}};)", {"Declared"}},
        {R"(K5_ENDPOINT("/list.json", "List_Fixed_Parser"))", {"List_Fixed_Parser"}},
        // Not asked for: parameters, reuse identifiers, error domains, seam checks, comments, raw text.
        {R"(openScreen(className, {{"Declared2", 1}}, me, Push);)", {}},
        {R"(static constexpr const char* kReuseIdentifier = "Declared";)", {}},
        {R"(static constexpr const char* kErrorDomain = "Declared";)", {}},
        {R"(Cell::Cell() : pf::TableViewCell(Style::Default, "Declared") {})", {}},
        {R"(    check(bool(Declared::shared()), "Declared");)", {}},
        {"check(bool(Declared::shared()),\n      \"Declared\");", {}},
        {"// openScreen(\"InAComment\", {}, me, Push);\n/* create(\"Declared\") */", {}},
        {"auto js = R\"js(openScreen(\"InAScript\"))js\";", {}},
        {R"(auto name = std::string("Declared") + "s";)", {"Declared"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(scanner.namesAskedFor(c.source, "x.cpp")), c.found) << c.source;
}

TEST(ClassNameScanner, ReportsWhereANameIsAsked) {
    ClassNameScanner scanner;
    auto uses = scanner.namesAskedFor("int a;\n\nauto v = pf::ClassRegistry::create(\"Badge\");\n", "people/Page.cpp");
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].where, "people/Page.cpp:3");
}

// A missing registration names the file and function to edit, found from the class's target.
TEST(Registration, AFailureNamesTheFunctionToEdit) {
    const struct {
        const char* className;
        std::string place;
    } cases[] = {
        {"JVMeAtMeInfoListViewController", "src/timeline/TimelineRegistration.cpp, registerTimelineClasses()"},
        {"JVPhotoFilterController",
         "src/compose/screens/ComposeScreensRegistration.cpp, registerComposeScreenClasses()"},
        {"BetMatchesResponseParser",
         "src/betting/parsers/BettingParsersRegistration.cpp, registerBettingParserClasses()"},
        {"List_Info_Parser", "src/api/ApiRegistration.cpp, registerApiClasses()"},
        {"NoSuchClassYet", pftest::kRegistrationRule},
    };
    for (const auto& c : cases) EXPECT_EQ(pftest::registrationPlace(c.className), c.place) << c.className;
}

TEST(Registration, EveryClassAskedForByNameInTheSystemIsRegistered) {
    registerApplicationClasses();
    ClassNameScanner scanner;
    const auto uses = scanner.scanTree(std::string(PF_SOURCE_DIR) + "/src");

    std::set<std::string> seen;
    std::string missing;
    for (const auto& use : uses) {
        seen.insert(use.name);
        if (kNotAskedFor.count(use.name) || pf::ClassRegistry::isRegistered(use.name)) continue;
        missing += "\n  " + use.name + " at " + use.where + ": register it in " + pftest::registrationPlace(use.name);
    }
    EXPECT_TRUE(missing.empty()) << "asked for by name but not registered:" << missing;

    // The scan reached the router's rows, the native tools, the request table, the block cells and
    // the look-ups of other modules.
    for (const char* name :
         {"JVInfoViewController", "JVSquareHotTopic_InfoListViewController", "K6ToolLotteryViewController",
          "List_Info_Parser", "BetMatchesResponseParser", "JVBetsInfoBlockCell", "K6ToolListView",
          "JVPhotoFilterController", "JVGameListViewController"})
        EXPECT_TRUE(seen.count(name)) << name << " was not found in the sources";
    for (const auto& [name, why] : kNotAskedFor)
        EXPECT_TRUE(seen.count(name)) << name << " is no longer spelled out: " << why;
}

namespace {

// The classes of one kind registered by name in src/ (ClassRegistry::add<Name...> in the
// registration files) that no other file of tests/ names.
std::vector<std::string> registeredButNotNamedByATest(const std::regex& kind, size_t& registered) {
    namespace fs = std::filesystem;
    auto textUnder = [](const std::string& folder, bool registrationsOnly) {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(pftest::sourceTree() + "/" + folder)) {
            const auto name = entry.path().filename().string();
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            if (registrationsOnly && name.find("Registration.cpp") == std::string::npos) continue;
            if (name == "RegistrationTest.cpp") continue;  // this file names classes without testing them
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str() + "\n";
        }
        return all;
    };
    const std::string registrations = textUnder("src", true);
    const std::string tests = textUnder("tests", false);
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::vector<std::string> untested;
    registered = 0;
    for (std::sregex_iterator it(registrations.begin(), registrations.end(), kind), end; it != end;
         ++it, ++registered) {
        const std::string name = (*it)[1].str();
        bool named = false;
        for (size_t at = tests.find(name); at != std::string::npos && !named; at = tests.find(name, at + 1))
            named = (at == 0 || !isWordChar(tests[at - 1])) &&
                    (at + name.size() == tests.size() || !isWordChar(tests[at + name.size()]));
        if (!named) untested.push_back(name);
    }
    return untested;
}

}  // namespace

// Every screen registered by name is shown by some test: a new screen without one fails here.
TEST(Registration, EveryRegisteredScreenHasATest) {
    size_t screens = 0;
    for (const auto& name :
         registeredButNotNamedByATest(std::regex(R"(ClassRegistry::add<(\w+ViewController)\b)"), screens))
        ADD_FAILURE() << name << " is registered but no test shows it: write tests/<subsystem>/<Screen>Test.cpp on "
                      << "pftest::ScreenTest (docs/screens.md, \"Testing a screen\")";
    EXPECT_GE(screens, 50u) << "the registered screens were not found";
}

// Reply parsers no test names yet. Each one a test comes to name must leave this list (the test
// fails for a listed parser that is named), so it only shrinks.
namespace {
// A list of names reads as filled lines; the formatter would give each name a line of its own.
// clang-format off
const std::set<std::string> kParsersWithoutATestYet = {
    "FeedbackResponseParser", "FeedbackUploadAttachmentsResponseParser", "List_Me_Discuss_BeCommented_Parser",
    "List_Me_Discuss_BeMentioned_Parser", "List_Subs_Hot_Subject_Parser", "List_Subs_Latest_Subjects_Parser",
    "List_User_Discuss_Parser", "List_User_Info_Commented_Parser", "List_User_Info_Praised_Parser",
};
// clang-format on
}  // namespace

// Every reply parser registered by name is parsed in some test: a new parser without one fails here.
TEST(Registration, EveryRegisteredParserHasATest) {
    size_t parsers = 0;
    const auto untested =
        registeredButNotNamedByATest(std::regex(R"(ClassRegistry::add<(\w+(?:Parser|Parse))\b)"), parsers);
    for (const auto& name : untested)
        EXPECT_TRUE(kParsersWithoutATestYet.count(name))
            << name << " is registered but no test parses a reply with it: add its cases to tests/api/ParserTest.cpp "
            << "(or its subsystem's parser test)";
    for (const auto& name : kParsersWithoutATestYet)
        EXPECT_NE(std::find(untested.begin(), untested.end(), name), untested.end())
            << name << " is named by a test now: take it off kParsersWithoutATestYet";
    EXPECT_GE(parsers, 50u) << "the registered parsers were not found";
}

TEST(StaticRegistrarScanner, FindsCodeRunAtLoad) {
    const std::string definitions = R"cpp(
struct Registrar { explicit Registrar(const char* name); };
class Installer : public pf::Object {
public:
    Installer() { install(); }
};
struct Counted { int count = countAll(); };
struct Row { const char* name; int size; };
class Plain { public: Plain() = default; static Plain* make(int size = defaultSize()); };
#define REGISTER_SCREEN(X) const bool registered##X = registerScreen(#X);
#define DECLARE_ROW(X) struct X##Row { int size; };
)cpp";
    const struct {
        const char* source;
        std::vector<std::string> found;
    } cases[] = {
        // Run at load.
        {"const bool installed = [] { DraftsListMaker::install(make); return true; }();", {"a lambda run at load"}},
        {"namespace { const bool viaBraces{[]() mutable -> bool { install(); return true; }()}; }",
         {"a lambda run at load"}},
        {"static bool registered = registerThings();", {"a call of registerThings at load"}},
        {"namespace a { namespace { const int dummy = (pf::ClassRegistry::add<Foo, pf::Object>(), 0); } }",
         {"a call of pf::ClassRegistry::add at load"}},
        {"const auto screens = pf::make<ScreenList>();", {"a call of pf::make at load"}},
        {"const auto shared = std::make_shared<Plain>();", {"a call of std::make_shared at load"}},
        {R"(Registrar registrar("Foo");)", {"an object of Registrar made at load"}},
        {"static Installer installer;", {"an object of Installer made at load"}},
        {"Counted counted{};", {"an object of Counted made at load"}},
        {"const bool made = (Registrar(kName), true);", {"an object of Registrar made at load"}},
        {"static struct Local { Local() { install(); } } local;", {"an object of Local made at load"}},
        {"static struct { int id = nextId(); } anonymous;", {"an object of a class made at load"}},
        {"std::thread starter([] { install(); });", {"an object of thread made at load"}},
        {"__attribute__((constructor)) static void installAll() { install(); }",
         {"a function run at load (__attribute__((constructor)"}},
        {"[[gnu::constructor]] void installAll() {}", {"a function run at load ([[gnu::constructor)"}},
        {"struct Holder { inline static const bool done = install(); };", {"a call of install at load"}},
        {"class Holder {\npublic:\n    static inline Installer installer;\n};",
         {"an object of Installer made at load"}},
        {"REGISTER_SCREEN(Foo)\nvoid f();", {"in macro REGISTER_SCREEN: a call of registerScreen at load"}},
        {"const std::string Holder::kName = makeName();", {"a call of makeName at load"}},
        // Nothing run at load: constants, tables, declarations, code in function bodies.
        {"const pf::Color kGrey = pf::Color::rgb(1, 2, 3);", {}},
        {R"(static const Row rows[] = {{"a", 1}, {"b", 2}};)", {}},
        {R"(static const struct { const char* name; int size; } sizes[] = {{"a", 1}};)", {}},
        {R"(const std::map<std::string, int> kTable = {{"a", int(sizeof(Row))}};)", {}},
        {"std::mutex lock;\nconst std::string kName = std::string(\"x\") + \"y\";", {}},
        {"constexpr int kSize = sizeof(Row) * 2;\nconstinit int kCount = countAll();", {}},
        {"void install();\nbool registerThings(int count, const std::string& name);\nPlain make(Row);", {}},
        {"static Plain plain;\nRegistrar* later = nullptr;\nextern Installer shared;", {}},
        {"const auto maker = [](const pf::Rect& frame) { return install(frame); };", {}},
        {"void f() { static const bool once = [] { install(); return true; }(); Installer here; }", {}},
        {"Installer::Installer() : count_(countAll()), rows_{makeRows()} { install(); }", {}},
        {"class Screen : public Base {\n    Screen() : Base(make()) {}\n    int count_ = countAll();\n"
         "    static Screen* shared();\n};",
         {}},
        {"DECLARE_ROW(Top)\nenum class Kind { A = 1, B = two() };\nextern \"C\" { int plain; }", {}},
        {"auto js = R\"js(const bool x = [] { install(); }();)js\";\n// static Installer installer;", {}},
    };
    for (const auto& c : cases) {
        StaticRegistrarScanner scanner;
        scanner.allowValueMaker("pf::Color::rgb");
        scanner.addDefinitions(definitions);
        scanner.addDefinitions(c.source);
        std::vector<std::string> found;
        for (const auto& use : scanner.registrarsIn(c.source, "x.cpp")) found.push_back(use.what);
        EXPECT_EQ(found, c.found) << c.source;
    }
}

TEST(StaticRegistrarScanner, ReportsWhereItRuns) {
    StaticRegistrarScanner scanner;
    const std::string source = "#include \"a.h\"\n\nnamespace {\nconst bool done = install();\n}\n";
    auto uses = scanner.registrarsIn(source, "compose/List.cpp");
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].where, "compose/List.cpp:4");
}

TEST(Registration, NothingInTheSystemRegistersItselfAtLoad) {
    StaticRegistrarScanner scanner;
    for (const auto& [name, why] : kValueMakers) scanner.allowValueMaker(name);
    std::string found;
    for (const auto& use : scanner.scanTree(std::string(PF_SOURCE_DIR) + "/src"))
        found += "\n  " + use.where + ": " + use.what;
    EXPECT_TRUE(found.empty()) << "code run while the libraries load; register it in the module's register function:"
                               << found;
    EXPECT_GT(scanner.filesScanned(), 1000u);
    for (const auto& [name, why] : kValueMakers)
        EXPECT_TRUE(scanner.valueMakersSeen().count(name)) << name << " is no longer used at load: " << why;
    // The scan read the classes: those with constructors of their own were found.
    for (const char* cls : {"JVWriteViewController", "RunInfo", "SyncSNSAccountTask"})
        EXPECT_TRUE(scanner.makingRunsCode(cls)) << cls;
}

// The portal registers its calls as explicitly as the client its classes: each area's register
// function, called from one place (portal/lib/portal/Endpoints.cpp).
TEST(Registration, NothingInThePortalRegistersItselfAtLoad) {
    StaticRegistrarScanner scanner;
    for (const auto& [name, why] : kValueMakers) scanner.allowValueMaker(name);
    std::string found;
    for (const auto& use : scanner.scanTree(std::string(PF_SOURCE_DIR) + "/portal"))
        found += "\n  " + use.where + ": " + use.what;
    EXPECT_TRUE(found.empty()) << "code run while the portal loads; add the call in its area's register function "
                                  "(portal/lib/portal/<Area>Endpoints.cpp, register<Area>Endpoints()):"
                               << found;
    EXPECT_GT(scanner.filesScanned(), 50u);
}

TEST(Registration, EveryInfoBlockTypeHasItsCellClass) {
    registerApplicationClasses();
    for (int32_t type = 0; type <= 200; ++type) {
        const std::string block = InfoBlock::classWithType(type);
        const std::string cell = JVInfoBlockCellFactory::cellClassForBlockType(type);
        if (block.empty() || type == 10) continue;  // the discussion block is drawn by the screen itself
        EXPECT_TRUE(pf::ClassRegistry::isRegistered(block)) << type;
        EXPECT_TRUE(JVInfoBlockCellFactory::isCellClassRegistered(cell)) << type << " " << cell;
    }
}

TEST(Registration, RegisteringAgainKeepsWhatATestPutInPlace) {
    registerApplicationClasses();
    struct Stand : pf::Object {};
    // The application's screen is registered again once the test ends: a later test of the
    // process opens the real one.
    struct PutBack {
        ~PutBack() {
            pf::ClassRegistry::unregisterClass("JVUserViewController");
            pf::ClassRegistry::add<JVUserViewController, pf::Object>();
        }
    } const putBack;
    pf::ClassRegistry::registerClass("JVUserViewController", std::nullopt, typeid(Stand),
                                     [] { return pf::Ref<pf::Object>(pf::make<Stand>()); });
    registerApplicationClasses();
    EXPECT_TRUE(std::dynamic_pointer_cast<Stand>(pf::ClassRegistry::create("JVUserViewController")));
}
