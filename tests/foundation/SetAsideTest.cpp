// Damaged store files are set aside, never silently replaced: the helper's naming, and the
// settings store and keychain file finding damage at start.
#include <gtest/gtest.h>

#include <string>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "support/base/TempDir.h"

using namespace pf;

namespace {
// Names in the folder that start with `prefix`.
std::vector<std::string> named(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& name : FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{}))
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    return out;
}
}  // namespace

TEST(SetAside, RenamesWithSuffixAndTakesTheJournalAlong) {
    pftest::TempDir dir;
    const std::string db = dir.file("data");
    ASSERT_TRUE(FileManager::writeFile(db, std::string_view("bad")));
    ASSERT_TRUE(FileManager::writeFile(db + "-wal", std::string_view("wal")));
    auto aside = FileManager::setAside(db, "test");
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->rfind(db + ".damaged-", 0), 0u) << *aside;
    EXPECT_FALSE(FileManager::exists(db));
    EXPECT_FALSE(FileManager::exists(db + "-wal"));
    EXPECT_EQ(FileManager::readFile(*aside)->toString(), "bad");
    EXPECT_EQ(FileManager::readFile(*aside + "-wal")->toString(), "wal");

    // A second damaged file in the same second gets a name of its own.
    ASSERT_TRUE(FileManager::writeFile(db, std::string_view("worse")));
    auto second = FileManager::setAside(db, "test");
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *aside);
    EXPECT_EQ(FileManager::readFile(*second)->toString(), "worse");

    EXPECT_FALSE(FileManager::setAside(dir.file("missing"), "test"));
}

TEST(SetAside, DamagedSettingsFileIsKeptAndANewOneWritten) {
    pftest::TempDir dir;
    const std::string file = dir.file("prefs.plist");
    ASSERT_TRUE(FileManager::writeFile(file, std::string_view("<?xml version=\"1.0\"?><plist><dict><key>a</key>")));
    {
        UserDefaults defaults(file);
        EXPECT_TRUE(defaults.objectForKey("a").isNull());
        defaults.setObject(Value("new"), "b");
        EXPECT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(named(dir.path(), "prefs.plist.damaged-").size(), 1u);
    UserDefaults again(file);
    EXPECT_EQ(again.stringForKey("b"), "new");
    EXPECT_EQ(named(dir.path(), "prefs.plist.damaged-").size(), 1u);  // its own file is sound
}

TEST(SetAside, DamagedKeychainFileIsKept) {
    // The device's own keychain, torn here: what it held comes back at the end, and the torn
    // copy goes, for the tests after this one in the process.
    const std::string file = Keychain::filePath();
    const std::string folder = file.substr(0, file.rfind('/'));
    const auto before = FileManager::readFile(file);
    ASSERT_TRUE(FileManager::createDirectory(folder));
    ASSERT_TRUE(FileManager::writeFile(file, std::string_view("bplist00 torn")));
    EXPECT_FALSE(Keychain::password("svc", "acct"));
    EXPECT_TRUE(Keychain::setPassword("svc", "acct", Data::fromString("pw")));
    EXPECT_EQ(Keychain::password("svc", "acct")->toString(), "pw");
    const auto torn = named(folder, "keychain.plist.damaged-");
    EXPECT_EQ(torn.size(), 1u);
    for (const auto& name : torn) FileManager::remove(joinPath(folder, name));
    if (before) FileManager::writeFile(file, *before);
    else FileManager::remove(file);
}
