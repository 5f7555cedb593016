#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"

#include <sqlite3.h>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/DispatchQueue.h"

namespace {

sqlite3* openRaw(const std::string& path, int flags) {
    // SQLite would create the file with the process's umask; a store is private to the user, and
    // its journal files take the database file's mode.
    if (flags & SQLITE_OPEN_CREATE) pf::FileManager::createPrivateFile(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// WAL with FULL sync: a commit is on disk when it returns, and a torn write is rolled back at
// the next open.
bool makeDurable(sqlite3* db, const char* setup) {
    if (setup && sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL;", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* mode = sqlite3_column_text(stmt, 0);
        wal = mode && std::string(reinterpret_cast<const char*>(mode)) == "wal";
    }
    sqlite3_finalize(stmt);
    return wal && sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool ZVDatabaseFile::isSound(sqlite3* db) {
    if (!db) return false;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_ROW;
    if (ok) {
        const unsigned char* answer = sqlite3_column_text(stmt, 0);
        ok = answer && std::string(reinterpret_cast<const char*>(answer)) == "ok";
    }
    sqlite3_finalize(stmt);
    return ok;
}

void ZVDatabaseFile::prepareInBackground() {
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
            sqlite3_exec(db,
                         "CREATE TABLE t(k TEXT PRIMARY KEY, v BLOB);"
                         "INSERT INTO t VALUES('k', x'00');"
                         "SELECT v FROM t WHERE k = 'k';"
                         "PRAGMA quick_check;",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

sqlite3* ZVDatabaseFile::open(const std::string& path, int flags, const char* setup) {
    if (!flags) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = openRaw(path, flags);
    if (db && isSound(db) && makeDurable(db, setup)) return db;
    sqlite3_close(db);
    if (!pf::FileManager::exists(path)) return nullptr;
    // Damaged: keep it for whoever can still recover something from it, and start over.
    auto aside = pf::FileManager::setAside(path, "not a sound SQLite database");
    if (!aside) {
        ZVLogError("Damaged database %s could not be set aside", path.c_str());
        return nullptr;
    }
    ZVLogError("Damaged database %s set aside as %s", path.c_str(), aside->c_str());
    db = openRaw(path, flags);
    if (db && makeDurable(db, setup)) return db;
    sqlite3_close(db);
    return nullptr;
}
