// The SQLite files of stores: opened with a journal that survives a kill or a power loss, and a
// damaged file set aside (kept, logged) instead of being replaced by an empty one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"

namespace {
// Returns the first column of the first result row as text, or an empty string when preparing
// fails or no row comes back. The second open below also uses it for a plain select.
std::string pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
}

// Counts the files set aside as damaged, leaving out their -wal and -shm companions so that each
// damaged database counts once. A folder that cannot be read counts as zero.
size_t setAsideCount(const std::string& folder) {
    size_t n = 0;
    for (const auto& name : pf::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{}))
        if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            ++n;
    return n;
}
}  // namespace

// After a close, the same path is reopened: the row must still be there and nothing may be set
// aside, so a sound file is never mistaken for a damaged one.
TEST(DatabaseFile, OpensWithAWriteAheadJournalSyncedAtEveryCommit) {
    pftest::TempDir dir;
    sqlite3* db = ZVDatabaseFile::open(dir.file("a.db"));
    ASSERT_TRUE(db);
    EXPECT_EQ(pragma(db, "PRAGMA journal_mode;"), "wal");
    EXPECT_EQ(pragma(db, "PRAGMA synchronous;"), "2");  // FULL
    sqlite3_exec(db, "create table t (x); insert into t values (7);", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    db = ZVDatabaseFile::open(dir.file("a.db"));
    ASSERT_TRUE(db);
    EXPECT_EQ(pragma(db, "select x from t;"), "7");  // a sound file is kept as it is
    sqlite3_close(db);
    EXPECT_EQ(setAsideCount(dir.path()), 0u);
}

TEST(DatabaseFile, DamagedFilesAreSetAsideAndANewOneMade) {
    // Both inputs are at least 100 bytes, the size of an SQLite header. One is plain text; the
    // other starts with the real magic string and is followed by 0xFF bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "this is not a database at all, but it is long enough to look like a header......"},
        {"torn header", std::string("SQLite format 3\0", 16) + std::string(84, '\xff')},
    };
    for (const auto& c : cases) {
        pftest::TempDir dir;
        const std::string path = dir.file("store.db");
        ASSERT_TRUE(pf::FileManager::writeFile(path, std::string_view(c.bytes)));
        sqlite3* db = ZVDatabaseFile::open(path);
        ASSERT_TRUE(db) << c.name;
        // Creating a table proves that open returned a usable empty database in place of the
        // damaged bytes.
        EXPECT_EQ(sqlite3_exec(db, "create table t (x);", nullptr, nullptr, nullptr), SQLITE_OK) << c.name;
        sqlite3_close(db);
        EXPECT_EQ(setAsideCount(dir.path()), 1u) << c.name;
    }
}
