/*
 * Tests a file-backed key-value store. Each test opens a store on a property-list path inside a
 * temporary directory, writes values, then reopens the path or reads the raw file to see what
 * reached disk. Values reach the file through synchronize, synchronizeInBackground or the store's
 * destruction. The tests cover the order of queued background writes, lenient typed readers,
 * removal by null, recovery from an unreadable file, the shared standard store, and two threads
 * writing at once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/TempDir.h"

using pf::Array;
using pf::Data;
using pf::Dictionary;
using pf::UserDefaults;
using pf::Value;

// Round-trips one value of each property-list kind through a store that is destroyed and reopened.
// The size of 8 matches the eight keys set, so no extra or lost entries appear.
TEST(UserDefaults, ValuesSurviveAReload) {
    pftest::TempDir dir;
    std::string path = dir.file("Preferences/settings.plist");  // the folder is made on write
    {
        UserDefaults defaults(path);
        defaults.setBool(true, "night");
        // 1 << 40 is 1099511627776, well past the 32-bit range, so a store that narrowed integers
        // would fail the equality check after reload.
        defaults.setInteger(int64_t(1) << 40, "big");
        defaults.setDouble(1.5, "size");
        defaults.setObject("张三", "name");
        defaults.setObject(Data::fromString("token"), "blob");
        defaults.setObject(pf::Date(1500000000.0), "since");
        defaults.setObject(Array{1, "b"}, "list");
        defaults.setObject(Dictionary{{"k", "v"}}, "map");
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey("night"));
    EXPECT_EQ(defaults.integerForKey("big"), int64_t(1) << 40);
    EXPECT_EQ(defaults.doubleForKey("size"), 1.5);
    EXPECT_EQ(defaults.stringForKey("name"), "张三");
    EXPECT_EQ(defaults.dataForKey("blob"), Data::fromString("token"));
    EXPECT_EQ(defaults.dateForKey("since"), pf::Date(1500000000.0));
    EXPECT_EQ(defaults.arrayForKey("list"), (Array{1, "b"}));
    EXPECT_EQ(defaults.dictionaryForKey("map"), (Dictionary{{"k", "v"}}));
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), 8u);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits; 0600 means the written file is readable
    // and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(UserDefaults, ChangesHandedToTheWriterAreSeenAndKeptInOrder) {
    pftest::TempDir dir;
    std::string path = dir.file("Preferences/settings.plist");
    {
        UserDefaults defaults(path);
        defaults.setInteger(1, "n");
        defaults.synchronizeInBackground();
        // A store opened meanwhile reads what the writer has been given.
        EXPECT_EQ(UserDefaults(path).integerForKey("n"), 1);
        defaults.setInteger(2, "n");
        defaults.synchronizeInBackground();
        defaults.setInteger(3, "n");
        // The waiting write ends first, then this newer one.
        EXPECT_TRUE(defaults.synchronize());
        defaults.setInteger(4, "n");
        defaults.synchronizeInBackground();
    }  // the store's end waits for its writes
    // The raw file holds only n = 4. The background write queued just before destruction finished,
    // and nothing older overwrote it.
    EXPECT_EQ(pf::PropertyList::readFile(path), Value(Dictionary{{"n", 4}}));
}

TEST(UserDefaults, ReadersConvertLenientlyAndMissingKeysReadEmpty) {
    pftest::TempDir dir;
    UserDefaults defaults(dir.file("d.plist"));
    defaults.setObject("12", "text");
    defaults.setObject("yes", "flag");
    defaults.setInteger(7, "seven");
    defaults.setObject(Array{}, "list");

    // The string "12" converts to 12 and 12.0, "yes" reads as true, and integer 7 reads as the
    // string "7". A string does not become data or an array, a number does not become a date, and
    // an empty array does not become a string.
    EXPECT_EQ(defaults.integerForKey("text"), 12);
    EXPECT_EQ(defaults.doubleForKey("text"), 12.0);
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_EQ(defaults.stringForKey("seven"), "7");
    EXPECT_FALSE(defaults.stringForKey("list"));
    EXPECT_FALSE(defaults.dataForKey("text"));
    EXPECT_FALSE(defaults.arrayForKey("text"));
    EXPECT_FALSE(defaults.dateForKey("seven"));

    // Each missing key reads as the reader's empty result: false, 0, an empty optional, or a null
    // Value.
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_FALSE(defaults.stringForKey("missing"));
    EXPECT_TRUE(defaults.objectForKey("missing").isNull());
}

TEST(UserDefaults, NullRemovesAndRemovalPersists) {
    pftest::TempDir dir;
    std::string path = dir.file("d.plist");
    {
        UserDefaults defaults(path);
        defaults.setInteger(1, "a");
        defaults.setInteger(2, "b");
        // The reload later expects an empty dictionary, so this plain object is not kept in the
        // file once a and b are removed.
        defaults.setObject(pf::make<pf::Object>(), "object");  // not a setting
        defaults.synchronize();
        // Setting a null Value removes the key, just as removeObjectForKey does for b on the next
        // line.
        defaults.setObject(Value(), "a");
        defaults.removeObjectForKey("b");
        // No synchronize: the store writes itself when it goes away.
    }
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
}

TEST(UserDefaults, UnreadableFileStartsEmptyAndIsReplaced) {
    pftest::TempDir dir;
    std::string path = dir.file("d.plist");
    // Bytes that do not parse as a property list must not stop the store from opening; it starts
    // empty, and its next write replaces the file.
    ASSERT_TRUE(pf::FileManager::writeFile(path, std::string_view("not a plist")));
    {
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        defaults.setInteger(3, "x");
    }
    EXPECT_EQ(UserDefaults(path).integerForKey("x"), 3);
}

TEST(UserDefaults, StandardLivesInPreferencesUnderTheBundleIdentifier) {
    const pftest::SettingsAsFound asFound;
    UserDefaults& defaults = UserDefaults::standard();
    // The shared store's file is a fixed name inside the sandbox preferences folder.
    EXPECT_EQ(defaults.filePath(), pf::Sandbox::preferencesPath() + "/com.k5.community.plist");
    defaults.setObject("kept", "lastUser");
    // After resetStandard the file must exist, so dropping the shared instance writes its changes.
    // The next call to standard() builds a new store that reads "kept" back.
    UserDefaults::resetStandard();
    EXPECT_TRUE(pf::FileManager::isFile(pf::Sandbox::preferencesPath() + "/com.k5.community.plist"));
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastUser"), "kept");
}

// Two threads each set 300 keys under their own prefix plus the shared key "last", giving 300 +
// 300 + 1 = 601 keys. Every 50th iteration synchronizes, so saves interleave with the other
// thread's sets.
TEST(UserDefaults, TwoThreadsWriting) {
    pftest::TempDir dir;
    std::string path = dir.file("d.plist");
    {
        UserDefaults defaults(path);
        auto writer = [&defaults](const std::string& prefix) {
            for (int i = 0; i < 300; ++i) {
                defaults.setInteger(i, prefix + std::to_string(i));
                defaults.setObject(prefix, "last");
                // Each thread must see its own write at once, whatever the other thread is doing.
                EXPECT_EQ(defaults.integerForKey(prefix + std::to_string(i)), i);
                if (i % 50 == 0) defaults.synchronize();
            }
        };
        std::thread a(writer, "a");
        std::thread b(writer, "b");
        a.join();
        b.join();
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.dictionaryRepresentation().size(), 601u);
    EXPECT_EQ(reloaded.integerForKey("a299"), 299);
    EXPECT_EQ(reloaded.integerForKey("b299"), 299);
    // Only d.plist is left in the directory, so repeated saves leave no extra files behind.
    EXPECT_EQ(pf::FileManager::contentsOfDirectory(dir.path()), std::vector<std::string>{"d.plist"});
}
