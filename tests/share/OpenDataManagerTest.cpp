#include <gtest/gtest.h>

#include <sqlite3.h>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "share/OpenPlatform/OpenDataManager.h"

namespace {

pf::Ref<PlatformAccountInfo> account(const char* token, const char* nick = "nick") {
    auto a = pf::make<PlatformAccountInfo>();
    a->uid = "u1";
    a->consumerKey = "ck";
    a->consumerSecret = "cs";
    a->accessToken = token;
    a->nickName = nick;
    a->imageUrl = "https://img/x.png";
    return a;
}

TEST(OpenDataManager, OneManagerPerUidAndSeparateFiles) {
    auto a = OpenDataManager::instance(std::string("store-a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(OpenDataManager::instance(std::string("store-a")), a);
    auto b = OpenDataManager::instance(std::string("store-b"));
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(OpenDataManager::instance(std::nullopt));
    ASSERT_TRUE(a->update(2, account("tok")));
    EXPECT_TRUE(a->getAccountInfo(2));
    EXPECT_FALSE(b->getAccountInfo(2));
    EXPECT_TRUE(pf::FileManager::exists(pf::Sandbox::libraryPath() + "/ShareDockData/store-a/shareDock.db"));
}

TEST(OpenDataManager, UnsafeUidGetsAnEncodedFolderInsideTheStore) {
    auto m = OpenDataManager::instance(std::string("../evil"));
    ASSERT_TRUE(m);
    std::string path = OpenDataManager::DBFilePath("../evil");
    EXPECT_EQ(path.find("/../"), std::string::npos);
    EXPECT_EQ(path.rfind(pf::Sandbox::libraryPath() + "/ShareDockData/", 0), 0u);
    EXPECT_FALSE(pf::FileManager::exists(pf::Sandbox::libraryPath() + "/evil"));
}

TEST(OpenDataManager, AccountRoundTripAndItsReadingRules) {
    auto m = OpenDataManager::instance(std::string("rt"));
    ASSERT_TRUE(m);
    auto a = account("it's a token");   // a quote is data, not SQL
    a->tokenSecret.reset();
    ASSERT_TRUE(m->update(1, a));
    EXPECT_EQ(a->tokenSecret, std::optional<std::string>(""));   // the caller's record changed
    auto back = m->getAccountInfo(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, "it's a token");
    EXPECT_EQ(back->tokenSecret, "");
    EXPECT_EQ(back->imageUrl, "https://img/x.png");
    EXPECT_EQ(back->uid, "u1");
    EXPECT_FALSE(back->refreshToken.has_value());
    EXPECT_TRUE(m->isExisted(1));

    ASSERT_TRUE(m->update(3, account("")));   // an empty token reads back as no account
    EXPECT_FALSE(m->getAccountInfo(3));
    ASSERT_TRUE(m->updateOAuthVersion(4, 1));  // a row for the version alone is no account
    EXPECT_FALSE(m->getAccountInfo(4));
    EXPECT_EQ(m->getOAuthVersion(4), 1);
    EXPECT_EQ(m->accountsInfo().size(), 2u);   // rows 1 and 3; row 4's account columns are all NULL

    m->deleteAccount(1);
    EXPECT_FALSE(m->getAccountInfo(1));
    m->clear();
    EXPECT_TRUE(m->accountsInfo().empty());
}

TEST(OpenDataManager, ShareSwitchAndCounterChangeOnlyExistingRows) {
    auto m = OpenDataManager::instance(std::string("switch"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->getShareEnable(5));
    m->updateShareEnable(5, false);
    EXPECT_TRUE(m->getShareEnable(5));
    EXPECT_EQ(m->getShareTimes(5), 0);
    m->update(5, account("t"));
    EXPECT_TRUE(m->updateShareEnable(5, false));
    EXPECT_FALSE(m->getShareEnable(5));
    EXPECT_TRUE(m->updateShareTimes(5, 7));
    EXPECT_EQ(m->getShareTimes(5), 7);
}

TEST(OpenDataManager, OAuthVersionDefaults) {
    auto m = OpenDataManager::instance(std::string("versions"));
    ASSERT_TRUE(m);
    m->update(1, account("t"));   // platform 1 with a token and no stored version
    const struct { int platform; int version; } cases[] = {
        {0, 2}, {2, 2}, {5, 2}, {9, 2}, {3, 1}, {8, 1}, {10, 1}, {1, 1}, {11, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(m->getOAuthVersion(c.platform), c.version) << c.platform;
    m->deleteAccount(1);
    EXPECT_EQ(m->getOAuthVersion(1), 2);
    m->update(12, account("t"));
    EXPECT_EQ(m->getOAuthVersion(12), 0);
    m->updateOAuthVersion(1, 2);
    EXPECT_EQ(m->getOAuthVersion(1), 2);
}

TEST(OpenDataManager, OlderDatabaseGainsMissingColumnsAndKeepsRows) {
    std::string path = OpenDataManager::DBFilePath("older");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table share_platform (platform integer, consumer_key text, consumer_secret text, "
                           "token text, token_secret text, nick_name text, image_url text, user_url text, uid text, "
                           "PRIMARY KEY(platform));"
                           "insert into share_platform (platform, token, nick_name) values (2, 'old', 'n');",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto m = OpenDataManager::instance(std::string("older"));
    ASSERT_TRUE(m);
    auto a = m->getAccountInfo(2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->accessToken, "old");
    EXPECT_TRUE(m->getShareEnable(2));   // a switch never written was never turned off
    EXPECT_TRUE(m->updateShareTimes(2, 3));
    EXPECT_EQ(m->getShareTimes(2), 3);
    EXPECT_TRUE(m->updateOAuthVersion(2, 2));
    EXPECT_EQ(m->getOAuthVersion(2), 2);
}

}  // namespace
