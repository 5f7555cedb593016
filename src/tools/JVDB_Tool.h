// The one local database of tools ("data.db" in "localk6Tool" of Application Support): one row
// per tool the home screen shows, with the installed package version, its unpacked folder, the
// local state, the grid position and a keyed archive of the tool as the server last described it.
// One store per installation: user ids are accepted and ignored.
//
// Thread-safe: every operation holds the store's recursive lock across all its statements, so
// the unpack job on a background queue and the main thread never interleave on the connection.
// Every value reaches SQL as a bound parameter.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pf/foundation/Object.h"
#include "model/JVLocalToolRecord.h"

struct sqlite3;

class JVDB_Tool : public pf::Object {
public:
    using RecordArray = std::vector<pf::Ref<JVLocalToolRecord>>;
    using RecordMap = std::unordered_map<std::string, pf::Ref<JVLocalToolRecord>>;

    static constexpr const char* kTableName = "User_Tool";

    // The shared store, opened on first use.
    static pf::Ref<JVDB_Tool> instance();
    // Drops the shared store and opens a new one.
    static void reset();

    JVDB_Tool();
    ~JVDB_Tool() override;

    // "<Application Support>/localk6Tool/data.db"; the folder is made and kept out of the backup.
    std::string DBFilePath() const;
    // Opens the file, creates the table when missing and adds missing columns.
    bool create();
    // Adds each column definition ("name type") the table lacks; failures are logged and skipped.
    void tableColumnCheck(const std::vector<std::string>& columns, const std::string& table);

    RecordArray getOrderToolArray();
    RecordMap getLocalToolListOfCurrentUser();
    RecordArray getLocalToolArrayOfUser(const std::string& userId, bool order);
    RecordMap getLocalToolDictionaryOfUser(const std::string& userId);
    pf::Ref<JVLocalToolRecord> getLocalTool(const std::string& toolId);
    pf::Ref<JVLocalToolRecord> getLocalTool(const std::string& toolId, const std::string& userId);

    // Inserts or replaces every record in one transaction. An empty batch answers false. A tool
    // that cannot be archived rolls the whole batch back and answers false.
    bool insertToolRecord(const RecordArray& records);
    bool insertToolRecord(const RecordArray& records, const std::string& userId);
    // Deletes every row and writes `records`, in one transaction: the list is never half-replaced.
    bool replaceAllToolRecord(const RecordArray& records);
    void deleteToolsWithIdArray(const std::vector<std::string>& ids);
    void deleteToolsWithToolArray(const std::vector<pf::Ref<JVTool>>& tools);
    void deleteAllToolRecord();
    // Replaces the archived tool of one row. An id without a row changes nothing and answers true.
    bool updateToolColumn(const pf::Ref<JVTool>& tool, const std::string& toolId);
    bool updateLocalToolState(const std::string& toolId, int32_t state);
    // Rows whose folder is `dir`.
    int32_t referenceCountOfDir(const std::string& dir);

    static bool addSkipBackupAttributeToItemAtPath(const std::string& path);

private:
    RecordArray readRows(const std::string& where, const std::string& bound, bool order);
    bool exec(const char* sql);
    // Writes the rows inside the caller's transaction; false when a tool cannot be archived.
    bool insertRows(const RecordArray& records);

    sqlite3* db_ = nullptr;
    std::recursive_mutex lock_;
};
