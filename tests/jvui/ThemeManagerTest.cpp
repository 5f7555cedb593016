/*
 * Drives a ThemeManager built over a resources folder and a library folder. The resources folder
 * holds Info.plist, the built-in ThemeConfig.plist and optional zip packages. In the library
 * folder the manager keeps a Theme folder with theme.plist and the unpacked packages. The tests
 * cover each lookup's fallback, what a first start writes, switching to an installed package and
 * back with its notification, unpacking that keeps every entry inside the package's folder,
 * concurrent first lookups, the built-in table's size and the colour helpers.
 */
#include <gtest/gtest.h>

#include <thread>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/base/TempDir.h"
#include "support/tools/ZipBuilder.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIColorAdditions.h"

namespace {

// Builds one ColorTable entry from its r, g, b, a or rgb fields.
pf::Dictionary colour(std::initializer_list<pf::Dictionary::Entry> e) { return pf::Dictionary(e); }

// A resources folder with an Info.plist and a table file of the given content.
struct ThemeFixture {
    pftest::TempDir resources{"themeres"};
    // The manager writes its Theme folder under this library directory, never under the resources.
    pftest::TempDir library{"themelib"};

    // The CFBundleVersion written here reappears as "version" in the settings file after a first
    // start.
    explicit ThemeFixture(const pf::Dictionary& table) {
        pf::PropertyList::writeFile(pf::Value(pf::Dictionary{{"CFBundleVersion", "9.9.1"}}),
                                    resources.file("Info.plist"), pf::PropertyList::Format::Xml);
        pf::PropertyList::writeFile(pf::Value(table), resources.file("ThemeConfig.plist"),
                                    pf::PropertyList::Format::Xml);
    }
    std::string themeDir() const { return library.file("Theme"); }
};

// The table has one entry for each colour-decoding rule, plus a zero and a fractional size. It
// fills every table the lookups read, and the root shadow flag.
pf::Dictionary sampleTable() {
    return pf::Dictionary{
        {"FontName", "Helvetica"},
        {"ThemeVersion", "1"},
        {"DisableSystemNaviBarShadow", true},
        {"ColorTable",
         pf::Dictionary{{"rgbNoAlpha", colour({{"rgb", 0x336699}})},
                        {"rgbWins", colour({{"rgb", 0xFF0000}, {"r", 0}, {"g", 255}, {"b", 0}, {"a", 1.0}})},
                        {"components", colour({{"r", 51}, {"g", 102}, {"a", 0.5}})},
                        {"malformed", colour({{"a", 0.25}})}}},
        {"FontSizeTable", pf::Dictionary{{"zero", 0}, {"big", 18.5}}},
        {"HeadImageStyle",
         pf::Dictionary{{"TimelineUserIcon", pf::Dictionary{{"HasBorder", false}, {"RoundImage", true}}}}},
        {"ToolListDistanceTable", pf::Dictionary{{"kWidthOfToolView", 60}}},
        {"ShawdowOffsetTable", pf::Dictionary{{"off", 2}}},
    };
}

// Channels come from integer/255 divisions, so they are compared within 1e-3 rather than exactly.
void expectColor(pf::Color c, float r, float g, float b, float a, const char* what) {
    EXPECT_NEAR(c.red, r, 1e-3) << what;
    EXPECT_NEAR(c.green, g, 1e-3) << what;
    EXPECT_NEAR(c.blue, b, 1e-3) << what;
    EXPECT_NEAR(c.alpha, a, 1e-3) << what;
}

}  // namespace

TEST(ThemeManager, LookupsAndTheirFallbacks) {
    ThemeFixture f(sampleTable());
    ThemeManager m(f.resources.path(), f.library.path());

    expectColor(m.getColorDicWithKey("missing"), 1, 1, 1, 1, "missing colour is white");
    // Worked example: 0x33/255 = 0.2, 0x66/255 = 0.4, 0x99/255 = 0.6. With no "a" field, alpha is
    // 0, not 1.
    expectColor(m.getColorDicWithKey("rgbNoAlpha"), 0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 0, "no a: transparent");
    // The packed rgb value decides the channels over r, g and b, while "a" still sets alpha.
    expectColor(m.getColorDicWithKey("rgbWins"), 1, 0, 0, 1, "rgb decides over r g b");
    // 51/255 = 0.2 and 102/255 = 0.4, and the absent b counts as 0.
    expectColor(m.getColorDicWithKey("components"), 0.2f, 0.4f, 0, 0.5f, "missing b counts 0");
    expectColor(m.getColorDicWithKey("malformed"), 0, 0, 0, 0.25f, "no components: black with alpha");

    // A size of zero is treated like a missing one, and both give 15.
    EXPECT_EQ(m.fontsizeWithIdentifier("zero"), 15.0f);
    EXPECT_EQ(m.fontsizeWithIdentifier("absent"), 15.0f);
    EXPECT_EQ(m.fontsizeWithIdentifier("big"), 18.5f);
    // The empty identifier has its own default, with a border and not round. An identifier missing
    // from HeadImageStyle gives false for both.
    EXPECT_TRUE(m.hasBorder(""));
    EXPECT_FALSE(m.hasBorder("TimelineUserIcon"));
    EXPECT_FALSE(m.hasBorder("SubjectIcon"));
    EXPECT_FALSE(m.isRoundImage(""));
    EXPECT_TRUE(m.isRoundImage("TimelineUserIcon"));
    EXPECT_FALSE(m.isRoundImage("SubjectIcon"));
    EXPECT_EQ(m.getDistanceWithIdentifier("kWidthOfToolView"), 60.0f);
    // A missing distance is 0 rather than a default width.
    EXPECT_EQ(m.getDistanceWithIdentifier("kSpaceXOfToolView"), 0.0f);
    // The offset's single number becomes the height, and the width stays 0.
    EXPECT_EQ(m.getOffsetWithKey("off").height, 2.0f);
    EXPECT_EQ(m.getOffsetWithKey("off").width, 0.0f);
    EXPECT_TRUE(m.hidesSystemNavigationBarShadow());
    EXPECT_FALSE(m.booleanValueWithKey("NoSuchKey"));
    // Under the built-in theme fonts are the system font whatever "FontName" says.
    EXPECT_EQ(m.getFontWithIdentifier("big"), pf::Font::systemFont(18.5f));
    // A missing size falls back to 15 for fonts too.
    EXPECT_EQ(m.getBoldFontWithIdentifier("absent"), pf::Font::boldSystemFont(15));
}

// Without ThemeConfig.plist every lookup returns its fallback. The absence is not remembered: the
// table written below is read at the next lookup.
TEST(ThemeManager, MissingTableFileGivesEveryFallback) {
    pftest::TempDir resources("noTable"), library("lib");
    ThemeManager m(resources.path(), library.path());
    expectColor(m.getColorDicWithKey("kPublicLinkColor"), 1, 1, 1, 1, "white");
    EXPECT_EQ(m.fontsizeWithIdentifier("kTimelineContentSize"), 15.0f);
    EXPECT_EQ(m.getFontWithIdentifier("kTimelineContentSize"), pf::Font::systemFont(15));
    EXPECT_FALSE(m.isRoundImage("TimelineUserIcon"));
    EXPECT_TRUE(m.hasBorder(""));
    // The table is retried at the next lookup once it appears.
    pf::PropertyList::writeFile(pf::Value(sampleTable()), resources.file("ThemeConfig.plist"),
                                pf::PropertyList::Format::Xml);
    EXPECT_EQ(m.fontsizeWithIdentifier("big"), 18.5f);
}

// On a first start the manager writes a two-key settings file. It also copies the resources' zip
// packages into its Theme folder while that folder does not exist yet.
TEST(ThemeManager, FreshInstallWritesSettingFileAndCopiesPackageOnce) {
    ThemeFixture f(sampleTable());
    pf::FileManager::writeFile(f.resources.file("whiteblue.zip"), std::string_view("zipbytes"));
    {
        ThemeManager m(f.resources.path(), f.library.path());
        EXPECT_EQ(m.theme(), "black");
        // "black" is the built-in theme and has no Theme record.
        EXPECT_EQ(m.currentTheme(), nullptr);
    }
    // The manager's scope has ended, so the file read here is exactly what was written.
    auto settings = pf::PropertyList::readFile(f.themeDir() + "/theme.plist");
    ASSERT_TRUE(settings);
    EXPECT_EQ((*settings)["currentThemeId"].stringValue(), "black");
    EXPECT_EQ((*settings)["version"].stringValue(), "9.9.1");
    EXPECT_EQ(settings->count(), 2u);
    EXPECT_TRUE(pf::FileManager::isFile(f.themeDir() + "/whiteblue.zip"));

    pf::FileManager::remove(f.themeDir() + "/whiteblue.zip");
    // The Theme folder already exists, so the removed zip is not copied again.
    ThemeManager again(f.resources.path(), f.library.path());
    EXPECT_FALSE(pf::FileManager::exists(f.themeDir() + "/whiteblue.zip")) << "an existing folder is left alone";
}

TEST(ThemeManager, ThemeRecordDictionary) {
    Theme empty;
    // A record without a theme id serialises to nothing.
    EXPECT_FALSE(Theme::dictionaryWithTheme(empty));
    auto t = Theme::themeWithDictionary(pf::Value(pf::Dictionary{{"themeId", "blue"}, {"themeVersion", "2"}}));
    // A record lacking a font name reads "System", and setting an empty name still serialises as
    // "System".
    EXPECT_EQ(t->fontName(), "System");
    t->setFontName("");
    auto d = Theme::dictionaryWithTheme(*t);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (pf::Dictionary{{"themeId", "blue"}, {"themeVersion", "2"}, {"fontName", "System"}}));
}

namespace {
using pftest::writeZip;

// Serialises a table to XML plist text, to be stored as a zip entry.
std::string plistText(const pf::Dictionary& d) {
    auto data = pf::PropertyList::write(pf::Value(d), pf::PropertyList::Format::Xml);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->size());
}
}  // namespace

TEST(ThemeManager, SwitchUnpacksInstalledPackageAndBack) {
    ThemeFixture f(sampleTable());
    ThemeManager m(f.resources.path(), f.library.path());
    pf::Dictionary blue{{"FontName", "system"},
                        {"ColorTable", pf::Dictionary{{"kPublicLinkColor", colour({{"rgb", 0x0000FF}, {"a", 1}})}}},
                        {"FontSizeTable", pf::Dictionary{{"big", 20}}}};
    // The package's top folder is named after its theme id, and the "blue/img/" entry is a bare
    // directory.
    writeZip(m.getThemeDir() + "/blue.zip", {{"blue/ThemeConfig.plist", plistText(blue)}, {"blue/img/", ""}});

    std::vector<pf::Value> posted;
    // Collects each change notification's object, which is the new theme's folder or null for the
    // built-in theme.
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        ThemeManager::ThemeDidChangeNotification, {}, [&](const pf::Notification& n) { posted.push_back(n.object()); });

    auto record = pf::make<Theme>();
    record->setThemeId("blue");
    record->setThemeVersion("3");
    // Unpacks blue.zip from the Theme folder into "blue", loads its table, records version "3"
    // under the id and posts once.
    m.changeThemeWithTheme(record);
    EXPECT_EQ(m.theme(), "blue");
    ASSERT_TRUE(m.currentTheme());
    EXPECT_EQ(m.currentTheme()->filePath(), m.getThemeDir() + "/blue");
    expectColor(m.getColorDicWithKey("kPublicLinkColor"), 0, 0, 1, 1, "the package's table");
    EXPECT_EQ(m.fontsizeWithIdentifier("big"), 20.0f);
    // An installed theme whose font name is "system" still uses the system font.
    EXPECT_EQ(m.getFontWithIdentifier("big"), pf::Font::systemFont(20));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].stringValue(), m.getThemeDir() + "/blue");

    auto settings = *pf::PropertyList::readFile(m.getThemeDir() + "/theme.plist");
    EXPECT_EQ(settings["currentThemeId"].stringValue(), "blue");
    EXPECT_EQ(settings["blue"]["themeVersion"].stringValue(), "3");

    // A restart keeps the installed theme.
    ThemeManager restarted(f.resources.path(), f.library.path());
    EXPECT_EQ(restarted.theme(), "blue");
    EXPECT_EQ(restarted.fontsizeWithIdentifier("big"), 20.0f);

    auto black = pf::make<Theme>();
    black->setThemeId("black");
    // Switching back to the built-in theme restores the resources' table (18.5) and posts a null
    // object.
    m.changeThemeWithTheme(black);
    EXPECT_EQ(m.theme(), "black");
    EXPECT_EQ(m.fontsizeWithIdentifier("big"), 18.5f);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(posted[1].isNull());
}

TEST(ThemeManager, AHostilePackageChangesNothing) {
    ThemeFixture f(sampleTable());
    ThemeManager m(f.resources.path(), f.library.path());
    const std::string dir = m.getThemeDir();
    // A valid package is unpacked first, so later checks can see that its files are left
    // untouched.
    writeZip(dir + "/blue.zip", {{"blue/ThemeConfig.plist", "<plist/>"}, {"blue/a.png", "blue image"}});
    ASSERT_TRUE(m.extractingArchive("blue.zip"));
    const std::string settingsBefore = pf::FileManager::readFile(dir + "/theme.plist")->toString();

    struct Case {
        const char* label;
        std::vector<pftest::ZipEntry> entries;
        // When set, this entry's declared size in the archive is rewritten to 0x80000000 (2 GiB)
        // while its stored content stays small.
        const char* bigEntry = nullptr;
    };
    const std::vector<Case> cases = {
        {"settings file", {{"evil/ThemeConfig.plist", "x"}, {"../theme.plist", "<plist>taken</plist>"}}},
        {"another theme", {{"evil/ThemeConfig.plist", "x"}, {"../blue/a.png", "replaced"}}},
        {"absolute", {{"evil/ThemeConfig.plist", "x"}, {"/tmp/pftest-absolute-theme-entry.txt", "x"}}},
        {"symlink", {{"evil/ThemeConfig.plist", "x"}, {"evil/link", "../blue", true}, {"evil/link/a.png", "replaced"}}},
        {"2 GiB entry", {{"evil/ThemeConfig.plist", "x"}, {"evil/huge.png", "small"}}, "evil/huge.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(writeZip(dir + "/evil.zip", c.entries));
        if (c.bigEntry) {
            ASSERT_TRUE(pftest::declareEntrySize(dir + "/evil.zip", c.bigEntry, 0x80000000u));
        }
        // Each archive is refused as a whole. The settings file and blue's files are unchanged,
        // and no folder of the refused package remains in the listing.
        EXPECT_FALSE(m.extractingArchive("evil.zip"));
        EXPECT_EQ(pf::FileManager::readFile(dir + "/theme.plist")->toString(), settingsBefore);
        EXPECT_EQ(pf::FileManager::readFile(dir + "/blue/a.png")->toString(), "blue image");
        EXPECT_EQ(*pf::FileManager::contentsOfDirectory(dir),
                  (std::vector<std::string>{"blue", "blue.zip", "evil.zip", "theme.plist"}));
    }
    EXPECT_FALSE(pf::FileManager::exists("/tmp/pftest-absolute-theme-entry.txt"));
    EXPECT_FALSE(m.extractingArchive("missing.zip"));
    // A name containing ".." is refused before any archive is opened.
    EXPECT_FALSE(m.extractingArchive("../x.zip"));

    // Files at a package's top land in its own folder too, never beside "theme.plist".
    writeZip(dir + "/flat.zip", {{"ThemeConfig.plist", "<plist/>"}, {"theme.plist", "mine"}});
    // Top-level entries go under a folder named after the zip without its extension, here "flat".
    EXPECT_TRUE(m.extractingArchive("flat.zip"));
    EXPECT_EQ(pf::FileManager::readFile(dir + "/theme.plist")->toString(), settingsBefore);
    EXPECT_EQ(pf::FileManager::readFile(dir + "/flat/theme.plist")->toString(), "mine");

    // A package that cannot be unpacked leaves the built-in theme in force.
    auto record = pf::make<Theme>();
    record->setThemeId("nopackage");
    // There is no nopackage.zip to unpack, so the built-in theme and its table stay in force.
    m.changeThemeWithTheme(record);
    EXPECT_EQ(m.theme(), "black");
    EXPECT_EQ(m.fontsizeWithIdentifier("big"), 18.5f);
}

TEST(ThemeManager, ANewVersionOfAPackageReplacesItsFolderWhole) {
    ThemeFixture f(sampleTable());
    ThemeManager m(f.resources.path(), f.library.path());
    const std::string dir = m.getThemeDir();
    writeZip(dir + "/blue.zip", {{"blue/ThemeConfig.plist", "1"}, {"blue/old.png", "old"}});
    ASSERT_TRUE(m.extractingArchive("blue.zip"));
    writeZip(dir + "/blue.zip", {{"blue/ThemeConfig.plist", "2"}, {"blue/new.png", "new"}});
    // Unpacking again deletes the old folder first, so old.png does not survive beside the new
    // files.
    ASSERT_TRUE(m.extractingArchive("blue.zip"));
    EXPECT_EQ(*pf::FileManager::contentsOfDirectory(dir + "/blue"),
              (std::vector<std::string>{"ThemeConfig.plist", "new.png"}));
    EXPECT_EQ(pf::FileManager::readFile(dir + "/blue/ThemeConfig.plist")->toString(), "2");
}

TEST(ThemeManager, ConcurrentFirstLookups) {
    ThemeFixture f(sampleTable());
    ThemeManager m(f.resources.path(), f.library.path());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // 8 threads each make 200 lookups on a manager that has not loaded its table yet, so the first
    // load is raced. Every lookup must see the table's value.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k)
                if (m.fontsizeWithIdentifier("big") != 18.5f) ++wrong;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ThemeManager, BuiltInTableCoversTheKeysScreensUse) {
    // The process-wide manager with the built-in table. The exact counts below must follow any key
    // added to or removed from that table.
    auto& m = ScreenServices::currentThemeManager();
    EXPECT_EQ(m.colorTable().size(), 218u);
    EXPECT_EQ(m.fontSizeTable().size(), 167u);
    EXPECT_EQ(m.toolListDistanceTable().size(), 11u);
    EXPECT_NE(m.getColorDicWithKey("kPublicLinkColor"), pf::Color::white());
}

TEST(ColorAdditions, HexAndRgb) {
    const struct {
        const char* hex;
        float r, g, b;
    } cases[] = {
        {"#FFF", 1, 1, 1},
        {"abc", 0xAA / 255.f, 0xBB / 255.f, 0xCC / 255.f},
        {"#33#6699", 0.2f, 0.4f, 0.6f},
        {"zz", 0, 0, 0},
        {"", 0, 0, 0},
    };
    // A leading '#' is optional and any '#' inside is skipped ("#33#6699" reads as 336699). Three
    // digits are doubled ("abc" becomes AABBCC). Non-hex or empty text gives black. The given
    // alpha 0.5 is kept in every case.
    for (const auto& c : cases) expectColor(String::colorFromHexString(c.hex, 0.5f), c.r, c.g, c.b, 0.5f, c.hex);
    // Worked example: 0x00FF80 gives red 0, green 255/255 = 1 and blue 128/255.
    expectColor(RGB::colorWithRGB(0x00FF80, 1), 0, 1, 128 / 255.f, 1, "rgb");
    EXPECT_FALSE(Dic::colorWithDic(pf::Value(), "k"));
}
