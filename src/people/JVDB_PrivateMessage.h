// The private messages of one account on this device: one SQLite file per user
// ("Library/PMsg/<user>/data", table "pmsg"), a row per message with its keyed archive, so a
// conversation opens at once with what was seen or sent before and unsent messages survive the
// screen and the process. The shared instance is opened for the user current when it is made;
// reset() follows an account change. Rows come back in insertion order. A message already
// stored for its peer (same server id, or no server id and the same local id) adds no row;
// older files may still hold duplicates, which the conversation's merge drops. Every operation
// takes the store's lock for its whole length.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"

struct sqlite3;
class Conversation;
class PrivateMessageLocal;

class JVDB_PrivateMessage : public pf::Object {
public:
    static constexpr const char* kTableName = "pmsg";

    // The shared store, opened on first use for the current user.
    static pf::Ref<JVDB_PrivateMessage> instance();
    // Replaces the shared store with one opened for the current user. A task still holding the
    // previous store writes into it, the store of the user it worked for.
    static void reset();
    // The same, the file opened on a worker so that the account change does not wait for it; an
    // operation that comes first waits for the opening or makes it.
    static void resetInBackground();
    // Removes a user's whole store (the account left the device). The shared store, when it is
    // that user's, is closed and let go first.
    static void removeStoreOfUser(const std::string& userId);

    // A store of `userId`'s file (none or empty is "Anonymous"), not yet opened.
    explicit JVDB_PrivateMessage(std::string userId);
    ~JVDB_PrivateMessage() override;

    // Opens or creates the file and the table, adding the columns an older file lacks. A store
    // tries once: what failed stays failed, and a store closed for removal opens no more.
    bool create();

    // The file of a user: the id becomes a folder name only as a safe path component.
    static std::string databasePathForUser(const std::string& userId);
    const std::string& userId() const { return userId_; }

    std::vector<pf::Ref<PrivateMessageLocal>> getMessages(const std::string& dstUid);
    // One row per message not stored yet, in one transaction; false for none, or when one
    // cannot be archived (then nothing of the call is kept).
    bool insertMessage(const std::vector<pf::Ref<PrivateMessageLocal>>& messages);
    // Rewrites the rows of the local id with the message: its server time, state, server id
    // (NULL when it has none) and archive.
    bool updateMessage(const std::string& localId, const pf::Ref<PrivateMessageLocal>& message);
    // Changes only the state of the rows of the local id, keeping their content.
    bool updateState(const std::string& localId, int32_t state);
    // The last stored row of the local id, as getMessages() reads rows.
    pf::Ref<PrivateMessageLocal> messageWithLocalId(const std::string& localId);
    // True at once for none.
    bool deleteMsgWithLocalId(const std::optional<std::string>& localId);

    // The conversation list lives on the server: these keep nothing and answer false.
    bool insertConversation(const std::vector<pf::Ref<Conversation>>& conversations);
    bool deleteConversations(const std::vector<pf::Ref<Conversation>>& conversations);

private:
    // A new store of the current user in place of the shared one.
    static pf::Ref<JVDB_PrivateMessage> replaceShared();
    bool openLocked();  // create() with dbLocker_ held
    void closeForRemoval();
    void tableCheck();
    std::vector<pf::Ref<PrivateMessageLocal>> readRows(const char* whereColumn, const std::string& text, int64_t number,
                                                       bool byNumber);

    std::string userId_;
    std::mutex dbLocker_;
    sqlite3* db_ = nullptr;
    bool tried_ = false;  // guarded by dbLocker_
};
