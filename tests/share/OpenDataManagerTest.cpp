/*
 * Exercises OpenDataManager, which keeps each uid's platform accounts in its own SQLite file under
 * the library path's ShareDockData folder. Each test uses its own uid, so it gets its own manager
 * and file. Some tests start from an older or plain file: they write it with sqlite3 at DBFilePath
 * before the first instance call for that uid, because opening the manager is the step that adds
 * columns and re-enciphers values. rawColumn reads the file directly to show what is stored at
 * rest. The two shared-key helpers build and open values in the k5e1 form, to show that the
 * manager rewrites them as k5e2 under the keychain's key.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "KeychainCannotKeep.h"
#include "api/ApiConfiguration.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Sandbox.h"
#include "share/OpenPlatform/OpenDataManager.h"

namespace {

// Builds a full account with a fixed uid, consumer key and secret, nickname and image URL, so only
// the access token and nickname vary between calls; tokenSecret and refreshToken keep the record's
// defaults.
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
    // instance hands back the same manager for the same uid, a different one for another uid, and
    // none for nullopt.
    auto a = OpenDataManager::instance(std::string("store-a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(OpenDataManager::instance(std::string("store-a")), a);
    auto b = OpenDataManager::instance(std::string("store-b"));
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(OpenDataManager::instance(std::nullopt));
    // Platform 2 written through store-a is invisible to store-b, which shows that rows live in
    // each uid's own file, here ShareDockData/store-a/shareDock.db.
    ASSERT_TRUE(a->update(2, account("tok")));
    EXPECT_TRUE(a->getAccountInfo(2));
    EXPECT_FALSE(b->getAccountInfo(2));
    EXPECT_TRUE(pf::FileManager::exists(pf::Sandbox::libraryPath() + "/ShareDockData/store-a/shareDock.db"));
}

TEST(OpenDataManager, UnsafeUidGetsAnEncodedFolderInsideTheStore) {
    auto m = OpenDataManager::instance(std::string("../evil"));
    ASSERT_TRUE(m);
    // DBFilePath only computes the location; for "../evil" it must stay under ShareDockData with
    // no parent step, and no evil folder may appear beside the library path.
    std::string path = OpenDataManager::DBFilePath("../evil");
    EXPECT_EQ(path.find("/../"), std::string::npos);
    EXPECT_EQ(path.rfind(pf::Sandbox::libraryPath() + "/ShareDockData/", 0), 0u);
    EXPECT_FALSE(pf::FileManager::exists(pf::Sandbox::libraryPath() + "/evil"));
}

TEST(OpenDataManager, AccountRoundTripAndItsReadingRules) {
    auto m = OpenDataManager::instance(std::string("rt"));
    ASSERT_TRUE(m);
    auto a = account("it's a token");  // a quote is data, not SQL
    // tokenSecret is set to nullopt before the write. update then puts an empty string into the
    // very record passed in, which the test still holds through the same Ref.
    a->tokenSecret.reset();
    ASSERT_TRUE(m->update(1, a));
    EXPECT_EQ(a->tokenSecret, std::optional<std::string>(""));  // the caller's record changed
    auto back = m->getAccountInfo(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, "it's a token");
    EXPECT_EQ(back->tokenSecret, "");
    EXPECT_EQ(back->imageUrl, "https://img/x.png");
    EXPECT_EQ(back->uid, "u1");
    // A refresh token that was never written reads back as absent, not as an empty string.
    EXPECT_FALSE(back->refreshToken.has_value());
    EXPECT_TRUE(m->isExisted(1));

    ASSERT_TRUE(m->update(3, account("")));  // an empty token reads back as no account
    EXPECT_FALSE(m->getAccountInfo(3));
    ASSERT_TRUE(m->updateOAuthVersion(4, 1));  // a row for the version alone is no account
    EXPECT_FALSE(m->getAccountInfo(4));
    // The version survives on a row that carries no account, so version and account are read
    // independently.
    EXPECT_EQ(m->getOAuthVersion(4), 1);
    EXPECT_EQ(m->accountsInfo().size(), 2u);  // rows 1 and 3; row 4's account columns are all NULL

    // deleteAccount and clear return nothing, so their effect is checked only by reading back.
    m->deleteAccount(1);
    EXPECT_FALSE(m->getAccountInfo(1));
    m->clear();
    EXPECT_TRUE(m->accountsInfo().empty());
}

TEST(OpenDataManager, ShareSwitchAndCounterChangeOnlyExistingRows) {
    auto m = OpenDataManager::instance(std::string("switch"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->getShareEnable(5));
    // There is no row for platform 5 yet, so this write is dropped and the switch still reads its
    // default of enabled, with the counter at 0.
    m->updateShareEnable(5, false);
    EXPECT_TRUE(m->getShareEnable(5));
    EXPECT_EQ(m->getShareTimes(5), 0);
    m->update(5, account("t"));
    // update has now created the row, so the switch and counter writes return true and stick.
    EXPECT_TRUE(m->updateShareEnable(5, false));
    EXPECT_FALSE(m->getShareEnable(5));
    EXPECT_TRUE(m->updateShareTimes(5, 7));
    EXPECT_EQ(m->getShareTimes(5), 7);
}

TEST(OpenDataManager, OAuthVersionDefaults) {
    auto m = OpenDataManager::instance(std::string("versions"));
    ASSERT_TRUE(m);
    m->update(1, account("t"));  // platform 1 with a token and no stored version
    const struct {
        int platform;
        int version;
    } cases[] = {
        {0, 2}, {2, 2}, {5, 2}, {9, 2}, {3, 1}, {8, 1}, {10, 1}, {1, 1}, {11, -1},
    };
    // Without a stored version the default depends on the platform: 0, 2, 5 and 9 give 2; 3, 8 and
    // 10 give 1; 11 gives -1; platform 1 gives 1 while it holds a token.
    for (const auto& c : cases) EXPECT_EQ(m->getOAuthVersion(c.platform), c.version) << c.platform;
    m->deleteAccount(1);
    // Once its account is gone, platform 1 falls back to 2, the same as 0, 2, 5 and 9.
    EXPECT_EQ(m->getOAuthVersion(1), 2);
    m->update(12, account("t"));
    // Platform 12 holds an account and reads 0, not -1 like 11.
    EXPECT_EQ(m->getOAuthVersion(12), 0);
    // A stored version overrides any default.
    m->updateOAuthVersion(1, 2);
    EXPECT_EQ(m->getOAuthVersion(1), 2);
}

TEST(OpenDataManager, OlderDatabaseGainsMissingColumnsAndKeepsRows) {
    std::string path = OpenDataManager::DBFilePath("older");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // This table lacks refresh_token, share_times, share_enable and oAuth_ver. It must exist
    // before the first instance call for "older", since opening the manager is where the missing
    // columns are added.
    ASSERT_EQ(sqlite3_exec(db,
                           "create table share_platform (platform integer, consumer_key text, consumer_secret text, "
                           "token text, token_secret text, nick_name text, image_url text, user_url text, uid text, "
                           "PRIMARY KEY(platform));"
                           "insert into share_platform (platform, token, nick_name) values (2, 'old', 'n');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto m = OpenDataManager::instance(std::string("older"));
    ASSERT_TRUE(m);
    auto a = m->getAccountInfo(2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->accessToken, "old");
    EXPECT_TRUE(m->getShareEnable(2));  // a switch never written was never turned off
    // The counter and version columns exist only after the upgrade, so these writes succeeding
    // shows they were added and the old row kept.
    EXPECT_TRUE(m->updateShareTimes(2, 3));
    EXPECT_EQ(m->getShareTimes(2), 3);
    EXPECT_TRUE(m->updateOAuthVersion(2, 2));
    EXPECT_EQ(m->getOAuthVersion(2), 2);
}

// What the file itself holds for one column of one platform's row.
std::optional<std::string> rawColumn(const std::string& path, const char* column, int platform) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    // Opened read-only and apart from the manager, so it sees exactly what the file holds. Gives
    // nullopt when the open or prepare fails, no row matches or the value is NULL. column is
    // pasted into the SQL text, so callers pass fixed column names.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("select ") + column + " from share_platform where platform=?;";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(st, 1, platform);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    // sqlite3_open_v2 can hand back a handle even when it fails, so close runs every time; close
    // and finalize do nothing on a null handle.
    sqlite3_close(db);
    return out;
}

TEST(OpenDataManager, TokensAndSecretsAreEncipheredAtRest) {
    auto m = OpenDataManager::instance(std::string("secret-store"));
    ASSERT_TRUE(m);
    auto a = account("ACCESS-TOKEN-1");
    a->tokenSecret = "TOKEN-SECRET-1";
    a->refreshToken = "REFRESH-1";
    ASSERT_TRUE(m->update(5, a));
    const std::string path = OpenDataManager::DBFilePath("secret-store");
    // Scans the whole file's bytes, so a plain copy anywhere in the file, not only in the columns,
    // fails the check.
    const std::string file = pf::FileManager::readFile(path)->toString();
    for (const char* secret : {"ACCESS-TOKEN-1", "TOKEN-SECRET-1", "REFRESH-1"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    // All four secret columns, consumer_secret included, must start with k5e2:; value_or("") turns
    // a missing value into a failed prefix check.
    for (const char* column : {"consumer_secret", "token", "token_secret", "refresh_token"})
        EXPECT_EQ(rawColumn(path, column, 5).value_or("").rfind("k5e2:", 0), 0u) << column;
    EXPECT_EQ(rawColumn(path, "nick_name", 5), std::optional<std::string>("nick"));  // not a secret

    auto back = m->getAccountInfo(5);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, "ACCESS-TOKEN-1");
    EXPECT_EQ(back->tokenSecret, "TOKEN-SECRET-1");
    EXPECT_EQ(back->refreshToken, "REFRESH-1");
    EXPECT_EQ(back->consumerSecret, "cs");
    ASSERT_EQ(m->accountsInfo().size(), 1u);
    // accountsInfo deciphers values just as getAccountInfo does.
    EXPECT_EQ(m->accountsInfo()[0]->accessToken, "ACCESS-TOKEN-1");
    // The same token twice gives two different stored texts (each value has its own IV).
    ASSERT_TRUE(m->update(6, account("ACCESS-TOKEN-1")));
    EXPECT_NE(rawColumn(path, "token", 5), rawColumn(path, "token", 6));
}

TEST(OpenDataManager, APlainStoreIsRewrittenEncipheredWhenOpened) {
    std::string path = OpenDataManager::DBFilePath("plain-store");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table share_platform (platform integer, consumer_key text, consumer_secret text, "
                           "token text, token_secret text, refresh_token text, nick_name text, image_url text, "
                           "user_url text, uid text, share_times integer, share_enable integer, oAuth_ver integer, "
                           "PRIMARY KEY(platform));"
                           "insert into share_platform (platform, consumer_secret, token, token_secret, refresh_token, "
                           "nick_name) values (2, 'PLAIN-CS', 'PLAIN-TOKEN', '', 'PLAIN-RT', 'n');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // This first instance call for the uid is what rewrites the plain row, so every check on the
    // file follows it.
    auto m = OpenDataManager::instance(std::string("plain-store"));
    ASSERT_TRUE(m);
    EXPECT_EQ(rawColumn(path, "token", 2).value_or("").rfind("k5e2:", 0), 0u);
    EXPECT_EQ(rawColumn(path, "token_secret", 2), std::optional<std::string>(""));  // empty stays empty
    const std::string file = pf::FileManager::readFile(path)->toString();
    // The plain texts must be gone from the whole file, not just overwritten in their columns.
    for (const char* secret : {"PLAIN-CS", "PLAIN-TOKEN", "PLAIN-RT"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    auto a = m->getAccountInfo(2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->accessToken, "PLAIN-TOKEN");
    EXPECT_EQ(a->consumerSecret, "PLAIN-CS");
    EXPECT_EQ(a->refreshToken, "PLAIN-RT");
}

TEST(OpenDataManager, AnAccountWhoseSecretsCannotBeEncipheredIsNotStored) {
    auto m = OpenDataManager::instance(std::string("no-key-store"));
    ASSERT_TRUE(m);
    {
        // While this object lives the store key cannot be kept. update then returns false and
        // writes no row at all, so the secrets never reach the file in plain.
        const sharetest::KeychainCannotKeep noKeychain;
        EXPECT_FALSE(m->update(3, account("TOKEN-WITHOUT-KEY")));
        EXPECT_FALSE(m->isExisted(3));
        EXPECT_TRUE(m->accountsInfo().empty());
    }
    // Once the key can be kept, the same account is stored and reads back.
    ASSERT_TRUE(m->update(3, account("TOKEN-WITHOUT-KEY")));
    ASSERT_TRUE(m->getAccountInfo(3));
    EXPECT_EQ(m->getAccountInfo(3)->accessToken, "TOKEN-WITHOUT-KEY");
}

// What an earlier version stored: AES-256-CBC under the configured key every copy shares.
std::string underTheSharedKey(const std::string& plain) {
    // The stored text is the 16-byte IV followed by the AES-256-CBC ciphertext, base64-encoded
    // behind k5e1:, which is the layout underTheSharedKeyOpens takes apart.
    const pf::Data key = pf::Crypto::paddedKey(ApiConfiguration::userRecordsKey(), pf::Crypto::kAES256KeySize);
    pf::Data iv = pf::Crypto::randomBytes(pf::Crypto::kAESBlockSize);
    iv.append(*pf::Crypto::aes256CbcEncrypt(pf::Data::fromString(plain), key, iv));
    return "k5e1:" + pf::text::base64Encode(iv.view());
}

// What a stored value opens to under the shared key (what anyone with the program could do).
std::string underTheSharedKeyOpens(const std::string& stored) {
    // substr(5) skips the five-character prefix, which k5e1: and k5e2: share, so a value of either
    // form can be tried. Input that does not decode, holds nothing past the IV, or fails to
    // decrypt gives "", which equals no expected plain text.
    auto bytes = pf::text::base64Decode(std::string_view(stored).substr(5));
    if (!bytes || bytes->size() <= pf::Crypto::kAESBlockSize) return "";
    const pf::Data key = pf::Crypto::paddedKey(ApiConfiguration::userRecordsKey(), pf::Crypto::kAES256KeySize);
    pf::Data iv(bytes->bytes(), pf::Crypto::kAESBlockSize);
    pf::Data cipher(bytes->bytes() + pf::Crypto::kAESBlockSize, bytes->size() - pf::Crypto::kAESBlockSize);
    auto plain = pf::Crypto::aes256CbcDecrypt(cipher, key, iv);
    return plain ? plain->toString() : "";
}

TEST(OpenDataManager, TokensUnderTheSharedKeyAreReadOnceAndRewrittenUnderTheInstallationsKey) {
    std::string path = OpenDataManager::DBFilePath("shared-key-store");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string insert =
        "insert into share_platform (platform, consumer_secret, token, token_secret, refresh_token, "
        "nick_name) values (4, '" +
        underTheSharedKey("OLD-CS") + "', '" + underTheSharedKey("OLD-TOKEN") + "', '" + underTheSharedKey("OLD-TS") +
        "', '', 'n');";
    ASSERT_EQ(sqlite3_exec(db,
                           ("create table share_platform (platform integer, consumer_key text, consumer_secret text, "
                            "token text, token_secret text, refresh_token text, nick_name text, image_url text, "
                            "user_url text, uid text, share_times integer, share_enable integer, oAuth_ver integer, "
                            "PRIMARY KEY(platform));" +
                            insert)
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Precondition: the value really opens under the shared key before the manager touches the
    // file.
    ASSERT_EQ(underTheSharedKeyOpens(*rawColumn(path, "token", 4)), "OLD-TOKEN");

    // Opening the manager rewrites all three k5e1 columns; refresh_token was written empty and is
    // not checked.
    auto m = OpenDataManager::instance(std::string("shared-key-store"));
    ASSERT_TRUE(m);
    const struct {
        const char* column;
        const char* plain;
    } columns[] = {{"consumer_secret", "OLD-CS"}, {"token", "OLD-TOKEN"}, {"token_secret", "OLD-TS"}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.column);
        const std::string stored = rawColumn(path, c.column, 4).value_or("");
        EXPECT_EQ(stored.rfind("k5e2:", 0), 0u);
        EXPECT_NE(underTheSharedKeyOpens(stored), c.plain) << "the shipped key no longer opens it";
    }
    auto a = m->getAccountInfo(4);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->accessToken, "OLD-TOKEN");
    EXPECT_EQ(a->tokenSecret, "OLD-TS");
    EXPECT_EQ(a->consumerSecret, "OLD-CS");
    // The installation's key is the keychain's, and a new value is stored under it too.
    auto key = pf::Keychain::password("K5ShareTokens", "storeKey");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), pf::Crypto::kAES256KeySize);
    EXPECT_NE(key->toString(),
              pf::Crypto::paddedKey(ApiConfiguration::userRecordsKey(), pf::Crypto::kAES256KeySize).toString());
    ASSERT_TRUE(m->update(4, account("NEW-TOKEN")));
    // A value written after the migration is also out of reach of the shared key, yet still reads
    // back through the manager.
    EXPECT_NE(underTheSharedKeyOpens(rawColumn(path, "token", 4).value_or("")), "NEW-TOKEN");
    EXPECT_EQ(m->getAccountInfo(4)->accessToken, "NEW-TOKEN");
}

}  // namespace
