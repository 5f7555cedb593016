// Every class the system's code asks for by name is registered once the application has
// registered its modules: a name nobody registered would open the "not available" page, or leave a
// row, badge or parser out, in the shipped program. The scanner that finds the names is checked on
// small sources first, so a new look-up of an unregistered class cannot slip past it.
#include <gtest/gtest.h>

#include <map>

#include "ClassNameScanner.h"
#include "app/delegate/AppRegistration.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/InfoBlock.h"
#include "pf/foundation/ClassRegistry.h"

using apptest::ClassNameScanner;

namespace {

// Literals that spell a class's name without asking for the class.
const std::map<std::string, const char*> kNotAskedFor = {
    {"Theme", "a folder of the theme engine's library"},
    // The prize view factory switches on its own names and makes each class itself.
    {"K6AddressPrizeView", "the prize view factory's own name"},
    {"K6NothingPrizeView", "the prize view factory's own name"},
    {"K6TextPrizeView", "the prize view factory's own name"},
};

std::vector<std::string> names(const std::vector<apptest::NameUse>& uses) {
    std::vector<std::string> out;
    for (const auto& u : uses) out.push_back(u.name);
    return out;
}

}  // namespace

TEST(ClassNameScanner, FindsTheNamesCodeAsksFor) {
    ClassNameScanner scanner;
    scanner.addHeader("// class NotAClass {\nclass Declared : public pf::View {\nclass Forward;\nstruct Row {\n"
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
    for (const auto& c : cases)
        EXPECT_EQ(names(scanner.namesAskedFor(c.source, "x.cpp")), c.found) << c.source;
}

TEST(ClassNameScanner, ReportsWhereANameIsAsked) {
    ClassNameScanner scanner;
    auto uses = scanner.namesAskedFor("int a;\n\nauto v = pf::ClassRegistry::create(\"Badge\");\n", "people/Page.cpp");
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].where, "people/Page.cpp:3");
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
        missing += "\n  " + use.name + " at " + use.where;
    }
    EXPECT_TRUE(missing.empty()) << "asked for by name but not registered:" << missing;

    // The scan reached the router's rows, the native tools, the request table, the block cells and
    // the look-ups of other modules.
    for (const char* name : {"JVInfoViewController", "JVSquareHotTopic_InfoListViewController", "K6ToolLotteryViewController",
                             "List_Info_Parser", "BetMatchesResponseParser", "JVBetsInfoBlockCell", "K6ToolListView",
                             "JVPhotoFilterController", "JVGameListViewController"})
        EXPECT_TRUE(seen.count(name)) << name << " was not found in the sources";
    for (const auto& [name, why] : kNotAskedFor) EXPECT_TRUE(seen.count(name)) << name << " is no longer spelled out: " << why;
}

TEST(Registration, EveryInfoBlockTypeHasItsCellClass) {
    registerApplicationClasses();
    for (int32_t type = 0; type <= 200; ++type) {
        const std::string block = InfoBlock::classWithType(type);
        const std::string cell = JVInfoBlockCellFactory::cellClassForBlockType(type);
        if (block.empty() || type == 10) continue;   // the discussion block is drawn by the screen itself
        EXPECT_TRUE(pf::ClassRegistry::isRegistered(block)) << type;
        EXPECT_TRUE(JVInfoBlockCellFactory::isCellClassRegistered(cell)) << type << " " << cell;
    }
}

TEST(Registration, RegisteringAgainKeepsWhatATestPutInPlace) {
    registerApplicationClasses();
    struct Stand : pf::Object {};
    pf::ClassRegistry::registerClass("JVUserViewController", std::nullopt, typeid(Stand),
                                     [] { return pf::Ref<pf::Object>(pf::make<Stand>()); });
    registerApplicationClasses();
    EXPECT_TRUE(std::dynamic_pointer_cast<Stand>(pf::ClassRegistry::create("JVUserViewController")));
}
