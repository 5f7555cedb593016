/*
 * Keeps the statistics queue in an SQLite file. One "information" row holds the session and upload
 * counters, the session start, a pending close event, the app key and the activation flag. Events
 * are saved with a NULL metrics_id. A batch header then goes into head_metrics, and
 * markEventsForUpload stamps every unbatched event with that header's id. jsonStringForUploading
 * concatenates the headers and their events, and deleteUploadedData removes them once they are
 * sent. One shared instance is made lazily under a mutex; selfDestroy drops it and deletes the
 * file. Multi-step changes run inside named savepoints and roll back on failure.
 */
#include "Quantaflow/DADatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <limits>

#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"

namespace {

// Guards the shared slot, so sharedDatabase and selfDestroy never create and delete the instance
// at once.
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

pf::Ref<DADatabase>& sharedSlot() {
    // The Ref lives on the heap and is never freed, so no static destructor runs on it at exit.
    static pf::Ref<DADatabase>& instance = *new pf::Ref<DADatabase>();  // used from the tracker's queue to the end
    return instance;
}

// Savepoint names are the only text put into a statement; they are fixed identifiers.
bool isIdentifier(const std::string& name) {
    // "reset_database" passes, while "1x" or "a;b" fail; the savepoint calls then return false
    // without running any SQL.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// One prepared statement, finalized on every way out.
class Statement {
public:
    // A null db or a failed prepare leaves stmt_ null. Every later bind and step then fails, so
    // callers check only the final result.
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    bool bindText(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before step
        // runs.
        return stmt_ && sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bindNull(int index) { return stmt_ && sqlite3_bind_null(stmt_, index) == SQLITE_OK; }
    bool bindInt(int index, int32_t v) { return stmt_ && sqlite3_bind_int(stmt_, index, v) == SQLITE_OK; }
    bool bindDouble(int index, double v) { return stmt_ && sqlite3_bind_double(stmt_, index, v) == SQLITE_OK; }
    // SQLITE_ERROR never equals SQLITE_ROW or SQLITE_DONE, so an unprepared statement reads as a
    // failure.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

    // SQL NULL becomes nullopt, which stays distinct from empty text. The length comes from
    // sqlite3_column_bytes, so embedded NUL bytes are kept.
    std::optional<std::string> columnText(int col) const {
        if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        int n = sqlite3_column_bytes(stmt_, col);
        return p ? std::string(p, size_t(n)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::string DADatabase::defaultFilePath() {
    // The file sits at "<library path>/Documentation/<kFileName>.sqlite", and the folder is
    // created first.
    std::string folder = pf::joinPath(pf::Sandbox::libraryPath(), "Documentation");
    pf::FileManager::createDirectory(folder, true);
    return pf::joinPath(folder, std::string(kFileName) + ".sqlite");
}

pf::Ref<DADatabase> DADatabase::sharedDatabase() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // The instance is created on the first call. Later callers share it until selfDestroy empties
    // the slot.
    if (!slot) slot = std::make_shared<DADatabase>(defaultFilePath());
    return slot;
}

void DADatabase::selfDestroy() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // The path is read before the reset; with no instance, the default path is used.
    std::string path = slot ? slot->filePath() : defaultFilePath();
    slot.reset();
    if (pf::FileManager::exists(path)) pf::FileManager::remove(path);
    // The journal of the removed file must not be applied to the next one.
    for (const char* side : {"-wal", "-shm"})
        if (pf::FileManager::exists(path + side)) pf::FileManager::remove(path + side);
}

// Opening happens here. A failed open leaves db_ null, and every query then returns its empty or
// zero result.
DADatabase::DADatabase(std::string filePath) : databaseFilePath_(std::move(filePath)) { open(); }

DADatabase::~DADatabase() {
    if (db_) sqlite3_close_v2(db_);
}

void DADatabase::open() {
    // A damaged file (or something else left at the path) is set aside and a new queue begun.
    db_ = ZVDatabaseFile::open(databaseFilePath_, 0, "PRAGMA auto_vacuum = FULL;");
    if (!db_) return;
    // The 30 ms busy timeout makes a statement wait that long on another connection's lock before
    // failing.
    if (!exec("PRAGMA foreign_keys = ON;")) return;
    sqlite3_busy_timeout(db_, 30);

    // schemaVersion is 0 for a new file, so createTables writes version 1, the upgrade lifts it to
    // 2, and ready_ is set. A file already at 1 only upgrades. Any failure returns early, leaving
    // ready_ unset.
    if (schemaVersion() == 0 && !createTables()) return;
    if (schemaVersion() < 2 && !upgradeToVersion2()) return;
    ready_ = schemaVersion() >= 2;
}

bool DADatabase::exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool DADatabase::createTables() {
    // A failed statement rolls back the whole set, so no half-made schema remains; the next open
    // starts again from version 0.
    if (!exec("BEGIN")) return false;
    const char* statements[] = {
        "CREATE TABLE head_metrics (metrics_id INTEGER PRIMARY KEY AUTOINCREMENT, upload_num INTEGER, json_str TEXT)",
        "CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, metrics_id INTEGER, json_str TEXT NOT NULL)",
        "CREATE TABLE information (scheme_version INTEGER PRIMARY KEY, last_upload_num INTEGER, last_session_num "
        "INTEGER, last_session_start INTEGER, last_close_event_id INTEGER, last_close_event_json TEXT, app_key "
        "CHAR(64), opt_out BOOLEAN)",
        "INSERT INTO information (scheme_version, last_upload_num, last_session_num, opt_out) values (1, 0, 0, 0)",
    };
    for (const char* sql : statements) {
        if (!exec(sql)) {
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

bool DADatabase::upgradeToVersion2() {
    if (!exec("BEGIN")) return false;
    const char* statements[] = {
        "ALTER TABLE information ADD activated BOOLEAN",
        "UPDATE information set activated = 0",
        "UPDATE information set scheme_version = 2",
    };
    for (const char* sql : statements) {
        if (!exec(sql)) {
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

// Reads the first column of the first row. It gives nullopt when prepare fails or no row comes
// back, and a NULL value reads as 0.
std::optional<int64_t> DADatabase::queryInteger(const char* sql) {
    Statement s(db_, sql);
    if (!s || s.step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

int32_t DADatabase::schemaVersion() {
    return int32_t(queryInteger("SELECT MAX(scheme_version) FROM information;").value_or(0));
}

// A SAVEPOINT can nest inside an open transaction, where a plain BEGIN would fail.
bool DADatabase::beginTransaction(const std::string& name) {
    return isIdentifier(name) && exec(("SAVEPOINT " + name).c_str());
}

bool DADatabase::releaseTransaction(const std::string& name) {
    return isIdentifier(name) && exec(("RELEASE SAVEPOINT " + name).c_str());
}

bool DADatabase::rollbackTransaction(const std::string& name) {
    if (!isIdentifier(name)) return false;
    // ROLLBACK TO leaves the savepoint open, so RELEASE must follow. Both statements run even if
    // the first fails.
    bool rolledBack = exec(("ROLLBACK TO SAVEPOINT " + name).c_str());
    bool released = exec(("RELEASE SAVEPOINT " + name).c_str());
    return rolledBack && released;
}

// Returns nullopt both when no row exists and when app_key is NULL.
std::optional<std::string> DADatabase::appKey() {
    Statement s(db_, "SELECT app_key FROM information");
    if (!s || s.step() != SQLITE_ROW) return std::nullopt;
    return s.columnText(0);
}

bool DADatabase::setAppKey(const std::string& appKey) {
    Statement s(db_, "UPDATE information SET app_key = ?");
    return s.bindText(1, appKey) && s.step() == SQLITE_DONE;
}

// The update and the read share one savepoint, so the value returned is the one just written. For
// example, last_session_num 4 becomes 5 and *out gets 5. out may be null. On any failure the
// change is rolled back and false is returned.
bool DADatabase::incrementCounter(const char* savepoint, const char* update, const char* select, int32_t* out) {
    if (!beginTransaction(savepoint)) return false;
    bool ok = false;
    {
        Statement u(db_, update);
        if (u && u.step() == SQLITE_DONE) {
            Statement q(db_, select);
            if (q && q.step() == SQLITE_ROW) {
                if (out) *out = sqlite3_column_int(q.get(), 0);
                ok = true;
            }
        }
    }
    if (ok) return releaseTransaction(savepoint);
    rollbackTransaction(savepoint);
    return false;
}

bool DADatabase::incrementSessionNumberByOneAsNewSessionNumber(int32_t* newNumber) {
    return incrementCounter("increase_session_number",
                            "UPDATE information SET last_session_num = (last_session_num + 1)",
                            "SELECT last_session_num FROM information", newNumber);
}

bool DADatabase::incrementUploadNumberByOneAsNewUploadNumber(int32_t* newNumber) {
    return incrementCounter("increase_upload_number", "UPDATE information SET last_upload_num = (last_upload_num + 1)",
                            "SELECT last_upload_num FROM information", newNumber);
}

double DADatabase::lastSessionStartTimestamp() {
    Statement s(db_, "SELECT last_session_start FROM information");
    if (!s || s.step() != SQLITE_ROW) return 0;
    return sqlite3_column_double(s.get(), 0);
}

bool DADatabase::setLastSessionStartTimestamp(double timestamp) {
    Statement s(db_, "UPDATE information SET last_session_start = ?");
    return s.bindDouble(1, timestamp) && s.step() == SQLITE_DONE;
}

bool DADatabase::queueCloseEvent(const std::optional<std::string>& json) {
    Statement s(db_, "UPDATE information SET last_close_event_json = ?");
    // nullopt writes SQL NULL, which clears the pending close event.
    bool bound = json ? s.bindText(1, *json) : s.bindNull(1);
    return bound && s.step() == SQLITE_DONE;
}

// Reads the stored close event, then writes NULL over it, so a second call returns nullopt.
std::optional<std::string> DADatabase::dequeueCloseEvent() {
    std::optional<std::string> json;
    {
        Statement s(db_, "SELECT last_close_event_json FROM information");
        if (s && s.step() == SQLITE_ROW) json = s.columnText(0);
    }
    queueCloseEvent(std::nullopt);
    return json;
}

bool DADatabase::saveEventWithJsonString(const std::string& json) {
    // metrics_id is left NULL, which marks the event as not yet in any batch.
    Statement s(db_, "INSERT INTO events (json_str) VALUES (?)");
    return s.bindText(1, json) && s.step() == SQLITE_DONE;
}

bool DADatabase::saveMetricsWithJsonString(const std::string& json, int32_t uploadNumber, int32_t* metricsId) {
    Statement s(db_, "INSERT into head_metrics (upload_num, json_str) VALUES (?, ?)");
    if (!s.bindInt(1, uploadNumber) || !s.bindText(2, json) || s.step() != SQLITE_DONE) return false;
    // The rowid is this header's AUTOINCREMENT metrics_id, which markEventsForUpload then uses.
    if (metricsId) *metricsId = int32_t(sqlite3_last_insert_rowid(db_));
    return true;
}

int32_t DADatabase::metricsCount() { return int32_t(queryInteger("SELECT count(*) FROM head_metrics;").value_or(0)); }

bool DADatabase::markEventsForUpload(int32_t metricsId) {
    // Only unbatched events get this id. Events saved afterwards stay NULL and wait for the next
    // batch.
    Statement s(db_, "UPDATE events SET metrics_id = ? WHERE metrics_id IS NULL");
    return s.bindInt(1, metricsId) && s.step() == SQLITE_DONE;
}

int32_t DADatabase::eventCount() { return int32_t(queryInteger("SELECT count(*) FROM events;").value_or(0)); }

int32_t DADatabase::unmarkEventCount() {
    return int32_t(queryInteger("SELECT count(*) FROM events WHERE metrics_id is NULL").value_or(0));
}

std::string DADatabase::jsonStringForUploading() {
    // Only records that belong to a batch: a record saved after the batch was prepared would
    // otherwise sort before every header (its null batch id first) and go out unannounced.
    Statement s(db_,
                "SELECT * FROM (   SELECT h.json_str As 'json', h.metrics_id as 'id', 0, h.metrics_id FROM "
                "head_metrics h  UNION ALL   SELECT e.json_str as 'json', e.metrics_id as 'id', 1, e.event_id FROM "
                "events e WHERE e.metrics_id IS NOT NULL) ORDER BY 2, 3, 4");
    std::string out;
    if (!s) return out;
    while (s.step() == SQLITE_ROW) {
        if (auto text = s.columnText(0)) out += *text;
    }
    return out;
}

// Removes every header but only events that belong to a batch, so events saved since the last
// batch survive.
bool DADatabase::deleteUploadedData() {
    if (!beginTransaction("delete_upload_data")) return false;
    if (exec("DELETE FROM events WHERE metrics_id IS NOT NULL") && exec("DELETE FROM head_metrics"))
        return releaseTransaction("delete_upload_data");
    rollbackTransaction("delete_upload_data");
    return false;
}

bool DADatabase::resetDatabase() {
    if (!beginTransaction("reset_database")) return false;
    // Clears every row and counter but keeps app_key, opt_out and activated.
    if (exec("DELETE FROM events") && exec("DELETE FROM head_metrics") &&
        exec("UPDATE information SET last_upload_num = 0, last_session_num = 0, last_session_start = 0, "
             "last_close_event_id = 0, last_close_event_json = null"))
        return releaseTransaction("reset_database");
    rollbackTransaction("reset_database");
    return false;
}

double DADatabase::persistedTimestamp() {
    // Uses the file's creation date, or 0 when the date cannot be read.
    auto date = pf::FileManager::creationDate(databaseFilePath_);
    return date ? date->secondsSince1970 : 0;
}

uint32_t DADatabase::databaseSize() {
    auto size = pf::FileManager::fileSize(databaseFilePath_);
    if (!size) return 0;
    // Clamps to the uint32 maximum, so a 5 GiB file reports 4294967295.
    return *size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(*size);
}

bool DADatabase::markAppAsActivated() { return exec("UPDATE information SET activated = 1"); }

// Returns true only for exactly 1; a missing row or a NULL value gives false.
bool DADatabase::hasAppActivated() { return queryInteger("SELECT activated FROM information;").value_or(0) == 1; }
