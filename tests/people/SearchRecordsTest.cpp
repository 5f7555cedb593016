/*
 * Checks the search history store for kind 0 and kind 1, each kept in its own file under the app
 * support path. Words are kept newest first, a repeated word moves to the front, and words are
 * trimmed, with all-blank words dropped. A store holds at most 100 words, and key suggestions
 * return at most 10. A cleared or unreadable file reads as no history. SetUp deletes both files
 * before each test, so every test starts empty and can watch the constructor create its file.
 */
#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "people/SearchRecordsManager.h"

namespace {

using Words = std::vector<std::string>;

class SearchRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"InfoSearchRecords", "UserSearchRecords"}) {
            std::string p = ZVSandbox::appSupportPath() + "/" + name;
            if (pf::FileManager::exists(p)) pf::FileManager::remove(p);
        }
    }
    // Builds the same path that SetUp deletes, so the tests check the file each kind writes.
    static std::string file(const char* name) { return ZVSandbox::appSupportPath() + "/" + name; }
};

}  // namespace

TEST_F(SearchRecordsTest, NewestFirstTrimmedWithoutDuplicatesAndKeptAcrossStores) {
    {
        SearchRecordsManager store(0);
        EXPECT_TRUE(pf::FileManager::isFile(file("InfoSearchRecords")));
        EXPECT_EQ(pf::FileManager::fileSize(file("InfoSearchRecords")), 0u);
        EXPECT_TRUE(store.records().empty());
        for (const char* w : {"y", "abc", "x"}) store.addSearchRecord(w);
        EXPECT_EQ(store.records(), (Words{"x", "abc", "y"}));
        store.addSearchRecord("abc");
        EXPECT_EQ(store.records(), (Words{"abc", "x", "y"}));
        store.addSearchRecord(" \tdota 2\u3000 ");
        store.addSearchRecord("   ");
        EXPECT_EQ(store.records(), (Words{"dota 2", "abc", "x", "y"}));
    }
    SearchRecordsManager reopened(0);
    EXPECT_EQ(reopened.records(), (Words{"dota 2", "abc", "x", "y"}));
    // The two kinds never share a file.
    SearchRecordsManager users(1);
    EXPECT_TRUE(users.records().empty());
    users.addSearchRecord("someone");
    EXPECT_TRUE(pf::FileManager::isFile(file("UserSearchRecords")));
    EXPECT_EQ(SearchRecordsManager(0).records().size(), 4u);
}

// After 100 distinct words, re-adding "w50" only moves it to the front. Adding "new" then pushes
// out the oldest word, "w0", so "w1" becomes the last.
TEST_F(SearchRecordsTest, AtMostOneHundredWordsTheOldestDropped) {
    SearchRecordsManager store(0);
    for (int i = 0; i < 100; ++i) store.addSearchRecord("w" + std::to_string(i));
    ASSERT_EQ(store.records().size(), 100u);
    store.addSearchRecord("w50");  // already there: only moves
    EXPECT_EQ(store.records().size(), 100u);
    EXPECT_EQ(store.records().front(), "w50");
    EXPECT_EQ(store.records().back(), "w0");
    store.addSearchRecord("new");
    EXPECT_EQ(store.records().size(), 100u);
    EXPECT_EQ(store.records().back(), "w1");
    EXPECT_EQ(SearchRecordsManager(0).records(), store.records());
}

// Matching is case-sensitive and ignores blanks around the key: "a" finds "abc" and "cab" but not
// "ABC". A blank key returns the history newest first. With 15 "key" words, only the newest 10
// come back, "key14" down to "key5".
TEST_F(SearchRecordsTest, SuggestionsByKey) {
    SearchRecordsManager store(1);
    for (const char* w : {"ABC", "cab", "zzz", "abc"}) store.addSearchRecord(w);
    EXPECT_EQ(store.resultsWithKey("a"), (Words{"abc", "cab"}));
    EXPECT_EQ(store.resultsWithKey(" a "), (Words{"abc", "cab"}));
    EXPECT_EQ(store.resultsWithKey("q"), Words{});
    EXPECT_EQ(store.resultsWithKey("  "), (Words{"abc", "zzz", "cab", "ABC"}));

    for (int i = 0; i < 15; ++i) store.addSearchRecord("key" + std::to_string(i));
    auto matches = store.resultsWithKey("key");
    ASSERT_EQ(matches.size(), 10u);
    EXPECT_EQ(matches.front(), "key14");
    EXPECT_EQ(matches.back(), "key5");
    EXPECT_EQ(store.resultsWithKey("").size(), 10u);
}

TEST_F(SearchRecordsTest, LastRecordsWithCount) {
    SearchRecordsManager store(0);
    for (const char* w : {"c", "b", "a"}) store.addSearchRecord(w);
    // A count of 0 gives a false result rather than an empty list; any other count gives up to
    // that many words, newest first.
    EXPECT_FALSE(store.lastSearchRecordsWithCount(0));
    EXPECT_EQ(store.lastSearchRecordsWithCount(10), (Words{"a", "b", "c"}));
    EXPECT_EQ(store.lastSearchRecordsWithCount(2), (Words{"a", "b"}));
}

// Clearing deletes the file itself, and a store made afterwards creates an empty file again.
TEST_F(SearchRecordsTest, ClearRemovesTheFileAndANewStoreStartsEmpty) {
    {
        SearchRecordsManager store(0);
        store.addSearchRecord("gone");
        store.clearSearchRecords();
        EXPECT_TRUE(store.records().empty());
        EXPECT_FALSE(pf::FileManager::exists(file("InfoSearchRecords")));
    }
    SearchRecordsManager again(0);
    EXPECT_TRUE(again.records().empty());
    EXPECT_TRUE(pf::FileManager::isFile(file("InfoSearchRecords")));
}

TEST_F(SearchRecordsTest, ADamagedFileReadsAsNoHistory) {
    // The bytes are not an archive, so the store opens with no history and the next add rewrites
    // the file.
    ASSERT_TRUE(pf::FileManager::writeFile(file("UserSearchRecords"), std::string_view("not an archive")));
    SearchRecordsManager store(1);
    EXPECT_TRUE(store.records().empty());
    store.addSearchRecord("fresh");
    EXPECT_EQ(SearchRecordsManager(1).records(), Words{"fresh"});
}
