/*
 * Keeps the locally installed tools in one SQLite table, one row per tool id. Each row holds a
 * keyed archive of the tool, next to copies of its id, version, path, state and order. The shared
 * instance is made lazily under a process-wide mutex and opens the database and the table when it
 * is created. Reads and writes then take the instance's own lock_. Writes run inside a
 * transaction, and replaceAllToolRecord skips writing when the table already holds exactly the
 * rows it would write.
 */
#include "tools/JVDB_Tool.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "ZVKits/ZVFoundation/Extension.h"
#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

namespace {

// Each entry is a column name and its type. tableColumnCheck adds whichever of these names the
// table lacks, using the entry as the column definition.
const std::vector<std::string>& columnDefinitions() {
    static const std::vector<std::string> columns = {
        "toolId text", "version text", "path text", "localToolState integer", "toolOrder integer", "toolEntity blob"};
    return columns;
}

std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}

pf::Ref<JVDB_Tool>& sharedStore() {
    // The holder is allocated with new and never deleted, so it stays usable even while statics
    // are being destroyed.
    static pf::Ref<JVDB_Tool>& store = *new pf::Ref<JVDB_Tool>();  // used from the download thread
    return store;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // Case is folded byte by byte with std::tolower. Strings of different lengths never match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    // A NULL column reads as an empty string. Callers that must tell NULL from empty check the
    // column type first.
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, column))) : "";
}

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // Empty text is stored as NULL. It reads back empty, so comparisons of StoredRow values still
    // match.
    if (text.empty()) {
        sqlite3_bind_null(stmt, index);
    } else {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the
        // statement runs.
        sqlite3_bind_text(stmt, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    }
}

// Owns one prepared statement. A failed prepare, or a null database, leaves stmt null. The
// destructor finalizes in every case, and finalizing a null statement does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

const std::string kColumns = "toolId, version, path, localToolState, toolOrder, toolEntity";

// A row as the table keeps it (an empty text is kept as NULL and read back empty).
struct StoredRow {
    std::string toolId, version, path;
    int64_t state = 0, order = 0;
    pf::Data archive;
    bool operator==(const StoredRow&) const = default;
};

// The rows the records are written as; nullopt when a tool cannot be archived.
std::optional<std::vector<StoredRow>> storedRowsOf(const JVDB_Tool::RecordArray& records) {
    // A null record, a record without a tool, or a tool that archives to no bytes fails the whole
    // list. In that case no row is written.
    std::vector<StoredRow> rows;
    for (const auto& record : records) {
        pf::Data archive;
        if (record && record->tool()) archive = pf::KeyedArchiver::archivedData(pf::Value(record->tool()));
        if (archive.empty()) return std::nullopt;
        rows.push_back({record->toolId(), record->version(), record->path(), record->tool()->localToolState(),
                        record->order(), std::move(archive)});
    }
    return rows;
}

// Writes the rows inside the caller's transaction.
void writeRows(sqlite3* db, const std::vector<StoredRow>& rows) {
    // INSERT OR replace relies on the primary key: a stored id is overwritten. Within one list, a
    // later duplicate id wins.
    const std::string sql =
        "INSERT OR replace INTO " + std::string(JVDB_Tool::kTableName) + " (" + kColumns + ") VALUES (?,?,?,?,?,?)";
    Statement insert(db, sql);
    if (!insert) {
        ZVLogError("insert fail");
        return;
    }
    for (const StoredRow& row : rows) {
        // The statement is reset and all six parameters are bound again for each row, so no value
        // carries over from the row before.
        sqlite3_reset(insert.stmt);
        bindText(insert.stmt, 1, row.toolId);
        bindText(insert.stmt, 2, row.version);
        bindText(insert.stmt, 3, row.path);
        sqlite3_bind_int64(insert.stmt, 4, row.state);
        sqlite3_bind_int64(insert.stmt, 5, row.order);
        sqlite3_bind_blob(insert.stmt, 6, row.archive.bytes(), int(row.archive.size()), SQLITE_TRANSIENT);
        // A failed row is logged and the next row is still written. writeRows returns no result.
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) ZVLogError("insert fail");
    }
}

// Whether the table holds these rows and no others, column for column.
bool tableHolds(sqlite3* db, std::vector<StoredRow> wanted) {
    // Reads every row in the same shape StoredRow is written in, so both sides can be compared
    // field by field.
    Statement select(db, "select " + kColumns + " from " + JVDB_Tool::kTableName);
    if (!select) return false;
    std::vector<StoredRow> stored;
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        // A NULL blob becomes empty data, the same as an empty archive.
        const void* blob = sqlite3_column_blob(select.stmt, 5);
        stored.push_back({columnText(select.stmt, 0), columnText(select.stmt, 1), columnText(select.stmt, 2),
                          sqlite3_column_int64(select.stmt, 3), sqlite3_column_int64(select.stmt, 4),
                          blob ? pf::Data(blob, size_t(sqlite3_column_bytes(select.stmt, 5))) : pf::Data()});
    }
    auto byId = [](const StoredRow& a, const StoredRow& b) { return a.toolId < b.toolId; };
    // Both sides are sorted by id, so the table's row order does not matter to the comparison.
    std::sort(wanted.begin(), wanted.end(), byId);
    std::sort(stored.begin(), stored.end(), byId);
    return wanted == stored;
}

}  // namespace

pf::Ref<JVDB_Tool> JVDB_Tool::instance() {
    std::lock_guard guard(sharedLock());
    auto& store = sharedStore();
    // Only the first call creates and opens the instance. If that create fails the instance is
    // kept anyway, with db_ null, so its later calls return empty, 0 or false.
    if (!store) {
        store = pf::make<JVDB_Tool>();
        store->create();
    }
    return store;
}

void JVDB_Tool::reset() {
    std::lock_guard guard(sharedLock());
    // The new instance is opened before it is swapped in. A caller still holding the old one keeps
    // its database open until it releases it, and the destructor then closes it.
    auto store = pf::make<JVDB_Tool>();
    store->create();
    sharedStore() = store;
}

JVDB_Tool::JVDB_Tool() = default;

JVDB_Tool::~JVDB_Tool() {
    if (db_) sqlite3_close(db_);
}

std::string JVDB_Tool::DBFilePath() const {
    // The folder is created along with any missing parents and marked to be skipped by backup.
    // Both failures are only logged, and the path is returned in either case.
    std::string folder = pf::joinPath(ZVSandbox::appSupportPath(), "localk6Tool");
    pf::Error error;
    if (!pf::FileManager::createDirectory(folder, true, &error)) {
        ZVLogError("Error excluding %s from backup %s", "localk6Tool", error.localizedDescription().c_str());
    } else if (!addSkipBackupAttributeToItemAtPath(folder)) {
        ZVLogError("Error excluding %s from backup %s", "localk6Tool", "marking failed");
    }
    return pf::joinPath(folder, "data.db");
}

bool JVDB_Tool::create() {
    std::lock_guard guard(lock_);
    db_ = ZVDatabaseFile::open(DBFilePath());
    if (!db_) {
        ZVLogError("Creating tool database file failed");
        return false;
    }
    // A locked database is waited on for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    std::string sql = std::string("create table if not exists ") + kTableName +
                      " (toolId text, version text, path text, localToolState integer, toolOrder integer, "
                      "toolEntity blob, PRIMARY KEY (toolId));";
    if (!exec(sql.c_str())) {
        ZVLogError("Failed to create table tool");
        return false;
    }
    // An existing table that lacks some column gains it here.
    tableColumnCheck(columnDefinitions(), kTableName);
    return true;
}

bool JVDB_Tool::exec(const char* sql) {
    if (!db_) return false;
    char* message = nullptr;
    // The error text is freed on every path. Only the return code reaches the caller.
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

void JVDB_Tool::tableColumnCheck(const std::vector<std::string>& columns, const std::string& table) {
    std::lock_guard guard(lock_);
    // The list starts with every wanted definition. Each one whose name the table already has is
    // struck off, and whatever remains is added with alter table.
    std::vector<std::string> missing = columns;
    // The table name is one of ours, never an outside value: PRAGMA takes no bound parameters.
    {
        Statement info(db_, "PRAGMA table_info(" + table + ");");
        if (!info) return;
        while (sqlite3_step(info.stmt) == SQLITE_ROW) {
            std::string name = columnText(info.stmt, 1);
            auto it = std::find_if(missing.begin(), missing.end(), [&](const std::string& definition) {
                // A definition's name is the text before its first space, compared without case,
                // so "TOOLID" matches "toolId text".
                return equalsIgnoringCase(definition.substr(0, definition.find(' ')), name);
            });
            // Only the first match is removed, so each existing column strikes off one definition.
            if (it != missing.end()) missing.erase(it);
        }
    }
    for (const auto& definition : missing) {
        std::string sql = "alter table " + std::string(kTableName) + " add " + definition + ";";
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ZVLogError("EntryPersistenter: tableCheck error:%s", message ? message : "");
        }
        sqlite3_free(message);
    }
}

// The where text is appended as it is, so it must start with a space. bound is bound to the first
// parameter, and only when a where clause is given.
JVDB_Tool::RecordArray JVDB_Tool::readRows(const std::string& where, const std::string& bound, bool order) {
    std::lock_guard guard(lock_);
    RecordArray rows;
    std::string sql = "select " + kColumns + " from " + kTableName + where + (order ? " order by toolOrder" : "");
    Statement select(db_, sql);
    if (!select) return rows;
    if (!where.empty()) bindText(select.stmt, 1, bound);
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        auto record = pf::make<JVLocalToolRecord>();
        pf::Ref<JVTool> tool;
        // A row without a blob leaves the record's tool null.
        if (const void* blob = sqlite3_column_blob(select.stmt, 5)) {
            pf::Data data(blob, size_t(sqlite3_column_bytes(select.stmt, 5)));
            tool = pf::KeyedUnarchiver::unarchiveObjectOfClass<JVTool>(data);
        }
        // NULL columns leave the record's defaults in place instead of setting empty strings.
        if (sqlite3_column_type(select.stmt, 0) != SQLITE_NULL) record->setToolId(columnText(select.stmt, 0));
        if (sqlite3_column_type(select.stmt, 1) != SQLITE_NULL) record->setVersion(columnText(select.stmt, 1));
        if (sqlite3_column_type(select.stmt, 2) != SQLITE_NULL) record->setPath(columnText(select.stmt, 2));
        // The state goes into the tool without a write back to the table. A row with no tool loses
        // its state.
        if (tool) tool->setLocalToolStateNoUpdateDB(sqlite3_column_int(select.stmt, 3));
        record->setOrder(sqlite3_column_int(select.stmt, 4));
        record->setTool(tool);
        rows.push_back(record);
    }
    return rows;
}

JVDB_Tool::RecordArray JVDB_Tool::getOrderToolArray() { return getLocalToolArrayOfUser("", true); }

JVDB_Tool::RecordMap JVDB_Tool::getLocalToolListOfCurrentUser() { return getLocalToolDictionaryOfUser(""); }

// The user id is not used, so every row is read. Rows whose id is empty are logged and skipped.
JVDB_Tool::RecordArray JVDB_Tool::getLocalToolArrayOfUser(const std::string&, bool order) {
    RecordArray out;
    for (auto& record : readRows("", "", order)) {
        if (record->toolId().empty()) {
            ZVLogError("PML from DB is NIl-----！！");
            continue;
        }
        out.push_back(record);
    }
    return out;
}

JVDB_Tool::RecordMap JVDB_Tool::getLocalToolDictionaryOfUser(const std::string& userId) {
    RecordMap out;
    // Keyed by tool id, and since toolId is the primary key, no record replaces another.
    for (auto& record : getLocalToolArrayOfUser(userId, false)) out[record->toolId()] = record;
    return out;
}

pf::Ref<JVLocalToolRecord> JVDB_Tool::getLocalTool(const std::string& toolId) {
    auto rows = readRows(" where toolId = ?", toolId, false);
    // A bound id matches the key, so there is at most one row.
    return rows.empty() ? nullptr : rows.back();
}

pf::Ref<JVLocalToolRecord> JVDB_Tool::getLocalTool(const std::string& toolId, const std::string&) {
    return getLocalTool(toolId);
}

bool JVDB_Tool::insertToolRecord(const RecordArray& records) { return insertToolRecord(records, ""); }

// Runs inside the transaction its caller opened. If archiving fails it returns false before any
// row is written, and the caller then rolls back.
bool JVDB_Tool::insertRows(const RecordArray& records) {
    auto rows = storedRowsOf(records);
    if (!rows) {
        ZVLogError("insert fail");
        return false;
    }
    writeRows(db_, *rows);
    return true;
}

bool JVDB_Tool::insertToolRecord(const RecordArray& records, const std::string&) {
    // An empty list returns false without touching the table.
    if (records.empty()) return false;
    std::lock_guard guard(lock_);
    if (!exec("begin transaction")) return false;
    // A half-written list would lose tools at the next merge: keep the old rows whole.
    if (!insertRows(records) || !exec("commit transaction")) {
        exec("rollback transaction");
        return false;
    }
    return true;
}

bool JVDB_Tool::replaceAllToolRecord(const RecordArray& records) {
    std::lock_guard guard(lock_);
    auto rows = storedRowsOf(records);
    if (!rows) {
        ZVLogError("insert fail");
        return false;
    }
    // Each start merges the portal's list into the stored one, mostly to the same rows: those are
    // not written (and waited for on the disk) again.
    if (tableHolds(db_, *rows)) return true;
    if (!exec("begin transaction")) return false;
    // The whole table is cleared and rewritten in one transaction. A failed delete or a failed
    // commit rolls back, so the old rows stay.
    const bool ok = exec(("delete from " + std::string(kTableName)).c_str());
    if (ok) writeRows(db_, *rows);
    if (!ok || !exec("commit transaction")) {
        exec("rollback transaction");
        return false;
    }
    return true;
}

void JVDB_Tool::deleteToolsWithIdArray(const std::vector<std::string>& ids) {
    std::lock_guard guard(lock_);
    if (!exec("begin transaction")) return;
    for (const auto& id : ids) {
        // The delete is prepared anew for each id. An id whose statement fails to prepare is
        // skipped.
        Statement remove(db_, "delete from " + std::string(kTableName) + " where toolId = ?");
        if (!remove) continue;
        bindText(remove.stmt, 1, id);
        int rc = sqlite3_step(remove.stmt);
        // Result codes 1 through 100 are logged. SQLITE_DONE, which is 101, is not. The
        // transaction is committed after the loop in any case.
        if (rc >= 1 && rc <= 100) ZVLogError("delete fail");
    }
    exec("commit transaction");
}

void JVDB_Tool::deleteToolsWithToolArray(const std::vector<pf::Ref<JVTool>>& tools) {
    std::vector<std::string> ids;
    for (const auto& tool : tools) {
        // Null tools are left out of the id list.
        if (tool) ids.push_back(tool->toolId());
    }
    deleteToolsWithIdArray(ids);
}

void JVDB_Tool::deleteAllToolRecord() {
    std::lock_guard guard(lock_);
    if (!exec("begin transaction")) return;
    Statement remove(db_, "delete from " + std::string(kTableName));
    if (remove) {
        int rc = sqlite3_step(remove.stmt);
        if (rc >= 1 && rc <= 100) ZVLogError("delete fail");
    }
    exec("commit transaction");
}

bool JVDB_Tool::updateToolColumn(const pf::Ref<JVTool>& tool, const std::string& toolId) {
    std::lock_guard guard(lock_);
    // The archive is made before the transaction opens. An empty archive binds nothing and is
    // logged as a failure.
    pf::Data archive = tool ? pf::KeyedArchiver::archivedData(pf::Value(tool)) : pf::Data();
    if (!exec("begin transaction")) return false;
    {
        Statement update(db_, "update " + std::string(kTableName) + " set toolEntity = ? where toolId = ?");
        if (update && !archive.empty()) {
            sqlite3_bind_blob(update.stmt, 1, archive.bytes(), int(archive.size()), SQLITE_TRANSIENT);
            bindText(update.stmt, 2, toolId);
        }
        if (!update || archive.empty() || sqlite3_step(update.stmt) != SQLITE_DONE) ZVLogError("update tool fail");
    }
    return exec("commit transaction");
}

bool JVDB_Tool::updateLocalToolState(const std::string& toolId, int32_t state) {
    std::lock_guard guard(lock_);
    if (!exec("begin transaction")) return false;
    {
        // The id is bound, so ids that are not plain numbers are written like any other.
        Statement update(db_, "update " + std::string(kTableName) + " set localToolState = ? where toolId = ?");
        if (update) {
            // Both the state and the id are bound, so the id's text never becomes part of the SQL.
            sqlite3_bind_int64(update.stmt, 1, state);
            bindText(update.stmt, 2, toolId);
        }
        if (!update || sqlite3_step(update.stmt) != SQLITE_DONE) ZVLogError("update msg fail");
    }
    return exec("commit transaction");
}

int32_t JVDB_Tool::referenceCountOfDir(const std::string& dir) {
    std::lock_guard guard(lock_);
    Statement count(db_, "select count(*) from " + std::string(kTableName) + " where path = ?");
    if (!count) return 0;
    bindText(count.stmt, 1, dir);
    // Counts the stored rows whose path is this directory. It gives 0 when none do, or when the
    // statement cannot be prepared or stepped.
    return sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int(count.stmt, 0) : 0;
}

bool JVDB_Tool::addSkipBackupAttributeToItemAtPath(const std::string& path) {
    return Extension::addSkipBackupAttributeToItemAtPath(path);
}
