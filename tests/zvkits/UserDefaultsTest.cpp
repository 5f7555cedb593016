#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "pf/foundation/KeyedArchiver.h"
#include "support/base/WithoutFiles.h"
#include "support/zvkits/ConsoleSink.h"

namespace fs = std::filesystem;

namespace {
// The users' stores, which every test of the process shares: a test that opens them starts with
// none and leaves none (support/base/WithoutFiles.h).
std::string accounts() { return ZVSandbox::appSupportPath() + "/Accounts/"; }

// Counts the rows of a user's table straight from the file.
int rowCount(const std::string& dbPath) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tb_map", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}
}  // namespace

TEST(ZVUserDefaults, NothingWorksBeforePrepare) {
    ZVUserDefaults ud;
    EXPECT_FALSE(ud.isPrepared());
    EXPECT_FALSE(ud.setBool(true, "k"));
    EXPECT_FALSE(ud.boolForKey("k"));
    EXPECT_EQ(ud.integerForKey("k"), 0);
    EXPECT_FALSE(ud.dataForKey("k"));
    EXPECT_FALSE(ud.removeValueForKey("k"));
}

TEST(ZVUserDefaults, TypedValuesRoundTrip) {
    const pftest::WithoutFiles stores{accounts()};
    ZVUserDefaults ud;
    ASSERT_TRUE(ud.prepareWithUser(std::string("10086")));
    EXPECT_TRUE(fs::exists(accounts() + "10086/ud.db"));
    EXPECT_EQ(ud.databaseFilePath(), accounts() + "10086/ud.db");

    EXPECT_TRUE(ud.setBool(true, "kKeyOfHadRemindedLive"));
    EXPECT_TRUE(ud.setInteger(-7, "kKeyOfEnterBetCenterWeek"));
    EXPECT_TRUE(ud.setFloat(1.5f, "f"));
    EXPECT_TRUE(ud.setDouble(1386000000.25, "kKeyOfNoRemindBetShareTime"));
    EXPECT_TRUE(ud.setNumber(pf::Value(42), "n"));
    EXPECT_FALSE(ud.setNumber(pf::Value("42"), "n2"));
    EXPECT_TRUE(ud.setString(std::string("汉字"), "s"));
    EXPECT_FALSE(ud.setString(std::nullopt, "s"));
    EXPECT_FALSE(ud.setData(std::nullopt, "s"));
    EXPECT_TRUE(ud.setArray(pf::Array{"a", 1}, "kKeyOfLastAtFriends"));
    EXPECT_TRUE(ud.setDictionary(pf::Dictionary{{"lol", "http://x"}}, "kKeyOfSubjectNameToUrl"));
    EXPECT_TRUE(ud.setData(pf::Data::fromString("\x01\x02"), "kKeyOfAllFriendsPY"));

    EXPECT_TRUE(ud.boolForKey("kKeyOfHadRemindedLive"));
    EXPECT_EQ(ud.integerForKey("kKeyOfEnterBetCenterWeek"), -7);
    EXPECT_EQ(ud.floatForKey("f"), 1.5f);
    EXPECT_EQ(ud.doubleForKey("kKeyOfNoRemindBetShareTime"), 1386000000.25);
    EXPECT_EQ(ud.numberForKey("n"), pf::Value(42));
    EXPECT_EQ(ud.stringForKey("s"), std::optional<std::string>("汉字"));
    EXPECT_EQ(ud.arrayForKey("kKeyOfLastAtFriends"), std::optional<pf::Array>(pf::Array{"a", 1}));
    EXPECT_EQ(ud.dictionaryForKey("kKeyOfSubjectNameToUrl")->operator[]("lol"), pf::Value("http://x"));
    EXPECT_EQ(ud.dataForKey("kKeyOfAllFriendsPY"), std::optional<pf::Data>(pf::Data::fromString("\x01\x02")));
    // A string is stored as its bytes, not an archive.
    EXPECT_EQ(*ud.dataForKey("s"), pf::Data::fromString("汉字"));

    // Missing keys read empty.
    EXPECT_FALSE(ud.boolForKey("none"));
    EXPECT_EQ(ud.integerForKey("none"), 0);
    EXPECT_EQ(ud.doubleForKey("none"), 0.0);
    EXPECT_FALSE(ud.arrayForKey("none"));
    EXPECT_FALSE(ud.stringForKey("none"));
}

TEST(ZVUserDefaults, WrongKindsAndDamageReadEmpty) {
    const pftest::WithoutFiles stores{accounts()};
    ZVUserDefaults ud;
    ASSERT_TRUE(ud.prepareWithUser(std::string("u1")));
    std::vector<std::string> console;
    const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
    ud.setString(std::string("plain text"), "s");
    EXPECT_FALSE(ud.arrayForKey("s"));
    EXPECT_FALSE(console.empty());  // the unarchiving failure is told
    console.clear();
    ud.setArray(pf::Array{1}, "a");
    EXPECT_FALSE(ud.boolForKey("a"));
    EXPECT_FALSE(ud.dictionaryForKey("a"));
    EXPECT_FALSE(console.empty());

    // A truncated archive and bytes that are no UTF-8.
    pf::Data full = pf::KeyedArchiver::archivedData(pf::Value(pf::Array{"x", "y", 3}));
    for (size_t cut = 0; cut < full.length(); cut += 3) {
        ud.setData(full.subdata(0, cut), "t");
        EXPECT_FALSE(ud.arrayForKey("t")) << cut;
        EXPECT_EQ(ud.integerForKey("t"), 0);
    }
    ud.setData(pf::Data::fromString("\xff\xfe"), "bad");
    EXPECT_FALSE(ud.stringForKey("bad"));
}

TEST(ZVUserDefaults, OneRowPerKeyAndRemoval) {
    const pftest::WithoutFiles stores{accounts()};
    ZVUserDefaults ud;
    ASSERT_TRUE(ud.prepareWithUser(std::string("u2")));
    ud.setInteger(1, "k");
    ud.setInteger(2, "k");
    EXPECT_EQ(ud.integerForKey("k"), 2);
    EXPECT_EQ(rowCount(ud.databaseFilePath()), 1);
    EXPECT_TRUE(ud.removeValueForKey("k"));
    EXPECT_FALSE(ud.dataForKey("k"));
    EXPECT_TRUE(ud.removeValueForKey("never-there"));
    EXPECT_EQ(rowCount(ud.databaseFilePath()), 0);
}

TEST(ZVUserDefaults, UsersAreSeparateAndNamesSafe) {
    const pftest::WithoutFiles stores{accounts()};
    ZVUserDefaults ud;
    ASSERT_TRUE(ud.prepareWithUser(std::string("A")));
    ud.setString(std::string("for A"), "k");
    ASSERT_TRUE(ud.prepareWithUser(std::string("B")));
    EXPECT_FALSE(ud.stringForKey("k"));
    ud.setString(std::string("for B"), "k");
    ASSERT_TRUE(ud.prepareWithUser(std::string("A")));
    EXPECT_EQ(ud.stringForKey("k"), std::optional<std::string>("for A"));
    // Preparing the open user again keeps the database open.
    EXPECT_TRUE(ud.prepareWithUser(std::string("A")));
    EXPECT_EQ(ud.stringForKey("k"), std::optional<std::string>("for A"));

    // No user and an empty user both use "Anonymous".
    ASSERT_TRUE(ud.prepareWithUser(std::nullopt));
    ud.setBool(true, "anon");
    EXPECT_EQ(ud.username(), "Anonymous");
    ASSERT_TRUE(ud.prepareWithUser(std::string("")));
    EXPECT_TRUE(ud.boolForKey("anon"));
    EXPECT_TRUE(fs::exists(accounts() + "Anonymous/ud.db"));

    // An id that is no safe path component never leaves the Accounts folder.
    const char* unsafe[] = {"..", "../../evil", "a/b", "."};
    std::set<std::string> names;
    for (const char* id : unsafe) {
        std::string folder = ZVUserDefaults::folderNameForUser(id);
        EXPECT_EQ(folder, ZVUserDefaults::folderNameForUser(id));  // stable
        EXPECT_EQ(folder.find('/'), std::string::npos);
        EXPECT_NE(folder, "..");
        names.insert(folder);
        ASSERT_TRUE(ud.prepareWithUser(std::string(id)));
        EXPECT_EQ(fs::path(ud.databaseFilePath()).parent_path().parent_path().string() + "/", accounts());
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_FALSE(fs::exists(ZVSandbox::appSupportPath() + "/evil"));
    EXPECT_EQ(ZVUserDefaults::folderNameForUser(std::string(300, 'x')).size() <= 255, true);
}

TEST(ZVUserDefaults, WritesDuringAccountSwitchLandWhereMeant) {
    const pftest::WithoutFiles stores{accounts()};
    ZVUserDefaults ud;
    ASSERT_TRUE(ud.prepareWithUser(std::string("A")));
    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        for (int i = 0; i < 60; ++i) ud.prepareWithUser(std::string(i % 2 ? "A" : "B"));
        stop = true;
    });
    // Writes that name their user, and ordinary writes that carry their value's owner.
    std::vector<std::string> written[2];
    int i = 0;
    // The store's lock is not fair: without a bound and a yield, a busy machine lets this loop
    // write hundreds of thousands of keys before the switcher gets a turn.
    while (!stop && i < 4000) {
        std::this_thread::yield();
        std::string user = i % 2 ? "A" : "B";
        std::string key = "k" + std::to_string(i);
        if (ud.setData(pf::Data::fromString(user), key, user)) written[i % 2].push_back(key);
        ud.setString(std::string("plain"), "p" + std::to_string(i));
        ++i;
    }
    switcher.join();

    for (std::string user : {"A", "B"}) {
        ASSERT_TRUE(ud.prepareWithUser(user));
        for (int j = 0; j < i; ++j) {
            auto v = ud.dataForKey("k" + std::to_string(j));
            if (v) {
                EXPECT_EQ(v->toString(), user) << "k" << j << " landed in " << user << "'s store";
            }
        }
        for (const auto& key : written[user == "A" ? 1 : 0])
            EXPECT_EQ(ud.dataForKey(key), std::optional<pf::Data>(pf::Data::fromString(user))) << key;
    }
    // Every plain write is in at most one store (one switch per store: the writes above may be
    // many on a busy machine).
    std::vector<bool> inA(size_t(i), false);
    ud.prepareWithUser(std::string("A"));
    for (int j = 0; j < i; ++j) inA[size_t(j)] = ud.stringForKey("p" + std::to_string(j)).has_value();
    ud.prepareWithUser(std::string("B"));
    for (int j = 0; j < i; ++j)
        EXPECT_FALSE(inA[size_t(j)] && ud.stringForKey("p" + std::to_string(j)).has_value()) << j;
}

// The start opens the store on a worker; its first use waits for the opening, and switching
// while an opening is on its way leaves the store named last.
TEST(ZVUserDefaults, AStoreOpenedInTheBackgroundServesItsFirstUse) {
    const pftest::WithoutFiles stores{accounts()};
    {
        ZVUserDefaults ud;
        ASSERT_TRUE(ud.prepareWithUser(std::string("A")));
        ASSERT_TRUE(ud.setString(std::string("a"), "k"));
    }
    ZVUserDefaults ud;
    ud.prepareWithUserInBackground(std::string("A"));
    EXPECT_EQ(ud.username(), "A");
    EXPECT_EQ(ud.stringForKey("k"), "a");

    ud.prepareWithUserInBackground(std::string("B"));
    ud.prepareWithUserInBackground(std::string("A"));
    EXPECT_TRUE(ud.setString(std::string("a2"), "k2"));
    ud.prepareWithUserInBackground(std::string("B"));
    EXPECT_TRUE(ud.isPrepared());
    EXPECT_FALSE(ud.stringForKey("k2"));
    ASSERT_TRUE(ud.prepareWithUser(std::string("A")));
    EXPECT_EQ(ud.stringForKey("k2"), "a2");

    // A store that cannot be opened (its folder's name is taken by a file) is not prepared.
    { std::ofstream(accounts() + "C") << "x"; }
    ud.prepareWithUserInBackground(std::string("C"));
    EXPECT_FALSE(ud.isPrepared());
    EXPECT_FALSE(ud.setBool(true, "k"));
}

TEST(ZVUserDefaults, ClearDataRemovesTheUsersFolder) {
    ZVUserDefaults ud;
    std::string folder = ZVSandbox::libPath() + "/MF/u9";
    fs::create_directories(folder + "/x");
    ud.clearDataWithUser(std::string("u9"));
    EXPECT_FALSE(fs::exists(folder));
    ud.clearDataWithUser(std::string(".."));  // never escapes MF
    EXPECT_TRUE(fs::exists(ZVSandbox::libPath()));
}

TEST(ZVUserDefaults, EnciphersValuesWhenGivenAKey) {
    const pftest::WithoutFiles stores{accounts()};
    ZVUserDefaults ud;
    ASSERT_TRUE(ud.prepareWithUser(std::string("secretive")));
    ud.setEncryptKey(std::string("0123456789"));
    ASSERT_TRUE(ud.setString(std::string("plain words"), "k"));
    EXPECT_EQ(ud.stringForKey("k"), std::optional<std::string>("plain words"));
    ud.setEncryptKey(std::nullopt);
    auto raw = ud.dataForKey("k");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->length(), 16u);
    EXPECT_EQ(raw->view().find("plain"), std::string_view::npos);
    ud.setEncryptKey(std::string("another"));
    EXPECT_FALSE(ud.stringForKey("k") == std::optional<std::string>("plain words"));
}
