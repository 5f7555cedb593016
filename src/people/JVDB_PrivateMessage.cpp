/*
 * Keeps private messages in one SQLite file per user under the library folder. Each message gets
 * one row: the whole message is archived in pMsg, and a few fields are copied into columns for
 * lookups. One shared store exists at a time: instance creates and opens it, replaceShared swaps
 * in a fresh one for the current user, and removeStoreOfUser closes it and deletes the user's
 * folder. A store tries to open its file only once, under dbLocker_; after a failed open or a
 * close for removal, it refuses all later work. Reads return messages in insertion order, and the
 * columns override the archive's state, creation time and, when not NULL, server id.
 */
#include "people/JVDB_PrivateMessage.h"

#include <sqlite3.h>

#include <cctype>
#include <utility>

#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/DispatchQueue.h"
#include "model/JVUser.h"
#include "people/PrivateMessageLocal.h"

namespace {

// Guards sharedStore only; each store's own database work is serialised by its dbLocker_.
std::mutex sharedLock;
// Null until instance or replaceShared runs, and again after removeStoreOfUser takes it out.
pf::Ref<JVDB_PrivateMessage> sharedStore;

// The columns every file must have; "isRead" is declared at creation only, never used.
const char* const kColumnDefinitions[] = {
    "dstUid text",   "createTime integer", "createTimeLocal integer", "msgIdLocal integer", "msgId text",
    "state integer", "pMsg blob",
};

// A decimal id read as the phone's string-to-number conversion read it (0 when not a number).
int64_t idNumber(const std::string& text) { return pf::Value(text).longLongValue(); }

// True for an optional leading '-' followed by at least one digit and nothing else. For example,
// "42" and "-7" pass, while "", "-" and "4a" fail. The length is not checked.
bool isDecimal(const std::string& text) {
    size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// "0" is what an insert stores for a message the server has not confirmed.
bool hasServerId(const std::string& id) { return !id.empty() && id != "0"; }

// Empty when no user is signed in; the store is then made for an empty id.
std::string currentUserId() {
    auto user = ApiServices::currentRunInfo().user();
    return user ? user->userId() : std::string();
}

// Owns a prepared statement and finalises it when it goes out of scope. A failed prepare leaves
// stmt null, which tests false, and finalising a null handle does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

// Runs SQL that returns no rows. On failure it logs SQLite's message, or the error code's text
// when there is no message, frees the message and returns false.
bool exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        ZVLogError("sqlite: %s", error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Turns one row of "select pMsg,state,msgId,createTime" into a message. Column 0 is unarchived,
// then columns 1 to 3 overwrite the state, server id and creation time. A blob that does not
// unarchive is logged, and the row is skipped by returning null.
pf::Ref<PrivateMessageLocal> rowMessage(sqlite3_stmt* stmt) {
    const void* blob = sqlite3_column_blob(stmt, 0);
    int size = sqlite3_column_bytes(stmt, 0);
    pf::Data bytes = blob ? pf::Data(static_cast<const char*>(blob), size_t(size)) : pf::Data();
    auto message = pf::KeyedUnarchiver::unarchiveObjectOfClass<PrivateMessageLocal>(bytes);
    if (!message) {
        ZVLogError("PML from DB is NIl-----！！");
        return nullptr;
    }
    message->setState(sqlite3_column_int(stmt, 1));
    // A NULL msgId column keeps the id held in the archive. Any other value is read back as text,
    // even one stored as an integer: 123 becomes "123".
    if (sqlite3_column_type(stmt, 2) != SQLITE_NULL) {
        const unsigned char* text = sqlite3_column_text(stmt, 2);
        message->setMsgId(text ? reinterpret_cast<const char*>(text) : "");
    }
    message->setCreateTime(sqlite3_column_int64(stmt, 3));
    return message;
}

}  // namespace

// Makes and opens the shared store on first use. This happens under sharedLock, so concurrent
// first calls get the same store. The store keeps the user id it was made with; it switches users
// only through reset or replaceShared.
pf::Ref<JVDB_PrivateMessage> JVDB_PrivateMessage::instance() {
    std::lock_guard lock(sharedLock);
    if (!sharedStore) {
        sharedStore = pf::make<JVDB_PrivateMessage>(currentUserId());
        sharedStore->create();
    }
    return sharedStore;
}

// Does nothing for an empty id. It takes the shared store out only when that store belongs to this
// user, and closes it outside sharedLock. It then deletes the whole folder that holds the file.
void JVDB_PrivateMessage::removeStoreOfUser(const std::string& userId) {
    if (userId.empty()) return;
    pf::Ref<JVDB_PrivateMessage> store;
    {
        std::lock_guard lock(sharedLock);
        // std::exchange takes the store and clears the shared slot in one step while the lock is
        // held.
        if (sharedStore && sharedStore->userId() == userId) store = std::exchange(sharedStore, nullptr);
    }
    // An opening still on its way must not make the file again once it is removed.
    if (store) store->closeForRemoval();
    // The folder is the path up to its last '/', the same folder openLocked creates.
    const std::string path = databasePathForUser(userId);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (pf::FileManager::exists(folder)) pf::FileManager::remove(folder);
}

// Always makes a new store, even when the current user has not changed. The old store stays open
// until its last reference is released.
pf::Ref<JVDB_PrivateMessage> JVDB_PrivateMessage::replaceShared() {
    // Not opened yet: whoever uses it first, or create(), opens it.
    auto store = pf::make<JVDB_PrivateMessage>(currentUserId());
    std::lock_guard lock(sharedLock);
    sharedStore = store;
    return store;
}

// Swaps in the new store and opens it on the calling thread.
void JVDB_PrivateMessage::reset() { replaceShared()->create(); }

// The swap happens at once under sharedLock, and the opening runs on a high-priority global queue.
// The lambda holds the store so it outlives this call. Anyone who uses the store meanwhile opens
// it through openLocked, and the queued create then finds it open.
void JVDB_PrivateMessage::resetInBackground() {
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([store = replaceShared()] { store->create(); });
}

// Setting tried_ while holding dbLocker_ makes every later openLocked refuse. An open that already
// holds dbLocker_ finishes first, and its handle is then closed here.
void JVDB_PrivateMessage::closeForRemoval() {
    std::lock_guard lock(dbLocker_);
    tried_ = true;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

JVDB_PrivateMessage::JVDB_PrivateMessage(std::string userId) : userId_(std::move(userId)) {}

// Closes the handle when the last reference is released; a store closed for removal has no handle
// left.
JVDB_PrivateMessage::~JVDB_PrivateMessage() {
    if (db_) sqlite3_close(db_);
}

// Builds <library>/PMsg/<user folder>/data. "data" is the SQLite file, and its parent is the
// folder that removeStoreOfUser deletes.
std::string JVDB_PrivateMessage::databasePathForUser(const std::string& userId) {
    return pf::joinPath(
        pf::joinPath(pf::joinPath(ZVSandbox::libPath(), "PMsg"), ZVUserDefaults::folderNameForUser(userId)), "data");
}

// Public entry that opens the file while holding dbLocker_. It returns true when a handle was
// already open or is opened now.
bool JVDB_PrivateMessage::create() {
    std::lock_guard lock(dbLocker_);
    return openLocked();
}

// The caller must hold dbLocker_. Opening is tried at most once per store; after that first
// attempt, only an existing handle makes it return true.
bool JVDB_PrivateMessage::openLocked() {
    if (db_) return true;
    if (tried_) return false;
    tried_ = true;
    std::string path = databasePathForUser(userId_);
    std::string folder = path.substr(0, path.rfind('/'));
    // The folder must exist before SQLite can create the file inside it.
    pf::FileManager::createDirectory(folder, true);
    db_ = ZVDatabaseFile::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
    if (!db_) {
        ZVLogError("Creating pm database file failed");
        return false;
    }
    // Waits up to 5000 ms on a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    std::string createSql = pf::format(
        "create table if not exists %s (dstUid text, createTime integer, createTimeLocal integer, "
        "msgIdLocal integer, msgId text, state integer, pMsg blob, isRead integer)",
        kTableName);
    if (!exec(db_, createSql)) {
        ZVLogError("Failed to create table pmsg");
        return false;
    }
    // Adds any listed column that the table lacks; a table created just above already has them
    // all.
    tableCheck();
    return true;
}

// Compares column names, ignoring case, with the first word of each definition, and adds each
// missing column with alter table. A failed alter is logged, and the remaining ones still run.
// isRead is not in the list, so a table without it never gains it.
void JVDB_PrivateMessage::tableCheck() {
    // Starts with every definition and crosses off each one the table already has.
    std::vector<std::string> missing(std::begin(kColumnDefinitions), std::end(kColumnDefinitions));
    {
        Statement info(db_, pf::format("PRAGMA table_info(%s);", kTableName));
        while (info && sqlite3_step(info.stmt) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(info.stmt, 1);
            std::string column = pf::text::toLower(name ? reinterpret_cast<const char*>(name) : "");
            for (auto it = missing.begin(); it != missing.end(); ++it) {
                // For example, "dstUid text" matches the column "dstuid" once both sides are
                // lowercased.
                if (pf::text::toLower(it->substr(0, it->find(' '))) == column) {
                    missing.erase(it);
                    break;
                }
            }
        }
    }
    // Table name and definitions are our own constants, never outside text.
    for (const std::string& definition : missing) {
        char* error = nullptr;
        std::string sql = pf::format("alter table %s add %s;", kTableName, definition.c_str());
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ZVLogError("EntryPersistenter: tableCheck error:%s", error ? error : "");
            sqlite3_free(error);
        }
    }
}

// Shared reader behind getMessages and messageWithLocalId. It binds either text or a 64-bit number
// to the single where parameter, as byNumber selects. whereColumn is formatted straight into the
// SQL, so only the fixed column names used in this file belong there. It returns an empty list
// when the file cannot be opened or the query cannot be prepared. Rows that fail to unarchive are
// left out.
std::vector<pf::Ref<PrivateMessageLocal>> JVDB_PrivateMessage::readRows(const char* whereColumn,
                                                                        const std::string& text, int64_t number,
                                                                        bool byNumber) {
    std::vector<pf::Ref<PrivateMessageLocal>> out;
    std::lock_guard lock(dbLocker_);
    if (!openLocked()) return out;
    // rowid keeps the order of insertion explicit.
    Statement select(db_, pf::format("select pMsg,state,msgId,createTime from %s where %s = ? order by rowid",
                                     kTableName, whereColumn));
    if (!select) return out;
    if (byNumber) {
        sqlite3_bind_int64(select.stmt, 1, number);
    } else {
        sqlite3_bind_text(select.stmt, 1, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        if (auto message = rowMessage(select.stmt)) out.push_back(std::move(message));
    }
    return out;
}

// Returns every message stored for one peer, earliest insertion first. The list is empty when
// there are none or when the store cannot be used.
std::vector<pf::Ref<PrivateMessageLocal>> JVDB_PrivateMessage::getMessages(const std::string& dstUid) {
    return readRows("dstUid", dstUid, 0, false);
}

// The local id is matched as a number: "17" finds msgIdLocal 17, and an id that is not a number
// looks for 0. When several rows match, the one inserted last is returned.
pf::Ref<PrivateMessageLocal> JVDB_PrivateMessage::messageWithLocalId(const std::string& localId) {
    auto rows = readRows("msgIdLocal", "", idNumber(localId), true);
    return rows.empty() ? nullptr : rows.back();
}

// Stores a batch in one transaction and skips messages already stored for their peer. It returns
// false for an empty batch, a store that cannot open, a null or unarchivable message (the whole
// batch is rolled back) or a failed commit. A failed prepare or step for one message is only
// logged, and the batch still commits. If the duplicate query cannot be prepared, every message is
// inserted.
bool JVDB_PrivateMessage::insertMessage(const std::vector<pf::Ref<PrivateMessageLocal>>& messages) {
    if (messages.empty()) return false;
    std::lock_guard lock(dbLocker_);
    if (!openLocked() || !exec(db_, "begin transaction")) return false;
    const std::string sql = pf::format(
        "INSERT OR IGNORE INTO %s (dstUid, createTime, createTimeLocal, msgIdLocal, msgId, state, pMsg) "
        "VALUES (?,?,?,?,?,?,?)",
        kTableName);
    // A message already stored for its peer adds no row: by its server id when it has one (the
    // server's row or the confirmed local copy), else by its local id.
    Statement known(db_,
                    pf::format("select 1 from %s where dstUid = ? and (msgId = ? or (? = '' and msgIdLocal = ? and "
                               "msgIdLocal != 0)) limit 1",
                               kTableName));
    for (const auto& message : messages) {
        if (message && known) {
            const std::string& dst = message->dstUserId();
            // "0" and the empty string both count as no server id, so an unconfirmed message is
            // matched by its local id instead.
            const std::string serverId = hasServerId(message->msgId()) ? message->msgId() : std::string();
            sqlite3_reset(known.stmt);
            sqlite3_bind_text(known.stmt, 1, dst.data(), int(dst.size()), SQLITE_TRANSIENT);
            // With no server id, parameter 2 is NULL, so msgId = NULL never matches, and parameter
            // 3 is '', which turns on the local-id branch. For example, msgId "0" with msgIdLocal
            // "12" matches a row with msgIdLocal 12, while msgId "900" matches only msgId 900.
            if (serverId.empty()) sqlite3_bind_null(known.stmt, 2);
            else sqlite3_bind_text(known.stmt, 2, serverId.data(), int(serverId.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(known.stmt, 3, serverId.data(), int(serverId.size()), SQLITE_TRANSIENT);
            // The query's msgIdLocal != 0 stops a missing or non-numeric local id, read as 0, from
            // matching every row with no local id.
            sqlite3_bind_int64(known.stmt, 4, idNumber(message->msgIdLocal()));
            // A match skips this message without failing the batch.
            if (sqlite3_step(known.stmt) == SQLITE_ROW) continue;
        }
        // A null message also reaches this line; it gives an empty archive and aborts the batch.
        pf::Data archive = message ? pf::KeyedArchiver::archivedData(pf::Value(message)) : pf::Data();
        if (archive.empty()) {
            // All or nothing for the call: a half-kept batch would look like lost messages.
            exec(db_, "rollback transaction");
            return false;
        }
        // Prepared again for each message and finalised at the end of each pass.
        Statement insert(db_, sql);
        if (!insert) {
            ZVLogError("insert fail");
            // A failed prepare drops only this message; the others are still inserted and
            // committed.
            continue;
        }
        const std::string& dst = message->dstUserId();
        sqlite3_bind_text(insert.stmt, 1, dst.data(), int(dst.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.stmt, 2, message->createTime());
        sqlite3_bind_int64(insert.stmt, 3, message->createTimeLocal());
        sqlite3_bind_int64(insert.stmt, 4, idNumber(message->msgIdLocal()));
        const std::string& msgId = message->msgId();
        // A server id that is not a number is kept as its text rather than turned into 0.
        if (msgId.empty() || isDecimal(msgId)) {
            // Decimal ids and the empty id are stored as integers, so the empty id becomes 0, the
            // value hasServerId treats as unconfirmed. For example, "4521" is stored as 4521 and
            // "a9f" as text.
            sqlite3_bind_int64(insert.stmt, 5, idNumber(msgId));
        } else {
            sqlite3_bind_text(insert.stmt, 5, msgId.data(), int(msgId.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int(insert.stmt, 6, message->state());
        sqlite3_bind_blob(insert.stmt, 7, archive.bytes(), int(archive.size()), SQLITE_TRANSIENT);
        // A failed step is logged and does not stop the batch.
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) ZVLogError("insert fail");
    }
    // A failed commit is rolled back so that no transaction stays open on the handle.
    if (!exec(db_, "commit transaction")) {
        exec(db_, "rollback transaction");
        return false;
    }
    return true;
}

// Rewrites the row with this local id from the message: creation time, state, server id and the
// full archive. dstUid, createTimeLocal and msgIdLocal stay as they were. The archive is built
// before dbLocker_ is taken. An empty server id is stored as NULL, and rowMessage then keeps the
// id from the archive. The method returns true even when no row matches, because SQLite reports
// DONE for an update that changes nothing.
bool JVDB_PrivateMessage::updateMessage(const std::string& localId, const pf::Ref<PrivateMessageLocal>& msg) {
    if (!msg) return false;
    const PrivateMessageLocal& message = *msg;
    pf::Data archive = pf::KeyedArchiver::archivedData(pf::Value(msg));
    if (archive.empty()) return false;
    std::lock_guard lock(dbLocker_);
    if (!openLocked()) return false;
    Statement update(
        db_,
        pf::format("update %s set createTime = ?, state = ?, msgId = ?, pMsg = ? where msgIdLocal = ?", kTableName));
    if (!update) {
        ZVLogError("update msg fail");
        return false;
    }
    sqlite3_bind_int64(update.stmt, 1, message.createTime());
    sqlite3_bind_int(update.stmt, 2, message.state());
    const std::string& msgId = message.msgId();
    if (msgId.empty()) {
        sqlite3_bind_null(update.stmt, 3);
    } else {
        sqlite3_bind_text(update.stmt, 3, msgId.data(), int(msgId.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_blob(update.stmt, 4, archive.bytes(), int(archive.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update.stmt, 5, idNumber(localId));
    if (sqlite3_step(update.stmt) != SQLITE_DONE) {
        ZVLogError("update msg fail");
        return false;
    }
    return true;
}

// Changes only the state column. The archived message keeps its old state, but rowMessage reads
// this column over it. The method returns true even when no row has this local id.
bool JVDB_PrivateMessage::updateState(const std::string& localId, int32_t state) {
    std::lock_guard lock(dbLocker_);
    if (!openLocked()) return false;
    Statement update(db_, pf::format("update %s set state = ? where msgIdLocal = ?", kTableName));
    if (!update) return false;
    sqlite3_bind_int(update.stmt, 1, state);
    sqlite3_bind_int64(update.stmt, 2, idNumber(localId));
    if (sqlite3_step(update.stmt) != SQLITE_DONE) {
        ZVLogError("update msg fail");
        return false;
    }
    return true;
}

// A missing id counts as success with nothing done. A present id is matched as a number, as in
// messageWithLocalId, and deleting zero rows still returns true.
bool JVDB_PrivateMessage::deleteMsgWithLocalId(const std::optional<std::string>& localId) {
    if (!localId) return true;
    std::lock_guard lock(dbLocker_);
    if (!openLocked()) return false;
    Statement remove(db_, pf::format("delete from %s where msgIdLocal = ?", kTableName));
    if (!remove) return false;
    sqlite3_bind_int64(remove.stmt, 1, idNumber(*localId));
    if (sqlite3_step(remove.stmt) != SQLITE_DONE) {
        ZVLogError("delete failed");
        return false;
    }
    return true;
}

bool JVDB_PrivateMessage::insertConversation(const std::vector<pf::Ref<Conversation>>&) { return false; }
bool JVDB_PrivateMessage::deleteConversations(const std::vector<pf::Ref<Conversation>>&) { return false; }
