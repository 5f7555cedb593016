/*
 * Keeps each user's settings as encrypted blobs in a per-user SQLite key-value table. Setters turn
 * a value into bytes: a keyed archive, or raw text for strings. writeData encrypts those bytes
 * with the current key and upserts the row. Getters reverse this through readData, decryption and,
 * except for strings and raw data, unarchiving. prepareWithUser opens a user's database at once,
 * while the background variant opens it on a worker and leaves a future that takeOpened collects
 * under dbLock_ before any use. Each read, write and removal checks under dbLock_ that the open
 * database belongs to the target user, so a switch in between makes the call a no-op.
 */
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>

#include "ZVKits/ZVFoundation/Security.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVPlatform.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/DispatchQueue.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kAnonymous = "Anonymous";
constexpr const char* kCreateSql = "CREATE TABLE IF NOT EXISTS tb_map (key TEXT PRIMARY KEY, value BLOB NOT NULL)";
constexpr const char* kWriteSql = "INSERT OR REPLACE INTO tb_map (key, value) VALUES (?, ?)";
constexpr const char* kReadSql = "SELECT value FROM tb_map WHERE key = ?";
constexpr const char* kRemoveSql = "DELETE FROM tb_map WHERE key = ?";

// An empty id counts as "Anonymous", so "" and nullopt users share one folder.
std::string userOrAnonymous(const std::string& user) { return user.empty() ? kAnonymous : user; }

// A stored value of a number-reading getter: a number, or text the phone's readers converted.
bool convertible(const pf::Value& v) { return v.isNumber() || v.isString(); }
}  // namespace

ZVUserDefaults& ZVUserDefaults::sharedInstance() {
    static ZVUserDefaults* shared = new ZVUserDefaults();
    return *shared;
}

std::optional<pf::Data> ZVUserDefaults::encrypte(const pf::Data& data, const std::optional<std::string>& key) {
    return Security::encrypte(data, key);
}

std::optional<pf::Data> ZVUserDefaults::decypte(const pf::Data& data, const std::optional<std::string>& key) {
    return Security::decrypte(data, key);
}

// A safe id is its own folder name. Otherwise the name is "~" plus the hex of its bytes: "a/b"
// becomes "~" and six hex digits.
std::string ZVUserDefaults::folderNameForUser(const std::string& user) {
    std::string name = userOrAnonymous(user);
    if (pf::isSafePathComponent(name)) return name;
    // "~" never starts a server user id, so the encoding cannot meet a real id's folder.
    std::string hex = pf::text::hexEncode(name, false);
    // Hex doubles the length, so ids over 100 bytes use the fixed-length MD5 hex instead.
    if (hex.size() > 200) hex = pf::Crypto::md5Hex(name);
    return "~" + hex;
}

ZVUserDefaults::ZVUserDefaults() = default;

// Collects a pending background opening first, so that handle is closed rather than lost.
ZVUserDefaults::~ZVUserDefaults() {
    std::lock_guard lock(dbLock_);
    takeOpened();
    if (dbHandle_) sqlite3_close(dbHandle_);
    dbHandle_ = nullptr;
}

std::string ZVUserDefaults::username() const {
    std::lock_guard lock(fieldsLock_);
    return username_;
}

std::optional<std::string> ZVUserDefaults::encryptKey() const {
    std::lock_guard lock(fieldsLock_);
    return encryptKey_;
}

void ZVUserDefaults::setEncryptKey(std::optional<std::string> key) {
    std::lock_guard lock(fieldsLock_);
    encryptKey_ = std::move(key);
}

std::string ZVUserDefaults::databaseFilePath() { return databaseFilePathFor(username()); }

// The folder is created before the file. Either failure returns "", which openStore turns into a
// failed preparation.
std::string ZVUserDefaults::databaseFilePathFor(const std::string& user) {
    std::string folder = ZVSandbox::appSupportPath() + "/Accounts/" + folderNameForUser(user);
    if (!fs::is_directory(folder)) {
        if (!pf::FileManager::createDirectory(folder, true)) {
            ZVConsole::write("Create directory failed...");
            return "";
        }
    }
    std::string file = folder + "/ud.db";
    if (!fs::exists(file)) {
        if (!pf::FileManager::createPrivateFile(file)) {
            ZVConsole::write("Create database file failed...");
            return "";
        }
    }
    return file;
}

// isOpening_ is read without the lock as a fast path. Only when an opening is pending does the
// caller block on dbLock_ and then on the future.
void ZVUserDefaults::waitForOpening() {
    if (!isOpening_.load()) return;
    std::lock_guard lock(dbLock_);
    takeOpened();
}

bool ZVUserDefaults::isPrepared() {
    waitForOpening();
    return isPrepared_.load();
}

namespace {
// Creates tb_map when absent. If that fails, the handle is closed and nullptr is returned. message
// is freed on both paths; sqlite3_free accepts null.
sqlite3* openStore(const std::string& path) {
    if (path.empty()) return nullptr;
    sqlite3* db = ZVDatabaseFile::open(path);
    if (!db) return nullptr;
    char* message = nullptr;
    if (sqlite3_exec(db, kCreateSql, nullptr, nullptr, &message) != SQLITE_OK) {
        ZVConsole::writef("Create or open database failed: %s", message ? message : "");
        sqlite3_close(db);
        db = nullptr;
    }
    sqlite3_free(message);
    return db;
}
}  // namespace

// Collects any pending background opening before closing, so no handle opened for the previous
// user is left behind. isPrepared_ stays false until the caller installs the new handle.
std::string ZVUserDefaults::switchTo(const std::string& name) {
    takeOpened();
    {
        std::lock_guard fields(fieldsLock_);
        username_ = name;
    }
    if (dbHandle_) sqlite3_close(dbHandle_);
    dbHandle_ = nullptr;
    dbUser_.clear();
    isPrepared_ = false;
    return databaseFilePathFor(name);
}

// get() blocks until the worker stores its result and leaves the future invalid, so later calls
// return at once. A null result clears dbUser_, which makes every per-user check fail until the
// next preparation.
void ZVUserDefaults::takeOpened() {
    if (!opening_.valid()) return;
    try {
        dbHandle_ = opening_.get();
    } catch (const std::future_error&) {
        dbHandle_ = nullptr;  // the worker pool closed at the process's end before the opening ran
    }
    isOpening_ = false;
    if (dbHandle_) isPrepared_ = true;
    else dbUser_.clear();
}

// nullopt maps to "Anonymous". username_ keeps that raw name while dbUser_ keeps its folder name.
// A failed open leaves dbHandle_ null and isPrepared_ false, with the name already switched.
bool ZVUserDefaults::prepareWithUser(const std::optional<std::string>& user) {
    std::string name = user ? *user : kAnonymous;
    // Re-preparing the current user returns at once when it is open. isPrepared() may first wait
    // for a background opening.
    if (name == username() && isPrepared()) return true;
    // The name changes under the database lock, so two switches at once cannot leave the name
    // of one user beside the database of the other.
    std::lock_guard lock(dbLock_);
    dbHandle_ = openStore(switchTo(name));
    if (!dbHandle_) return false;
    dbUser_ = folderNameForUser(name);
    isPrepared_ = true;
    return true;
}

// dbUser_, opening_ and isOpening_ are set under dbLock_ before the task is queued, so any later
// caller that takes the lock finds the future and waits on it. The task shares the promise. If the
// task is destroyed without running, the promise breaks and takeOpened catches the future_error.
void ZVUserDefaults::prepareWithUserInBackground(const std::optional<std::string>& user) {
    std::string name = user ? *user : kAnonymous;
    if (name == username() && isPrepared()) return;
    std::lock_guard lock(dbLock_);
    const std::string path = switchTo(name);
    auto opened = std::make_shared<std::promise<sqlite3*>>();
    opening_ = opened->get_future();
    dbUser_ = folderNameForUser(name);
    isOpening_ = true;
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([opened, path] {
        opened->set_value(openStore(path));
    });
}

// Recursively removes the user's folder under Library/MF; nullopt and "" both name the Anonymous
// folder. Errors are swallowed through the error_code.
void ZVUserDefaults::clearDataWithUser(const std::optional<std::string>& user) {
    waitForOpening();
    std::string folder = ZVSandbox::libPath() + "/MF/" + folderNameForUser(user ? *user : "");
    std::error_code ec;
    if (fs::exists(folder, ec)) fs::remove_all(folder, ec);
}

// Encryption runs before dbLock_ is taken, keeping the lock to the SQL itself. It returns false
// when the store is not prepared, when encryption fails, when the open database is another user's,
// or when the statement does not finish.
bool ZVUserDefaults::writeData(const pf::Data& data, const std::string& key, const std::string& user) {
    if (!isPrepared()) return false;
    double start = ZVPlatform::monotonic();
    auto stored = encrypte(data, encryptKey());
    if (!stored) return false;
    bool result = false;
    {
        std::lock_guard lock(dbLock_);
        takeOpened();
        if (!dbHandle_ || dbUser_ != folderNameForUser(user)) return false;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(dbHandle_, kWriteSql, -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
            // Empty data has no byte pointer. Passing "" with length 0 stores a zero-length blob
            // rather than SQL NULL, which the NOT NULL column would refuse. SQLITE_STATIC is
            // enough because key and stored outlive the step.
            sqlite3_bind_blob(stmt, 2, stored->bytes() ? static_cast<const void*>(stored->bytes()) : "",
                              int(stored->length()), SQLITE_STATIC);
            result = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
    }
    double elapsed = ZVPlatform::monotonic() - start;
    // 0.2f widened is just over 0.2 s. A 0.25 s write logs "250.00 ms".
    if (elapsed > double(0.2f)) ZVLogWarning("ZVUD setData costs: %.2f ms", elapsed * 1000.0);
    return result;
}

// A missing row gives nullopt. A present but zero-length blob gives empty Data, which is still
// decrypted with the current key.
std::optional<pf::Data> ZVUserDefaults::readData(const std::string& key, const std::string& user) {
    if (!isPrepared()) return std::nullopt;
    std::optional<pf::Data> result;
    {
        std::lock_guard lock(dbLock_);
        takeOpened();
        if (!dbHandle_ || dbUser_ != folderNameForUser(user)) return std::nullopt;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(dbHandle_, kReadSql, -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const void* blob = sqlite3_column_blob(stmt, 0);
                int n = sqlite3_column_bytes(stmt, 0);
                result = blob && n > 0 ? pf::Data(blob, size_t(n)) : pf::Data();
            }
        }
        sqlite3_finalize(stmt);
    }
    if (!result) return std::nullopt;
    return decypte(*result, encryptKey());
}

// Always targets the current user. Deleting a key that is absent still finishes with SQLITE_DONE
// and returns true.
bool ZVUserDefaults::removeValueForKey(const std::string& key) {
    if (!isPrepared()) return false;
    std::string user = username();
    std::lock_guard lock(dbLock_);
    takeOpened();
    if (!dbHandle_ || dbUser_ != folderNameForUser(user)) return false;
    sqlite3_stmt* stmt = nullptr;
    bool result = false;
    if (sqlite3_prepare_v2(dbHandle_, kRemoveSql, -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
        result = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return result;
}

// ---- setters ----

bool ZVUserDefaults::setData(const std::optional<pf::Data>& value, const std::string& key) {
    // nullopt also comes from archive when the archiver produced no bytes.
    if (!value) return false;
    return writeData(*value, key, username());
}

bool ZVUserDefaults::setData(const pf::Data& value, const std::string& key, const std::string& forUser) {
    return writeData(value, key, forUser);
}

namespace {
std::optional<pf::Data> archive(const pf::Value& v) {
    pf::Data d = pf::KeyedArchiver::archivedData(v);
    if (d.empty()) return std::nullopt;
    return d;
}
}  // namespace

bool ZVUserDefaults::setBool(bool value, const std::string& key) { return setData(archive(pf::Value(value)), key); }
bool ZVUserDefaults::setInteger(int32_t value, const std::string& key) {
    return setData(archive(pf::Value(value)), key);
}
bool ZVUserDefaults::setFloat(float value, const std::string& key) { return setData(archive(pf::Value(value)), key); }
bool ZVUserDefaults::setDouble(double value, const std::string& key) { return setData(archive(pf::Value(value)), key); }
bool ZVUserDefaults::setNumber(const pf::Value& number, const std::string& key) {
    if (!number.isNumber()) return false;
    return setData(archive(number), key);
}
bool ZVUserDefaults::setString(const std::optional<std::string>& value, const std::string& key) {
    if (!value) return false;
    // Strings are stored as raw bytes, not archived, and stringForKey reads them back without
    // unarchiving.
    return setData(pf::Data::fromString(*value), key);
}
bool ZVUserDefaults::setArray(const pf::Array& value, const std::string& key) {
    return setData(archive(pf::Value(value)), key);
}
bool ZVUserDefaults::setDictionary(const pf::Dictionary& value, const std::string& key) {
    return setData(archive(pf::Value(value)), key);
}

// ---- getters ----

std::optional<pf::Data> ZVUserDefaults::dataForKey(const std::string& key) { return readData(key, username()); }

std::optional<pf::Data> ZVUserDefaults::dataForKey(const std::string& key, const std::string& forUser) {
    return readData(key, forUser);
}

// A missing key returns nullopt silently; only undecodable bytes reach the console.
std::optional<pf::Value> ZVUserDefaults::unarchived(const std::string& key) {
    auto data = dataForKey(key);
    if (!data) return std::nullopt;
    pf::Error error;
    auto value = pf::KeyedUnarchiver::unarchiveObject(*data, &error);
    if (!value) {
        ZVConsole::write("*** -[NSKeyedUnarchiver initForReadingWithData:]: incomprehensible archive (" +
                         error.localizedDescription() + ")");
        return std::nullopt;
    }
    return value;
}

namespace {
// A stored value that is no number cannot be read as one: the console hears of it.
bool checkedNumber(const std::optional<pf::Value>& v, const char* reader) {
    // Numbers and strings pass and are converted by pf::Value. Any other stored value prints the
    // message, and the getter returns its zero default. A missing value fails quietly.
    if (!v) return false;
    if (convertible(*v)) return true;
    ZVConsole::writef("-[%s %s]: unrecognized selector", v->isArray() ? "__NSArrayM" : "NSObject", reader);
    return false;
}
}  // namespace

bool ZVUserDefaults::boolForKey(const std::string& key) {
    auto v = unarchived(key);
    return checkedNumber(v, "boolValue") ? v->boolValue() : false;
}
int32_t ZVUserDefaults::integerForKey(const std::string& key) {
    auto v = unarchived(key);
    return checkedNumber(v, "intValue") ? v->intValue() : 0;
}
float ZVUserDefaults::floatForKey(const std::string& key) {
    auto v = unarchived(key);
    return checkedNumber(v, "floatValue") ? v->floatValue() : 0.0f;
}
double ZVUserDefaults::doubleForKey(const std::string& key) {
    auto v = unarchived(key);
    return checkedNumber(v, "doubleValue") ? v->doubleValue() : 0.0;
}
pf::Value ZVUserDefaults::numberForKey(const std::string& key) {
    auto v = unarchived(key);
    // Stricter than the other number getters: a stored string gives Null here.
    return v && v->isNumber() ? *v : pf::Value();
}
std::optional<std::string> ZVUserDefaults::stringForKey(const std::string& key) {
    auto data = dataForKey(key);
    // Bytes that are not valid UTF-8 read as nullopt rather than as mangled text.
    if (!data || !pf::text::isValidUtf8(data->view())) return std::nullopt;
    return data->toString();
}
std::optional<pf::Array> ZVUserDefaults::arrayForKey(const std::string& key) {
    auto v = unarchived(key);
    // A stored value of any other type reads as nullopt, the same as a missing key.
    if (v && v->isArray()) return *v->asArray();
    return std::nullopt;
}
std::optional<pf::Dictionary> ZVUserDefaults::dictionaryForKey(const std::string& key) {
    auto v = unarchived(key);
    if (v && v->isDictionary()) return *v->asDictionary();
    return std::nullopt;
}
