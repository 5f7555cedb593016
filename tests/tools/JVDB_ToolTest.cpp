/*
 * Checks the tool store kept in localk6Tool/data.db under the app support directory. Records built
 * by the helpers below go in through insertToolRecord or replaceAllToolRecord, come back through
 * the getters ordered by their order column, and are replaced whole by tool id. The fixture
 * deletes the directory and resets the shared instance around each test, so every instance() call
 * opens or creates the file anew. Two tests open the file with raw SQLite beside the store: one
 * watches whether a replace commits, and one writes an older schema that the store must extend
 * when it opens.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "tools/JVDB_Tool.h"

namespace {

pf::Ref<JVTool> tool(const std::string& id, const std::string& version, int32_t state = 0, int32_t type = 2) {
    auto t = pf::make<JVTool>();
    t->setToolId(id);
    t->setName("tool " + id);
    t->setVersion(version);
    t->setType(type);
    t->setActUrl("https://example.test/" + id + ".tkset");
    t->setLocalToolStateNoUpdateDB(state);
    return t;
}

// Wraps a tool in a store record. Order sets its place in getOrderToolArray, and path and state
// default to empty and 0.
pf::Ref<JVLocalToolRecord> localRecord(const std::string& id, const std::string& version, int32_t order,
                                       const std::string& path = "", int32_t state = 0) {
    auto r = JVLocalToolRecord::initWithJVTool(tool(id, version, state));
    r->setOrder(order);
    r->setPath(path);
    return r;
}

// Reduces records to their tool ids so a whole ordering can be compared in one assertion.
std::vector<std::string> ids(const JVDB_Tool::RecordArray& records) {
    std::vector<std::string> out;
    for (auto& r : records) out.push_back(r->toolId());
    return out;
}

// Each test opens the store afresh on a new file, as on a new device, and leaves an empty one:
// other tests of the process use the tool store too.
class JVDB_ToolTest : public ::testing::Test {
protected:
    void SetUp() override { emptyStore(); }
    void TearDown() override { emptyStore(); }
    // Removing the directory before resetting means the next instance() finds no file and creates
    // an empty one.
    static void emptyStore() {
        pf::FileManager::remove(pf::joinPath(ZVSandbox::appSupportPath(), "localk6Tool"));
        JVDB_Tool::reset();
    }
};

}  // namespace

TEST_F(JVDB_ToolTest, FileLivesInLocalk6ToolAndEmptyStoreReadsEmpty) {
    auto db = JVDB_Tool::instance();
    EXPECT_EQ(db->DBFilePath(), pf::joinPath(ZVSandbox::appSupportPath(), "localk6Tool/data.db"));
    // The file exists as soon as the instance is made, before any write.
    EXPECT_TRUE(pf::FileManager::exists(db->DBFilePath()));
    EXPECT_TRUE(db->getOrderToolArray().empty());
    EXPECT_TRUE(db->getLocalToolListOfCurrentUser().empty());
    EXPECT_EQ(db->getLocalTool("1"), nullptr);
    // An empty batch is refused rather than committed as nothing.
    EXPECT_FALSE(db->insertToolRecord({}));
}

TEST_F(JVDB_ToolTest, WritesReadsReplacesAndDeletesRows) {
    auto db = JVDB_Tool::instance();
    ASSERT_TRUE(db->insertToolRecord({localRecord("7", "1.0", 2, "ABC7", 0), localRecord("8", "2.0", 0, "", 1),
                                      localRecord("x'y\"z", "3.0", 1, "", 4)}));
    // Rows come back by their order column, not in insertion order: orders 2, 0 and 1 give 8, then
    // x'y"z, then 7.
    EXPECT_EQ(ids(db->getOrderToolArray()), (std::vector<std::string>{"8", "x'y\"z", "7"}));
    EXPECT_EQ(db->getLocalToolListOfCurrentUser().size(), 3u);
    EXPECT_EQ(db->getLocalToolArrayOfUser("someone", true).size(), 3u);  // one store for every account
    // The dictionary getter also ignores the account name and holds all three rows.
    EXPECT_EQ(db->getLocalToolDictionaryOfUser("other").size(), 3u);

    auto seven = db->getLocalTool("7");
    ASSERT_TRUE(seven && seven->tool());
    EXPECT_EQ(seven->version(), "1.0");
    EXPECT_EQ(seven->path(), "ABC7");
    EXPECT_EQ(seven->order(), 2);
    EXPECT_EQ(seven->tool()->name(), "tool 7");
    EXPECT_EQ(seven->tool()->actUrl(), "https://example.test/7.tkset");
    EXPECT_TRUE(db->getLocalTool("8")->path().empty());  // written as NULL, read back unset
    // Counts the rows whose path is the given directory: one for ABC7, none for a path that no row
    // uses.
    EXPECT_EQ(db->referenceCountOfDir("ABC7"), 1);
    EXPECT_EQ(db->referenceCountOfDir("nothing"), 0);

    // Same id again: the row is replaced whole.
    ASSERT_TRUE(db->insertToolRecord({localRecord("7", "1.5", 5, "", 3)}));
    seven = db->getLocalTool("7");
    EXPECT_EQ(seven->version(), "1.5");
    EXPECT_TRUE(seven->path().empty());
    EXPECT_EQ(seven->tool()->localToolState(), 3);
    // There are still three rows, because the insert replaced tool 7 rather than adding a fourth.
    EXPECT_EQ(db->getOrderToolArray().size(), 3u);

    // The state column wins over whatever the archive holds; odd ids are bound, not spliced.
    EXPECT_TRUE(db->updateLocalToolState("x'y\"z", 21));
    EXPECT_EQ(db->getLocalTool("x'y\"z")->tool()->localToolState(), 21);
    EXPECT_TRUE(db->updateLocalToolState("no such", 4));  // no row: nothing changes, still committed
    EXPECT_EQ(db->getLocalTool("no such"), nullptr);

    auto renamed = tool("8", "9.9");
    renamed->setName("renamed");
    // Rewrites only the stored tool of row 8 from the given object, whose version and state differ
    // from the row's.
    EXPECT_TRUE(db->updateToolColumn(renamed, "8"));
    auto eight = db->getLocalTool("8");
    EXPECT_EQ(eight->tool()->name(), "renamed");
    EXPECT_EQ(eight->version(), "2.0");  // the installed version is its own column
    // The state stays at the row's 1, not the new object's 0, since the state column is kept.
    EXPECT_EQ(eight->tool()->localToolState(), 1);

    db->deleteToolsWithIdArray({"7", "x'y\"z"});
    EXPECT_EQ(ids(db->getOrderToolArray()), (std::vector<std::string>{"8"}));
    // Deleting by tool matches on the tool id, so the renamed object still removes row 8.
    db->deleteToolsWithToolArray({renamed});
    EXPECT_TRUE(db->getOrderToolArray().empty());

    db->insertToolRecord({localRecord("1", "1", 0), localRecord("2", "1", 1)});
    db->deleteAllToolRecord();
    EXPECT_TRUE(db->getLocalToolListOfCurrentUser().empty());
}

TEST_F(JVDB_ToolTest, ReplacingWithTheStoredRowsWritesNothing) {
    auto db = JVDB_Tool::instance();
    // Another connection's data version moves with every commit of the store.
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db->DBFilePath().c_str(), &watcher, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Reads the watcher's data_version, which changes only when some other connection commits to
    // the file, so an unchanged value shows that the store wrote nothing.
    auto version = [&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const int64_t v = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return v;
    };
    // Builds the same two rows afresh on each call; the state and path of tool 1 are what the
    // cases below vary.
    auto list = [](int32_t state, const std::string& path) {
        return JVDB_Tool::RecordArray{localRecord("1", "1.0", 0, path, state), localRecord("2", "1.0", 1)};
    };
    ASSERT_TRUE(db->replaceAllToolRecord(list(0, "")));
    const int64_t written = version();
    // The same rows, made afresh and in another order: nothing is written.
    auto reversed = list(0, "");
    std::swap(reversed[0], reversed[1]);
    // The same ids and columns in another order count as equal, so replaceAll still reports
    // success without committing.
    EXPECT_TRUE(db->replaceAllToolRecord(reversed));
    EXPECT_EQ(version(), written);
    // Any column that differs, a row more or a row less: the list is written.
    for (const auto& changed :
         {list(3, ""), list(0, "DIR1"), JVDB_Tool::RecordArray{localRecord("1", "1.0", 0)}, JVDB_Tool::RecordArray{}}) {
        // The cases are state 3 on tool 1, path DIR1 on tool 1, tool 2 dropped, and no rows at
        // all. Each must commit and leave exactly its own rows; unlike insertToolRecord, an empty
        // list is accepted here.
        const int64_t before = version();
        EXPECT_TRUE(db->replaceAllToolRecord(changed));
        EXPECT_NE(version(), before);
        EXPECT_EQ(db->getLocalToolListOfCurrentUser().size(), changed.size());
    }
    sqlite3_close(watcher);
}

TEST_F(JVDB_ToolTest, ABatchWithAToolThatCannotBeArchivedKeepsTheOldRows) {
    auto db = JVDB_Tool::instance();
    ASSERT_TRUE(db->insertToolRecord({localRecord("1", "1.0", 0)}));
    auto broken = pf::make<JVLocalToolRecord>();  // no tool: nothing to archive
    broken->setToolId("2");
    // The batch fails as a whole: the valid update of tool 1, listed first, is not kept, and row 2
    // is not added.
    EXPECT_FALSE(db->insertToolRecord({localRecord("1", "2.0", 0), broken}));
    EXPECT_EQ(db->getLocalTool("1")->version(), "1.0");
    EXPECT_EQ(db->getLocalTool("2"), nullptr);
}

TEST_F(JVDB_ToolTest, OlderFileGainsMissingColumnsAndKeepsItsRows) {
    std::string path = pf::joinPath(ZVSandbox::appSupportPath(), "localk6Tool");
    ASSERT_TRUE(pf::FileManager::createDirectory(path));
    pf::FileManager::remove(path + "/data.db");  // the store's own, of today's columns
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((path + "/data.db").c_str(), &raw), SQLITE_OK);
    // Writes the older schema by hand, with only an upper-case TOOLID and a version column, plus
    // one row.
    ASSERT_EQ(sqlite3_exec(raw,
                           "create table User_Tool (TOOLID text, version text, primary key (toolId));"
                           "insert into User_Tool values ('5', '0.9');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    // Resetting makes the next instance() open this hand-made file instead of reusing the earlier
    // connection.
    JVDB_Tool::reset();
    auto db = JVDB_Tool::instance();
    auto rows = db->getOrderToolArray();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->toolId(), "5");
    EXPECT_EQ(rows[0]->version(), "0.9");
    EXPECT_EQ(rows[0]->tool(), nullptr);  // the new toolEntity column starts empty
    EXPECT_TRUE(rows[0]->path().empty());

    // The path column added on open is writable at once.
    ASSERT_TRUE(db->insertToolRecord({localRecord("6", "1.0", 0, "P6", 0)}));
    EXPECT_EQ(db->getLocalTool("6")->path(), "P6");

    // The column names match whatever their case; nothing is added twice.
    sqlite3_open((path + "/data.db").c_str(), &raw);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA table_info(User_Tool);", -1, &stmt, nullptr);
    std::vector<std::string> names;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    // The two old columns keep their place and case, and the four missing ones are appended after
    // them, each once.
    EXPECT_EQ(names,
              (std::vector<std::string>{"TOOLID", "version", "path", "localToolState", "toolOrder", "toolEntity"}));
}
