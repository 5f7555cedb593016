// The statistics queue: schema of a fresh file, upgrade of a first-version file, the parked
// close record, batches and their upload text, savepoints that roll back cleanly.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "Quantaflow/DADatabase.h"
#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"

namespace {

// Each test gets its own temporary directory and a database path inside it.
class DADatabaseTest : public ::testing::Test {
protected:
    pftest::TempDir dir{"qfdb"};
    std::string path = dir.file("quantaflow.sqlite");

    // A value straight from the file, through a connection of its own.
    std::string query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            out = "<none>";
            if (sqlite3_step(s) == SQLITE_ROW)
                out = sqlite3_column_type(s, 0) == SQLITE_NULL
                          ? "NULL"
                          : reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        // sqlite3_finalize accepts a null statement, so this also runs when preparation failed.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
};

}  // namespace

// A fresh file has one information row with zeroed counters, auto_vacuum 1 (full) and the exact
// events DDL. Its session counter starts at 0, so the first increment gives 1.
TEST_F(DADatabaseTest, FreshFileHasVersionTwoSchema) {
    DADatabase db(path);
    ASSERT_TRUE(db.isUsable());
    EXPECT_EQ(db.schemaVersion(), 2);
    EXPECT_FALSE(db.hasAppActivated());
    EXPECT_FALSE(db.appKey());
    EXPECT_EQ(db.lastSessionStartTimestamp(), 0);
    EXPECT_EQ(db.eventCount(), 0);
    EXPECT_EQ(query("SELECT activated FROM information"), "0");
    EXPECT_EQ(query("SELECT last_session_num || ',' || last_upload_num || ',' || opt_out FROM information"), "0,0,0");
    EXPECT_EQ(query("SELECT count(*) FROM information"), "1");
    EXPECT_EQ(query("PRAGMA auto_vacuum"), "1");
    EXPECT_EQ(query("SELECT sql FROM sqlite_master WHERE name = 'events'"),
              "CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, metrics_id INTEGER, json_str TEXT "
              "NOT NULL)");
    int32_t n = 0;
    EXPECT_TRUE(db.incrementSessionNumberByOneAsNewSessionNumber(&n));
    EXPECT_EQ(n, 1);
}

TEST_F(DADatabaseTest, FirstVersionFileIsUpgradedKeepingRows) {
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        // A hand-built first-version file: scheme_version 1, no activated column, last_session_num
        // 4, an app key and one event.
        const char* v1 =
            "CREATE TABLE head_metrics (metrics_id INTEGER PRIMARY KEY AUTOINCREMENT, upload_num INTEGER, "
            "json_str TEXT);"
            "CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, metrics_id INTEGER, "
            "json_str TEXT NOT NULL);"
            "CREATE TABLE information (scheme_version INTEGER PRIMARY KEY, last_upload_num INTEGER, "
            "last_session_num INTEGER, last_session_start INTEGER, last_close_event_id INTEGER, "
            "last_close_event_json TEXT, app_key CHAR(64), opt_out BOOLEAN);"
            "INSERT INTO information (scheme_version, last_upload_num, last_session_num, opt_out) values (1, 0, 4, 0);"
            "UPDATE information SET app_key = 'OLD-KEY';"
            "INSERT INTO events (json_str) VALUES ('{\"a\":1}\n');";
        ASSERT_EQ(sqlite3_exec(raw, v1, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    // Opening it upgrades the file to version 2. The new activated column starts at 0, while the
    // key, the event and the session counter survive, so the next session number is 4+1 = 5.
    DADatabase db(path);
    ASSERT_TRUE(db.isUsable());
    EXPECT_EQ(db.schemaVersion(), 2);
    EXPECT_FALSE(db.hasAppActivated());
    EXPECT_EQ(query("SELECT activated FROM information"), "0");
    EXPECT_EQ(db.appKey(), "OLD-KEY");
    EXPECT_EQ(db.eventCount(), 1);
    int32_t n = 0;
    EXPECT_TRUE(db.incrementSessionNumberByOneAsNewSessionNumber(&n));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(db.markAppAsActivated());
    EXPECT_TRUE(db.hasAppActivated());
}

TEST_F(DADatabaseTest, DamagedFileIsStartedAgain) {
    // 8192 bytes of 'x' are not an SQLite file; opening must give a usable version-2 database, not
    // fail.
    ASSERT_TRUE(pf::FileManager::writeFile(path, std::string(8192, 'x')));
    DADatabase db(path);
    EXPECT_TRUE(db.isUsable());
    EXPECT_EQ(db.schemaVersion(), 2);
}

TEST_F(DADatabaseTest, StateRowValuesAreBound) {
    DADatabase db(path);
    // The key contains a quote and a second statement. Reading it back intact, with the events
    // table still present, shows it is stored as data and not run as SQL.
    std::string key = "K'); DROP TABLE events; --";
    EXPECT_TRUE(db.setAppKey(key));
    EXPECT_EQ(db.appKey(), key);
    EXPECT_EQ(db.eventCount(), 0);  // the table is still there
    // A fractional value reads back unchanged, so the column keeps more than whole seconds.
    EXPECT_TRUE(db.setLastSessionStartTimestamp(1400000000.25));
    EXPECT_DOUBLE_EQ(db.lastSessionStartTimestamp(), 1400000000.25);
}

// Only one close record is parked: a second queue replaces the first, and one dequeue empties it.
TEST_F(DADatabaseTest, CloseRecordIsDequeuedOnce) {
    DADatabase db(path);
    EXPECT_FALSE(db.dequeueCloseEvent());
    EXPECT_TRUE(db.queueCloseEvent(std::string("first\n")));
    EXPECT_TRUE(db.queueCloseEvent(std::string("second\n")));
    EXPECT_EQ(db.dequeueCloseEvent(), "second\n");
    EXPECT_FALSE(db.dequeueCloseEvent());
}

TEST_F(DADatabaseTest, BatchesAreListedHeaderFirstInOrder) {
    DADatabase db(path);
    EXPECT_TRUE(db.saveEventWithJsonString("e1\n"));
    EXPECT_TRUE(db.saveEventWithJsonString("e2\n"));
    int32_t first = 0, second = 0;
    // Writes header h1 with upload number 1. The marking that follows attaches every unmarked
    // event to it, so the unmarked count drops to 0.
    ASSERT_TRUE(db.saveMetricsWithJsonString("h1\n", 1, &first));
    ASSERT_TRUE(db.markEventsForUpload(first));
    EXPECT_EQ(db.unmarkEventCount(), 0);

    EXPECT_TRUE(db.saveEventWithJsonString("e3\n"));
    EXPECT_EQ(db.unmarkEventCount(), 1);
    // A record without a batch is not sent: it would come before every header.
    EXPECT_EQ(db.jsonStringForUploading(), "h1\ne1\ne2\n");

    ASSERT_TRUE(db.saveMetricsWithJsonString("h2\n", 2, &second));
    ASSERT_TRUE(db.markEventsForUpload(second));
    EXPECT_GT(second, first);
    // The upload text is each header followed by its own events, with batches in ascending metrics
    // id.
    EXPECT_EQ(db.jsonStringForUploading(), "h1\ne1\ne2\nh2\ne3\n");
    EXPECT_EQ(db.metricsCount(), 2);

    EXPECT_TRUE(db.saveEventWithJsonString("e4\n"));
    // Removes the headers and their events, but not e4, which never got a batch.
    EXPECT_TRUE(db.deleteUploadedData());
    EXPECT_EQ(db.metricsCount(), 0);
    EXPECT_EQ(db.eventCount(), 1);  // the record without a batch stays
    EXPECT_EQ(db.jsonStringForUploading(), "");
}

// Reset clears the events, the session start, the parked close record and both counters, so each
// counter restarts at 1. The app key and activation survive.
TEST_F(DADatabaseTest, ResetKeepsKeyAndActivationAndZeroesCounters) {
    DADatabase db(path);
    db.setAppKey("KEY");
    db.markAppAsActivated();
    int32_t n = 0;
    db.incrementSessionNumberByOneAsNewSessionNumber(&n);
    db.incrementUploadNumberByOneAsNewUploadNumber(&n);
    db.setLastSessionStartTimestamp(99);
    db.queueCloseEvent(std::string("c\n"));
    db.saveEventWithJsonString("e\n");
    ASSERT_TRUE(db.resetDatabase());
    EXPECT_EQ(db.eventCount(), 0);
    EXPECT_EQ(db.lastSessionStartTimestamp(), 0);
    EXPECT_FALSE(db.dequeueCloseEvent());
    EXPECT_EQ(db.appKey(), "KEY");
    EXPECT_TRUE(db.hasAppActivated());
    EXPECT_TRUE(db.incrementSessionNumberByOneAsNewSessionNumber(&n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(db.incrementUploadNumberByOneAsNewUploadNumber(&n));
    EXPECT_EQ(n, 1);
}

TEST_F(DADatabaseTest, RolledBackPreparationLeavesNothingAndSavepointsStillWork) {
    DADatabase db(path);
    db.saveEventWithJsonString("e1\n");
    // Everything done under this savepoint name, here an increment, a header and a marking, is
    // undone by one rollback.
    ASSERT_TRUE(db.beginTransaction("prepare_uploading"));
    int32_t uploadNumber = 0, metricsId = 0;
    ASSERT_TRUE(db.incrementUploadNumberByOneAsNewUploadNumber(&uploadNumber));
    ASSERT_TRUE(db.saveMetricsWithJsonString("h\n", uploadNumber, &metricsId));
    ASSERT_TRUE(db.markEventsForUpload(metricsId));
    // A failure from here on rolls the whole preparation back.
    EXPECT_TRUE(db.rollbackTransaction("prepare_uploading"));
    EXPECT_EQ(db.metricsCount(), 0);
    EXPECT_EQ(db.unmarkEventCount(), 1);
    EXPECT_TRUE(db.incrementUploadNumberByOneAsNewUploadNumber(&uploadNumber));
    EXPECT_EQ(uploadNumber, 1);  // the rolled-back increment is gone too

    // Savepoints still begin and release after a rollback, and the released change stays.
    ASSERT_TRUE(db.beginTransaction("open_session"));
    EXPECT_TRUE(db.setLastSessionStartTimestamp(5));
    EXPECT_TRUE(db.releaseTransaction("open_session"));
    EXPECT_EQ(db.lastSessionStartTimestamp(), 5);
    // A name that is not a plain identifier is refused, and the events table keeps its row.
    EXPECT_FALSE(db.beginTransaction("bad name; DROP TABLE events"));
    EXPECT_EQ(db.eventCount(), 1);
}

TEST_F(DADatabaseTest, SizeAndCreationTimeOfTheFile) {
    DADatabase db(path);
    // The reported size matches the file on disk, and the persisted time is an epoch value above
    // 1.0e9 seconds.
    EXPECT_EQ(db.databaseSize(), pf::FileManager::fileSize(path).value_or(0));
    EXPECT_GT(db.databaseSize(), 0u);
    EXPECT_GT(db.persistedTimestamp(), 1.0e9);
}

TEST_F(DADatabaseTest, SharedDatabaseLivesInLibraryDocumentation) {
    std::string file = DADatabase::defaultFilePath();
    // Only the end of the path is checked, since its start depends on the environment.
    EXPECT_NE(file.find("/Library/Documentation/quantaflow.sqlite"), std::string::npos) << file;
}
