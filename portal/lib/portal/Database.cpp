/*
 * Wraps a single SQLite connection behind a recursive mutex that every public method takes.
 * Impl::prepare compiles a statement and binds the parameters by type; run, query and execScript
 * build on it or on sqlite3_exec, and queryOne on query. open must succeed before any statement
 * runs; close, also called by the destructor, releases the handle. The mutex being recursive lets
 * open call close and execScript, and lets callers hold mutex() across several calls.
 */
#include "portal/Database.h"

#include <cstdio>

#include <sqlite3.h>

namespace portal {

struct Database::Impl {
    sqlite3* db = nullptr;

    sqlite3_stmt* prepare(const std::string& sql, const Params& params) {
        sqlite3_stmt* stmt = nullptr;
        // On a compile error the message is logged and nullptr returned; callers treat that as
        // failure.
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "portal: SQL error: %s\n", sqlite3_errmsg(db));
            return nullptr;
        }
        for (size_t i = 0; i < params.size(); ++i) {
            const pf::Value& v = params[i];
            // SQLite numbers bound parameters from 1, so params[0] binds to index 1.
            int index = int(i + 1);
            switch (v.type()) {
                case pf::Value::Type::Null: sqlite3_bind_null(stmt, index); break;
                // Bool falls through to Integer and is stored as 0 or 1.
                case pf::Value::Type::Bool:
                case pf::Value::Type::Integer: sqlite3_bind_int64(stmt, index, v.longLongValue()); break;
                case pf::Value::Type::Double: sqlite3_bind_double(stmt, index, v.doubleValue()); break;
                default: {
                    // Strings and any other type are bound as text via stringValue.
                    std::string s = v.stringValue();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because s is destroyed
                    // when this block ends.
                    sqlite3_bind_text(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
                }
            }
        }
        return stmt;
    }
};

Database::Database() : impl_(std::make_unique<Impl>()) {}
Database::~Database() { close(); }

bool Database::open(const std::string& path, std::string* error) {
    std::lock_guard lock(mutex_);
    close();
    if (sqlite3_open_v2(path.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even on failure; its message is preferred, and the close
        // below releases it.
        if (error) *error = impl_->db ? sqlite3_errmsg(impl_->db) : "cannot open " + path;
        close();
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(impl_->db, 5000);
    // WAL journaling and foreign-key enforcement; a failure here makes open return false with the
    // message.
    return execScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", error);
}

void Database::close() {
    std::lock_guard lock(mutex_);
    if (impl_->db) sqlite3_close_v2(impl_->db);
    impl_->db = nullptr;
}

int Database::run(const std::string& sql, const Params& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* stmt = impl_->prepare(sql, params);
    if (!stmt) return -1;
    int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // SQLITE_ROW also counts as success, so a statement returning rows runs, but only its first
    // row is stepped.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "portal: SQL error: %s\n", sqlite3_errmsg(impl_->db));
        return -1;
    }
    // The rows changed by the last insert, update or delete, still available after finalize.
    return sqlite3_changes(impl_->db);
}

std::vector<pf::Dictionary> Database::query(const std::string& sql, const Params& params) {
    std::lock_guard lock(mutex_);
    std::vector<pf::Dictionary> rows;
    sqlite3_stmt* stmt = impl_->prepare(sql, params);
    if (!stmt) return rows;
    // Stops at the first non-row result, so an error mid-query returns the rows read so far
    // without a message.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        pf::Dictionary row;
        int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            std::string name = sqlite3_column_name(stmt, c);
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: row.set(name, pf::Value(int64_t(sqlite3_column_int64(stmt, c)))); break;
                case SQLITE_FLOAT: row.set(name, pf::Value(sqlite3_column_double(stmt, c))); break;
                // NULL columns are left out of the row instead of stored as null.
                case SQLITE_NULL: break;
                default: {
                    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    // Text is read with its byte length, so embedded NUL bytes are kept; a null
                    // pointer becomes an empty string.
                    row.set(name, pf::Value(std::string(text ? text : "", size_t(sqlite3_column_bytes(stmt, c)))));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

pf::Dictionary Database::queryOne(const std::string& sql, const Params& params) {
    auto rows = query(sql, params);
    // Every row is still read; only the first is kept.
    return rows.empty() ? pf::Dictionary() : rows.front();
}

bool Database::execScript(const std::string& sql, std::string* error) {
    std::lock_guard lock(mutex_);
    char* message = nullptr;
    if (sqlite3_exec(impl_->db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = message ? message : "SQL error";
        // sqlite3_exec allocated the message; sqlite3_free also accepts a null pointer.
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace portal
