/*
 * Keeps the portal's data in one SQLite file, portal.sqlite in the data folder: user profiles,
 * sign-in accounts, device keys, sessions, unread counts and uploaded statistics. open creates the
 * schema, seeds users and accounts once from JSON files in the seed folder (a 'seeded' row in meta
 * marks it done), then lets each table set from Endpoints create its tables and seed them once
 * under its own meta key. The other methods read and write rows through db_. Those that read and
 * then write, or write inside a transaction, hold db_'s mutex across all their steps.
 */
#include "portal/PortalStore.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pf/foundation/Json.h"
#include "portal/Endpoints.h"
#include "portal/PortalCipher.h"

namespace portal {

namespace {

// Wall-clock seconds since the epoch. This value fills the created, expires and received columns,
// and userJson later scales it to milliseconds.
int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every statement is CREATE TABLE IF NOT EXISTS, so the script runs on each open and leaves
// existing tables and rows alone. Composite keys make one row per pair: sns_accounts per (type,
// uid), unread_counts per (user_id, name), and stat_records per (upload_id, line), which keeps an
// upload's records in order.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS users(
  user_id TEXT PRIMARY KEY, nickname TEXT NOT NULL, avatar TEXT, user_type INTEGER DEFAULT 0,
  user_attr INTEGER DEFAULT 0, signature TEXT, gender INTEGER DEFAULT 0, birthday INTEGER,
  province TEXT, city TEXT, points INTEGER DEFAULT 0, frozen INTEGER DEFAULT 0,
  needs_new_nickname INTEGER DEFAULT 0, focus_count INTEGER DEFAULT 0, fans_count INTEGER DEFAULT 0,
  info_count INTEGER DEFAULT 0, subscribe_count INTEGER DEFAULT 0, praise_count INTEGER DEFAULT 0,
  comment_count INTEGER DEFAULT 0, live_count INTEGER DEFAULT 0, share_location INTEGER DEFAULT 0,
  created INTEGER);
CREATE TABLE IF NOT EXISTS passports(username TEXT PRIMARY KEY, password_md5 TEXT NOT NULL, user_id TEXT);
CREATE TABLE IF NOT EXISTS phones(phone_number TEXT PRIMARY KEY, password_md5 TEXT NOT NULL, user_id TEXT);
CREATE TABLE IF NOT EXISTS sns_accounts(type INTEGER, uid TEXT, access_token TEXT, foreign_nickname TEXT,
  user_id TEXT, PRIMARY KEY(type, uid));
CREATE TABLE IF NOT EXISTS guests(device_id TEXT PRIMARY KEY, user_id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS device_keys(init_id TEXT PRIMARY KEY, key_hex TEXT NOT NULL, device_id TEXT,
  created INTEGER);
CREATE TABLE IF NOT EXISTS sessions(session_id TEXT PRIMARY KEY, anti_csrf TEXT NOT NULL, user_id TEXT NOT NULL,
  login_type INTEGER, foreign_nickname TEXT, expires INTEGER);
CREATE TABLE IF NOT EXISTS unread_counts(user_id TEXT, name TEXT, count INTEGER, PRIMARY KEY(user_id, name));
CREATE TABLE IF NOT EXISTS point_grants(user_id TEXT, kind INTEGER, day TEXT, points INTEGER,
  PRIMARY KEY(user_id, kind, day));
CREATE TABLE IF NOT EXISTS verify_codes(phone_number TEXT PRIMARY KEY, code TEXT, created INTEGER);
CREATE TABLE IF NOT EXISTS stat_uploads(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, received INTEGER,
  method TEXT, target TEXT, headers TEXT, body_length INTEGER, error TEXT, http_status INTEGER, reply TEXT,
  fault TEXT);
CREATE TABLE IF NOT EXISTS stat_records(upload_id INTEGER NOT NULL, line INTEGER NOT NULL, data_type TEXT,
  record TEXT NOT NULL, PRIMARY KEY(upload_id, line));
)sql";

// A file that cannot be opened counts as success and leaves `out` untouched. Only content that
// does not parse as JSON fails, with a message that names the path; the parser's own reason in
// `why` is not passed on.
bool readJsonFile(const std::string& path, pf::Value& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // a seed file that is not there adds nothing
    std::stringstream s;
    s << in.rdbuf();
    pf::Error why;
    auto parsed = pf::Json::parse(s.str(), &why);
    if (!parsed) {
        if (error) *error = "seed file is not JSON: " + path;
        return false;
    }
    out = std::move(*parsed);
    return true;
}

// A JSON null is bound as SQL NULL, and any other value as its string form, so optional text
// columns stay NULL instead of holding an empty string.
pf::Value textOrNull(const pf::Value& v) { return v.isNull() ? pf::Value() : pf::Value(v.stringValue()); }

}  // namespace

// `fresh` is taken before db_.open, from whether the file already existed.
bool PortalStore::open(const std::string& dataFolder, const std::string& seedFolder, std::string* error) {
    std::string path = dataFolder + "/portal.sqlite";
    bool fresh = !std::filesystem::exists(path);
    if (!db_.open(path, error) || !createSchema(error)) return false;
    // Seeding also runs on an existing file whose meta has no 'seeded' row. This covers a seed
    // that never committed.
    if (fresh || db_.queryOne("SELECT value FROM meta WHERE key='seeded'").empty())
        if (!seed(seedFolder, error)) return false;
    // Runs on every open; each set skips its own seeding once its marker is there.
    return seedEndpointTables(seedFolder, error);
}

// Each set's schema script runs every time. Its seeder runs only when the set has one and meta
// lacks its marker. The seeder and the marker share one transaction under the mutex, so a failed
// seeder is rolled back and is tried again on the next open.
bool PortalStore::seedEndpointTables(const std::string& seedFolder, std::string* error) {
    for (const auto& set : Endpoints::tables()) {
        if (!db_.execScript(set.schema, error)) return false;
        std::string key = "seeded." + set.name;
        // For a set whose name is N, the marker key is "seeded.N".
        if (!set.seeder || !db_.queryOne("SELECT value FROM meta WHERE key=?", {key}).empty()) continue;
        std::lock_guard lock(db_.mutex());
        db_.execScript("BEGIN");
        if (!set.seeder(db_, seedFolder, error)) {
            db_.execScript("ROLLBACK");
            return false;
        }
        // The value stored is the seed folder's path; only the key's presence is checked later.
        db_.run("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", {key, seedFolder});
        // If the commit fails, the marker is not kept and this set is seeded again on the next
        // open.
        if (!db_.execScript("COMMIT", error)) return false;
    }
    return true;
}

bool PortalStore::createSchema(std::string* error) { return db_.execScript(kSchema, error); }

// Both files are read before anything is written, so a malformed file leaves the database as it
// was. INSERT OR REPLACE lets a second seeding overwrite rows by key instead of failing on
// duplicates.
bool PortalStore::seed(const std::string& seedFolder, std::string* error) {
    pf::Value users, accounts;
    if (!readJsonFile(seedFolder + "/users.json", users, error) ||
        !readJsonFile(seedFolder + "/accounts.json", accounts, error))
        return false;
    std::lock_guard lock(db_.mutex());
    db_.execScript("BEGIN");
    // When "users" is missing or is not an array, the loop runs over an empty array and adds no
    // users.
    for (const auto& u : users["users"].asArray() ? *users["users"].asArray() : pf::Array()) {
        // `birthday` is bound only when the key is present; otherwise it is NULL. `created` is the
        // time of seeding, not a value from the file.
        db_.run(
            "INSERT OR REPLACE INTO users(user_id, nickname, avatar, user_type, user_attr, signature, gender, "
            "birthday, province, city, points, frozen, needs_new_nickname, focus_count, fans_count, info_count, "
            "subscribe_count, praise_count, comment_count, live_count, share_location, created) "
            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {u["userId"].stringValue(),
             u["nickname"].stringValue(),
             textOrNull(u["avatar"]),
             u["userType"].intValue(),
             u["userAttr"].intValue(),
             textOrNull(u["signature"]),
             u["gender"].intValue(),
             u.has("birthday") ? pf::Value(u["birthday"].longLongValue()) : pf::Value(),
             textOrNull(u["province"]),
             textOrNull(u["city"]),
             u["points"].longLongValue(),
             u["frozen"].boolValue(),
             u["needsNewNickname"].boolValue(),
             u["focusCount"].intValue(),
             u["fansCount"].intValue(),
             u["infoCount"].intValue(),
             u["subscribeCount"].intValue(),
             u["praiseCount"].intValue(),
             u["commentCount"].intValue(),
             u["liveCount"].intValue(),
             u["shareLocation"].boolValue(),
             nowSeconds()});
        // Each name/count pair in "unread" becomes one row for this user, replacing any count
        // already stored under that name.
        if (const auto* unread = u["unread"].asDictionary())
            for (const auto& [name, count] : *unread)
                db_.run("INSERT OR REPLACE INTO unread_counts(user_id, name, count) VALUES(?,?,?)",
                        {u["userId"].stringValue(), name, count.intValue()});
    }
    // Returns a copy of the array, or an empty one when the field is not an array. The passport,
    // phone and SNS loops below use it the same way.
    auto each = [](const pf::Value& list) { return list.asArray() ? *list.asArray() : pf::Array(); };
    for (const auto& p : each(accounts["passports"]))
        db_.run("INSERT OR REPLACE INTO passports(username, password_md5, user_id) VALUES(?,?,?)",
                {p["username"].stringValue(), p["passwordMd5"].stringValue(), textOrNull(p["userId"])});
    for (const auto& p : each(accounts["phones"]))
        db_.run("INSERT OR REPLACE INTO phones(phone_number, password_md5, user_id) VALUES(?,?,?)",
                {p["phoneNumber"].stringValue(), p["passwordMd5"].stringValue(), textOrNull(p["userId"])});
    for (const auto& s : each(accounts["sns"]))
        db_.run(
            "INSERT OR REPLACE INTO sns_accounts(type, uid, access_token, foreign_nickname, user_id) "
            "VALUES(?,?,?,?,?)",
            {s["type"].intValue(), s["uid"].stringValue(), s["accessToken"].stringValue(),
             textOrNull(s["foreignNickname"]), textOrNull(s["userId"])});
    // The marker is written inside the same transaction as the rows, so it persists only if the
    // whole seed commits.
    db_.run("INSERT OR REPLACE INTO meta(key, value) VALUES('seeded', ?)", {seedFolder});
    return db_.execScript("COMMIT", error);
}

// Makes a random init id and key hex and stores them with the device and the time. A client later
// presents the init id to deviceKey to get this key back.
PortalStore::DeviceKey PortalStore::issueDeviceKey(const std::string& deviceId) {
    DeviceKey key{PortalCipher::randomHex(16), PortalCipher::randomHex(16, true), deviceId};
    db_.run("INSERT INTO device_keys(init_id, key_hex, device_id, created) VALUES(?,?,?,?)",
            {key.initId, key.keyHex, deviceId, nowSeconds()});
    return key;
}

std::optional<PortalStore::DeviceKey> PortalStore::deviceKey(const std::string& initId) {
    // An empty id returns nothing without querying.
    if (initId.empty()) return std::nullopt;
    auto row = db_.queryOne("SELECT init_id, key_hex, device_id FROM device_keys WHERE init_id=?", {initId});
    if (row.empty()) return std::nullopt;
    return DeviceKey{row["init_id"].stringValue(), row["key_hex"].stringValue(), row["device_id"].stringValue()};
}

// Deletes every row, so every init id issued before then fails in deviceKey.
void PortalStore::forgetDeviceKeys() { db_.run("DELETE FROM device_keys"); }

// Returns an empty dictionary when no user has this id; callers test .empty() for that case.
pf::Dictionary PortalStore::userRow(const std::string& userId) {
    return db_.queryOne("SELECT * FROM users WHERE user_id=?", {userId});
}

// Stored rows come first. totalFans and followeeCount are counted from follows only when no stored
// row has that name, so a stored totalFans of 5 wins over 3 rows in follows.
std::map<std::string, int64_t> PortalStore::unreadCounts(const std::string& userId) {
    std::map<std::string, int64_t> counts;
    for (const auto& row : db_.query("SELECT name, count FROM unread_counts WHERE user_id=?", {userId}))
        counts[row["name"].stringValue()] = row["count"].longLongValue();
    auto listed = [&](const char* sql) { return pf::Value(db_.queryOne(sql, {userId}))["n"].longLongValue(); };
    if (!counts.count("totalFans")) counts["totalFans"] = listed("SELECT COUNT(*) AS n FROM follows WHERE follow_id=?");
    if (!counts.count("followeeCount"))
        counts["followeeCount"] = listed("SELECT COUNT(*) AS n FROM follows WHERE user_id=?");
    return counts;
}

// Returns a null Value when the user does not exist.
pf::Value PortalStore::userJson(const std::string& userId, int loginType, const std::string& foreignNickname,
                                const std::string& origin) {
    pf::Dictionary row = userRow(userId);
    if (row.empty()) return pf::Value();
    std::string avatar = row["avatar"].stringValue();
    // An avatar path relative to the site is made absolute: with origin O,
    // "/static/avatars/guest.png" becomes O + "/static/avatars/guest.png". Other values, including
    // empty ones, are kept as stored.
    if (!avatar.empty() && avatar.front() == '/') avatar = origin + avatar;
    pf::Value user;
    user.set("userId", userId);
    user.set("nickname", row["nickname"].stringValue());
    if (!foreignNickname.empty()) user.set("foreignNickname", foreignNickname);
    user.set("avatar", avatar);
    user.set("userType", row["user_type"].intValue());
    user.set("userAttr", row["user_attr"].intValue());
    user.set("signature", row["signature"].stringValue());
    user.set("gender", row["gender"].intValue());
    user.set("birthday", row.has("birthday") ? pf::Value(row["birthday"].longLongValue()) : pf::Value());
    user.set("province", row["province"].stringValue());
    user.set("city", row["city"].stringValue());
    user.set("loginType", loginType);
    user.set("subjectList", pf::Array());
    // The follow and fan counts are those of the follow lists the user's pages show; the stored
    // columns stand only where there are no such lists.
    auto listed = [&](const char* sql, int32_t stored) {
        auto n = db_.queryOne(sql, {userId});
        return n.has("n") ? int32_t(pf::Value(n)["n"].intValue()) : stored;
    };
    user.set("focusCount", listed("SELECT COUNT(*) AS n FROM follows WHERE user_id=?", row["focus_count"].intValue()));
    user.set("fansCount", listed("SELECT COUNT(*) AS n FROM follows WHERE follow_id=?", row["fans_count"].intValue()));
    user.set("infoCount", row["info_count"].intValue());
    user.set("subscribeCount", row["subscribe_count"].intValue());
    user.set("praiseCount", row["praise_count"].intValue());
    user.set("commentCount", row["comment_count"].intValue());
    user.set("liveCount", row["live_count"].intValue());
    user.set("follow", false);
    user.set("followed", false);
    user.set("shareLocation", row["share_location"].boolValue());
    user.set("integration", row["points"].longLongValue());
    // Seconds times 1000 gives milliseconds, so created 1000 becomes 1000000.
    user.set("time", row["created"].longLongValue() * 1000);
    return user;
}

// The new id is one past the largest numeric user_id, but never below 10001. A top id of 10050
// gives 10051, and any top of 10000 or less gives 10001. CAST makes "9" sort below "10". The lock
// is held from the read through the insert, so two callers that both take it cannot read the same
// maximum.
std::string PortalStore::createUser(const std::string& nickname, const std::string& avatar,
                                    const std::string& signature, int userType, int userAttr) {
    std::lock_guard lock(db_.mutex());
    auto row = db_.queryOne("SELECT MAX(CAST(user_id AS INTEGER)) AS top FROM users");
    int64_t next = std::max<int64_t>(row["top"].longLongValue() + 1, 10001);
    std::string userId = std::to_string(next);
    db_.run(
        "INSERT INTO users(user_id, nickname, avatar, user_type, user_attr, signature, created) "
        "VALUES(?,?,?,?,?,?,?)",
        {userId, nickname, avatar, userType, userAttr, signature, nowSeconds()});
    return userId;
}

// Another user with this nickname makes it taken. Passing the caller's own id lets users keep
// their own nickname.
bool PortalStore::nicknameTaken(const std::string& nickname, const std::string& exceptUserId) {
    return !db_.queryOne("SELECT user_id FROM users WHERE nickname=? AND user_id<>?", {nickname, exceptUserId}).empty();
}

// The lock covers the lookup, the creation and the guests insert, so each device maps to one guest
// user. A repeat call returns the same id without creating anything.
std::string PortalStore::guestUserForDevice(const std::string& deviceId) {
    std::lock_guard lock(db_.mutex());
    auto row = db_.queryOne("SELECT user_id FROM guests WHERE device_id=?", {deviceId});
    if (!row.empty()) return row["user_id"].stringValue();
    std::string userId = createUser("", "/static/avatars/guest.png", "", 0, 0);
    // The nickname is set after creation because it is the fixed prefix followed by the new id,
    // which is known only at this point.
    db_.run("UPDATE users SET nickname=? WHERE user_id=?", {"游客" + userId, userId});
    db_.run("INSERT INTO guests(device_id, user_id) VALUES(?,?)", {deviceId, userId});
    return userId;
}

// The lifetime is cut to whole seconds: 3600.9 expires at now + 3600. The new Session is returned
// marked not expired.
PortalStore::Session PortalStore::createSession(const std::string& userId, int loginType,
                                                const std::string& foreignNickname, double lifetimeSeconds) {
    Session s{PortalCipher::randomHex(24), PortalCipher::randomHex(16), userId, loginType, foreignNickname, false};
    db_.run(
        "INSERT INTO sessions(session_id, anti_csrf, user_id, login_type, foreign_nickname, expires) "
        "VALUES(?,?,?,?,?,?)",
        {s.sessionId, s.antiCsrf, userId, loginType, foreignNickname, nowSeconds() + int64_t(lifetimeSeconds)});
    return s;
}

// Expired rows are still returned, with the last field set when expires is at or before now; the
// caller decides what that means.
std::optional<PortalStore::Session> PortalStore::session(const std::string& sessionId) {
    if (sessionId.empty()) return std::nullopt;
    auto row = db_.queryOne("SELECT * FROM sessions WHERE session_id=?", {sessionId});
    if (row.empty()) return std::nullopt;
    return Session{sessionId,
                   row["anti_csrf"].stringValue(),
                   row["user_id"].stringValue(),
                   row["login_type"].intValue(),
                   row["foreign_nickname"].stringValue(),
                   row["expires"].longLongValue() <= nowSeconds()};
}

// After this call, session() returns nothing for the id.
void PortalStore::endSession(const std::string& sessionId) {
    db_.run("DELETE FROM sessions WHERE session_id=?", {sessionId});
}

// Setting expires to 0 keeps the rows, so session() still finds them but reports them as expired.
// An empty userId expires the sessions of all users.
void PortalStore::expireSessions(const std::string& userId) {
    if (userId.empty()) db_.run("UPDATE sessions SET expires=0");
    else db_.run("UPDATE sessions SET expires=0 WHERE user_id=?", {userId});
}

// The upload and its records go in under one lock and one transaction, so last_insert_rowid reads
// the id of this insert. The headers are stored as JSON text. Each record is stored with its index
// from 0 and its dataType.
int64_t PortalStore::saveStatUpload(const StatUpload& u) {
    std::lock_guard lock(db_.mutex());
    db_.run("BEGIN");
    db_.run(
        "INSERT INTO stat_uploads(kind, received, method, target, headers, body_length, error, http_status, "
        "reply, fault) VALUES(?,?,?,?,?,?,?,?,?,?)",
        {u.kind, nowSeconds(), u.method, u.target, pf::Json::write(pf::Value(u.headers)), u.bodyLength, u.error,
         u.httpStatus, u.reply, u.fault});
    // This id links each stat_records row to the upload.
    int64_t id = db_.queryOne("SELECT last_insert_rowid() AS id")["id"].longLongValue();
    for (size_t line = 0; line < u.records.size(); ++line)
        db_.run("INSERT INTO stat_records(upload_id, line, data_type, record) VALUES(?,?,?,?)",
                {id, int64_t(line), u.records[line]["dataType"].stringValue(), pf::Json::write(u.records[line])});
    db_.run("COMMIT");
    return id;
}

// Uploads come back in id order with their records in line order. Headers that are not a JSON
// object stay empty, and a record that does not parse becomes a null Value.
std::vector<StatUpload> PortalStore::statUploads() {
    std::lock_guard lock(db_.mutex());
    std::vector<StatUpload> out;
    for (const auto& row : db_.query("SELECT * FROM stat_uploads ORDER BY id")) {
        StatUpload u;
        u.id = row["id"].longLongValue();
        u.kind = row["kind"].stringValue();
        u.method = row["method"].stringValue();
        u.target = row["target"].stringValue();
        if (auto headers = pf::Json::parse(row["headers"].stringValue()); headers && headers->asDictionary())
            u.headers = *headers->asDictionary();
        u.bodyLength = row["body_length"].longLongValue();
        u.error = row["error"].stringValue();
        u.httpStatus = row["http_status"].intValue();
        u.reply = row["reply"].stringValue();
        u.fault = row["fault"].stringValue();
        for (const auto& r : db_.query("SELECT record FROM stat_records WHERE upload_id=? ORDER BY line", {u.id}))
            u.records.push_back(pf::Json::parse(r["record"].stringValue()).value_or(pf::Value()));
        out.push_back(std::move(u));
    }
    return out;
}

// Records are deleted before their uploads, under the lock but not in a transaction.
void PortalStore::clearStatUploads() {
    std::lock_guard lock(db_.mutex());
    db_.run("DELETE FROM stat_records");
    db_.run("DELETE FROM stat_uploads");
}

}  // namespace portal
