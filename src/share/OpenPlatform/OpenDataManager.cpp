#include "share/OpenPlatform/OpenDataManager.h"

#include <sqlite3.h>

#include <functional>
#include <iterator>
#include <map>
#include <mutex>

#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiConfiguration.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OpenPlatformLog.h"

namespace {

const char* const kColumns[] = {
    "platform integer",    "consumer_key text",    "consumer_secret text", "token text",    "token_secret text",
    "refresh_token text",  "nick_name text",       "image_url text",       "user_url text", "uid text",
    "share_times integer", "share_enable integer", "oAuth_ver integer",
};

const char kAccountColumns[] =
    "select consumer_key, consumer_secret, token, token_secret, refresh_token, nick_name, user_url, image_url, uid ";

// One prepared statement; binds texts (nullopt as NULL) and integers in order.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int index, const std::optional<std::string>& text) {
        if (!stmt_) return *this;
        if (text) sqlite3_bind_text(stmt_, index, text->data(), int(text->size()), SQLITE_TRANSIENT);
        else sqlite3_bind_null(stmt_, index);
        return *this;
    }
    Statement& bind(int index, int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }
    std::optional<std::string> text(int column) {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return std::string(p ? p : "", size_t(sqlite3_column_bytes(stmt_, column)));
    }
    bool isNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Tokens and secrets are kept enciphered, as the stored user records are: AES-256-CBC under a
// key drawn once per installation and kept in the keychain, with a random IV in front of each
// value, written as the marker and the Base64 of IV and cipher text. Values of an earlier version
// were enciphered the same way under the configured user-records key (marker "k5e1:"), which
// every copy of the program shares; they are read under it once and rewritten. The empty text
// stays empty (it means "none" to the readers).
constexpr std::string_view kCipherMarker = "k5e2:";
constexpr std::string_view kSharedKeyMarker = "k5e1:";
const char* const kSecretColumns[] = {"consumer_secret", "token", "token_secret", "refresh_token"};
constexpr const char* kKeychainService = "K5ShareTokens";
constexpr const char* kKeychainAccount = "storeKey";

bool hasMarker(const std::string& value, std::string_view marker) {
    return value.compare(0, marker.size(), marker) == 0;
}
bool isEnciphered(const std::string& value) { return hasMarker(value, kCipherMarker); }

pf::Data sharedKey() { return pf::Crypto::paddedKey(ApiConfiguration::userRecordsKey(), pf::Crypto::kAES256KeySize); }

// The installation's key; made and kept on first use. Nothing when the keychain cannot keep one:
// a key that would be lost at the next start must not encipher anything.
std::optional<pf::Data> installationKey() {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (auto stored = pf::Keychain::password(kKeychainService, kKeychainAccount);
        stored && stored->size() == pf::Crypto::kAES256KeySize)
        return stored;
    pf::Data key = pf::Crypto::randomBytes(pf::Crypto::kAES256KeySize);
    if (!pf::Keychain::setPassword(kKeychainService, kKeychainAccount, key)) return std::nullopt;
    return key;
}

std::optional<std::string> encipher(const std::optional<std::string>& plain) {
    if (!plain || plain->empty()) return plain;
    auto key = installationKey();
    if (!key) return std::nullopt;  // never the plain text
    pf::Data iv = pf::Crypto::randomBytes(pf::Crypto::kAESBlockSize);
    auto cipher = pf::Crypto::aes256CbcEncrypt(pf::Data::fromString(*plain), *key, iv);
    if (!cipher) return std::nullopt;
    iv.append(*cipher);
    return std::string(kCipherMarker) + pf::text::base64Encode(iv.view());
}

// A stored value that does not decipher (another key, a damaged row) reads as none.
std::optional<std::string> decipher(const std::optional<std::string>& stored) {
    if (!stored) return stored;
    std::optional<pf::Data> key;
    std::string_view marker;
    if (isEnciphered(*stored)) {
        key = installationKey();
        marker = kCipherMarker;
    } else if (hasMarker(*stored, kSharedKeyMarker)) {
        key = sharedKey();
        marker = kSharedKeyMarker;
    } else {
        return stored;
    }
    if (!key) return std::nullopt;
    auto bytes = pf::text::base64Decode(std::string_view(*stored).substr(marker.size()));
    if (!bytes || bytes->size() <= pf::Crypto::kAESBlockSize) return std::nullopt;
    pf::Data iv(bytes->bytes(), pf::Crypto::kAESBlockSize);
    pf::Data cipher(bytes->bytes() + pf::Crypto::kAESBlockSize, bytes->size() - pf::Crypto::kAESBlockSize);
    auto plain = pf::Crypto::aes256CbcDecrypt(cipher, *key, iv);
    if (!plain) return std::nullopt;
    return plain->toString();
}

// A row of the nine account columns, or null when they are all NULL.
pf::Ref<PlatformAccountInfo> accountFromRow(Statement& s) {
    auto info = pf::make<PlatformAccountInfo>();
    std::optional<std::string>* fields[] = {&info->consumerKey, &info->consumerSecret, &info->accessToken,
                                            &info->tokenSecret, &info->refreshToken,   &info->nickName,
                                            &info->userUrl,     &info->imageUrl,       &info->uid};
    bool any = false;
    for (int i = 0; i < 9; ++i) {
        *fields[i] = s.text(i);
        any = any || fields[i]->has_value();
    }
    for (auto* secret : {&info->consumerSecret, &info->accessToken, &info->tokenSecret, &info->refreshToken})
        *secret = decipher(*secret);
    return any ? info : nullptr;
}

std::mutex gRegistryLock;
std::map<std::string, pf::Ref<OpenDataManager>>& registry() {
    static auto& managers = *new std::map<std::string, pf::Ref<OpenDataManager>>();  // used from the task thread
    return managers;
}

}  // namespace

pf::Ref<OpenDataManager> OpenDataManager::instance(const std::optional<std::string>& uid) {
    if (!uid) return nullptr;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    auto& managers = registry();
    // Keyed by the path, so that a changed application home (tests) gets its own store.
    std::string key = DBFilePath(*uid);
    if (auto it = managers.find(key); it != managers.end()) return it->second;
    auto manager = pf::make<OpenDataManager>(*uid);
    if (!manager->create()) return nullptr;
    managers[key] = manager;
    return manager;
}

void OpenDataManager::forgetUser(const std::string& uid) {
    std::lock_guard<std::mutex> lock(gRegistryLock);
    const std::string folder = pf::Sandbox::libraryPath() + "/ShareDockData/" + ZVUserDefaults::folderNameForUser(uid);
    registry().erase(folder + "/shareDock.db");
}

std::string OpenDataManager::DBFilePath(const std::string& uid) {
    // The user id becomes a folder only as a safe component, otherwise as its stable encoding.
    std::string folder = pf::Sandbox::libraryPath() + "/ShareDockData/" + ZVUserDefaults::folderNameForUser(uid);
    pf::FileManager::createDirectory(folder, true);
    return folder + "/shareDock.db";
}

OpenDataManager::OpenDataManager(std::string uid) : prisUser_(std::move(uid)) {}

OpenDataManager::~OpenDataManager() {
    if (database_) sqlite3_close(database_);
}

bool OpenDataManager::create() {
    database_ = ZVDatabaseFile::open(DBFilePath(prisUser_));
    if (!database_) {
        OpenPlatformLog("Creating ShareDock database file failed");
        return false;
    }
    // Rewritten and deleted values are overwritten on disk, so no token lingers in a free page.
    sqlite3_exec(database_, "PRAGMA secure_delete = ON;", nullptr, nullptr, nullptr);
    std::string sql = "create table if not exists share_platform (";
    for (const char* column : kColumns) sql += std::string(column) + ", ";
    sql += "PRIMARY KEY(platform));";
    if (sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        OpenPlatformLog("Failed to create table");
        return false;
    }
    tableColumnCheck();
    encipherPlainSecrets();
    return true;
}

void OpenDataManager::encipherPlainSecrets() {
    // A store written before secrets were enciphered, or enciphered under the key every copy
    // shares, is rewritten under the installation's key once, in one transaction.
    struct Plain {
        int64_t platform;
        std::string column;
        std::string value;
    };
    std::vector<Plain> found;
    for (const char* column : kSecretColumns) {
        Statement s(database_, (std::string("select platform, ") + column + " from share_platform;").c_str());
        while (s.ok() && s.step() == SQLITE_ROW) {
            auto v = s.text(1);
            if (!v || v->empty() || isEnciphered(*v)) continue;
            // An old value that no longer deciphers reads as none: it is rewritten empty.
            auto plain = hasMarker(*v, kSharedKeyMarker) ? decipher(v) : v;
            found.push_back({s.integer(0), column, plain.value_or("")});
        }
    }
    if (found.empty()) return;
    sqlite3_exec(database_, "BEGIN;", nullptr, nullptr, nullptr);
    bool ok = true;
    for (const auto& p : found) {
        auto cipher = encipher(p.value);
        Statement set(database_, ("update share_platform set " + p.column + "=? where platform=?;").c_str());
        ok = ok && cipher && set.bind(1, cipher).bind(2, p.platform).run();
    }
    sqlite3_exec(database_, ok ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr);
    if (!ok) {
        OpenPlatformLog("could not encipher the stored secrets");
        return;
    }
    // Under the write-ahead journal the new pages sit in the journal while the database file still
    // holds the plain ones: copy them over now so no secret stays on disk in the clear.
    sqlite3_exec(database_, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
}

void OpenDataManager::tableColumnCheck() {
    std::vector<std::string> missing(std::begin(kColumns), std::end(kColumns));
    {
        Statement s(database_, "PRAGMA table_info(share_platform);");
        while (s.ok() && s.step() == SQLITE_ROW) {
            std::string name = pf::text::toLower(s.text(1).value_or(""));
            for (auto it = missing.begin(); it != missing.end(); ++it) {
                if (pf::text::toLower(it->substr(0, it->find(' '))) == name) {
                    missing.erase(it);
                    break;
                }
            }
        }
    }
    for (const auto& definition : missing) {
        // The definitions are our own constants, never outside values.
        std::string sql = "alter table share_platform add " + definition + ";";
        char* message = nullptr;
        if (sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            OpenPlatformLog("EntryPersistenter: tableCheck error:%s", message ? message : "");
        sqlite3_free(message);
    }
}

void OpenDataManager::deleteAccount(int32_t platform) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, "delete from share_platform where platform=?;");
    if (!s.bind(1, int64_t(platform)).run()) OpenPlatformLog("Failed to delete the row");
}

bool OpenDataManager::update(int32_t platform, const pf::Ref<PlatformAccountInfo>& info) {
    if (!info) return false;
    if (!info->tokenSecret) info->tokenSecret = std::string();
    // A secret that cannot be enciphered (no installation key can be kept) is not stored as
    // NULL under a YES: the account would read as not bound at the next start.
    const std::optional<std::string>* plain[] = {&info->consumerSecret, &info->accessToken, &info->tokenSecret,
                                                 &info->refreshToken};
    std::optional<std::string> sealed[std::size(plain)];
    for (size_t i = 0; i < std::size(plain); ++i) {
        sealed[i] = encipher(*plain[i]);
        if (*plain[i] && !(*plain[i])->empty() && !sealed[i]) {
            OpenPlatformLog("update failed: the account's secrets cannot be enciphered");
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(dbLocker_);
    sqlite3_exec(database_, "BEGIN;", nullptr, nullptr, nullptr);
    Statement insert(database_, "INSERT OR IGNORE INTO share_platform (token,token_secret,platform) VALUES ('','',?);");
    Statement set(database_,
                  "update share_platform set consumer_key=?, consumer_secret=?, token=?, token_secret=?, "
                  "refresh_token=?, nick_name=?, user_url=?, image_url=?, uid=? where platform = ?;");
    set.bind(1, info->consumerKey)
        .bind(2, sealed[0])
        .bind(3, sealed[1])
        .bind(4, sealed[2])
        .bind(5, sealed[3])
        .bind(6, info->nickName)
        .bind(7, info->userUrl)
        .bind(8, info->imageUrl)
        .bind(9, info->uid)
        .bind(10, int64_t(platform));
    bool ok = insert.bind(1, int64_t(platform)).run() && set.run();
    sqlite3_exec(database_, ok ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr);
    if (!ok) OpenPlatformLog("update failed");
    return ok;
}

bool OpenDataManager::updateShareEnable(int32_t platform, bool enable) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, "update share_platform set share_enable = ? where platform = ?");
    bool ok = s.bind(1, int64_t(enable ? 1 : 0)).bind(2, int64_t(platform)).run();
    if (!ok) OpenPlatformLog("update failed");
    return ok;
}

bool OpenDataManager::updateShareTimes(int32_t platform, int32_t times) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, "update share_platform set share_times = ? where platform = ?");
    bool ok = s.bind(1, int64_t(times)).bind(2, int64_t(platform)).run();
    if (!ok) OpenPlatformLog("update failed");
    return ok;
}

bool OpenDataManager::updateOAuthVersion(int32_t platform, int32_t version) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement insert(database_, "INSERT OR IGNORE INTO share_platform (platform) VALUES (?);");
    Statement set(database_, "update share_platform set oAuth_ver=? where platform = ?;");
    bool ok = insert.bind(1, int64_t(platform)).run() && set.bind(1, int64_t(version)).bind(2, int64_t(platform)).run();
    if (!ok) OpenPlatformLog("update failed");
    return ok;
}

pf::Ref<PlatformAccountInfo> OpenDataManager::getAccountInfo(int32_t platform) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, (std::string(kAccountColumns) + "from share_platform where platform=?;").c_str());
    if (!s.ok() || s.bind(1, int64_t(platform)).step() != SQLITE_ROW) return nullptr;
    auto info = accountFromRow(s);
    if (!info || !info->accessToken || info->accessToken->empty()) return nullptr;
    return info;
}

std::vector<pf::Ref<PlatformAccountInfo>> OpenDataManager::accountsInfo() {
    std::lock_guard<std::mutex> lock(dbLocker_);
    std::vector<pf::Ref<PlatformAccountInfo>> accounts;
    Statement s(database_, (std::string(kAccountColumns) + "from share_platform;").c_str());
    while (s.ok() && s.step() == SQLITE_ROW)
        if (auto info = accountFromRow(s)) accounts.push_back(info);
    return accounts;
}

bool OpenDataManager::getShareEnable(int32_t platform) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, "select share_enable from share_platform where platform=?;");
    if (!s.ok() || s.bind(1, int64_t(platform)).step() != SQLITE_ROW) return true;
    // A switch never written (a row from an older store, or one made for the version alone) was
    // never turned off.
    return s.isNull(0) || s.integer(0) != 0;
}

int32_t OpenDataManager::getShareTimes(int32_t platform) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, "select share_times from share_platform where platform=?;");
    if (!s.ok() || s.bind(1, int64_t(platform)).step() != SQLITE_ROW) return 0;
    return int32_t(s.integer(0));
}

bool OpenDataManager::isExisted(int32_t platform) {
    std::lock_guard<std::mutex> lock(dbLocker_);
    Statement s(database_, "select * from share_platform where platform=?;");
    return s.ok() && s.bind(1, int64_t(platform)).step() == SQLITE_ROW;
}

int32_t OpenDataManager::getOAuthVersion(int32_t platform) {
    bool hasRow = false, hasToken = false;
    int64_t stored = 0;
    {
        std::lock_guard<std::mutex> lock(dbLocker_);
        Statement s(database_, "select oAuth_ver, token from share_platform where platform=?;");
        if (s.ok() && s.bind(1, int64_t(platform)).step() == SQLITE_ROW) {
            hasRow = true;
            stored = s.integer(0);
            hasToken = !s.isNull(1);
        }
    }
    if (hasRow && stored != 0) return int32_t(stored);
    switch (platform) {
        case 0:
        case 2:
        case 5:
        case 6:
        case 7:
        case 9: return 2;
        case 3:
        case 4:
        case 8:
        case 10: return 1;
        case 1: return hasToken ? 1 : 2;
        default: return hasRow ? 0 : -1;
    }
}

void OpenDataManager::clear() {
    std::lock_guard<std::mutex> lock(dbLocker_);
    if (sqlite3_exec(database_, "delete from share_platform;", nullptr, nullptr, nullptr) != SQLITE_OK)
        OpenPlatformLog("Failed to clear the table");
}
