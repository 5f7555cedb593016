// The local queue of the statistics library: one SQLite file, "quantaflow.sqlite" in the
// Library folder's Documentation folder, holding the recorded JSON records until an upload has
// delivered them, the upload batches' header records, and one row of library state (counters,
// last session start, the parked close record, the app key, the activation flag).
//
// Operations answer false / nullopt / 0 on any failure and never throw. Every value is bound
// as a statement parameter; only the fixed savepoint names are put into statement text. The
// database carries no lock: after the tracker's start it is used from the tracker's queue only.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pf/foundation/Object.h"

struct sqlite3;

class DADatabase : public pf::Object {
public:
    static constexpr const char* kFileName = "quantaflow";  // "%@.sqlite"

    // The process-wide database, opened on first use.
    static pf::Ref<DADatabase> sharedDatabase();
    // Removes the database file and drops the shared instance.
    static void selfDestroy();
    static std::string defaultFilePath();

    // A database at the given path (tests, tools): opened, created or upgraded now.
    explicit DADatabase(std::string filePath);
    ~DADatabase() override;
    DADatabase(const DADatabase&) = delete;
    DADatabase& operator=(const DADatabase&) = delete;

    bool isUsable() const { return db_ != nullptr && ready_; }
    const std::string& filePath() const { return databaseFilePath_; }

    int32_t schemaVersion();
    bool beginTransaction(const std::string& name);
    bool releaseTransaction(const std::string& name);
    bool rollbackTransaction(const std::string& name);

    std::optional<std::string> appKey();
    bool setAppKey(const std::string& appKey);
    bool incrementSessionNumberByOneAsNewSessionNumber(int32_t* newNumber);
    bool incrementUploadNumberByOneAsNewUploadNumber(int32_t* newNumber);
    double lastSessionStartTimestamp();
    bool setLastSessionStartTimestamp(double timestamp);
    bool queueCloseEvent(const std::optional<std::string>& json);
    std::optional<std::string> dequeueCloseEvent();
    bool saveEventWithJsonString(const std::string& json);
    bool saveMetricsWithJsonString(const std::string& json, int32_t uploadNumber, int32_t* metricsId);
    int32_t metricsCount();
    bool markEventsForUpload(int32_t metricsId);
    int32_t eventCount();
    int32_t unmarkEventCount();
    // Every batch: its header, then its records, batches in the order they were made. Records
    // not yet given to a batch are not part of it.
    std::string jsonStringForUploading();
    bool deleteUploadedData();
    bool resetDatabase();
    double persistedTimestamp();
    uint32_t databaseSize();
    bool markAppAsActivated();
    bool hasAppActivated();

private:
    void open();
    bool exec(const char* sql);
    bool createTables();
    bool upgradeToVersion2();
    bool incrementCounter(const char* savepoint, const char* update, const char* select, int32_t* out);
    std::optional<int64_t> queryInteger(const char* sql);

    sqlite3* db_ = nullptr;
    bool ready_ = false;
    std::string databaseFilePath_;
};
