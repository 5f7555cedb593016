/*
 * Tests the per-user SQLite file of private messages: its path and columns, the upgrade of an
 * older table, reading per peer in insertion order, repeated rows, all-or-nothing batches, update
 * and delete, one store per account, opening in the background, and ids holding path or SQL
 * characters. The fixture removes the whole PMsg folder and signs in u1, so
 * JVDB_PrivateMessage::instance() is u1's fresh store. query and exec run SQL straight on the
 * file, to see what the store wrote or to plant rows it would not write.
 */
#include <gtest/gtest.h>

#include "PeopleTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiServices.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/graphics/Image.h"
#include "support/api/SessionAsFound.h"
#include "support/runtime/Idle.h"

using namespace peopletest;

namespace {

// Keeps the messages' order, so one assertion checks both order and content.
std::vector<std::string> texts(const std::vector<pf::Ref<PrivateMessageLocal>>& messages) {
    std::vector<std::string> out;
    for (auto& m : messages) out.push_back(m->text());
    return out;
}

class PrivateMessageStoreTest : public ::testing::Test {
protected:
    const pftest::SessionAsFound session_;  // the users the tests sign in

    void SetUp() override {
        // Every test starts without stored messages, also when the whole program runs in one process.
        const std::string all = ZVSandbox::libPath() + "/PMsg";
        if (pf::FileManager::exists(all)) pf::FileManager::remove(all);
        signIn("u1");
    }
    // Asked anew each time, so after signIn it is the current account's store.
    pf::Ref<JVDB_PrivateMessage> store() { return JVDB_PrivateMessage::instance(); }
    std::string path() { return JVDB_PrivateMessage::databasePathForUser("u1"); }
};

}  // namespace

TEST_F(PrivateMessageStoreTest, NewFileHasTheTableUnderTheUsersFolder) {
    // The folder is the user id and the file is "data", the five characters later cut off when the
    // folder is taken out of a path.
    EXPECT_EQ(path(), ZVSandbox::libPath() + "/PMsg/u1/data");
    ASSERT_TRUE(store());
    EXPECT_EQ(query(path(), "select name from pragma_table_info('pmsg')"),
              (std::vector<std::string>{"dstUid", "createTime", "createTimeLocal", "msgIdLocal", "msgId", "state",
                                        "pMsg", "isRead"}));
}

// An old table with only DSTUID and pMsg gains exactly the five missing columns. DSTUID keeps its
// case and gets no dstUid twin, since SQLite column names ignore case, and isRead is not added.
// The old row survives but its one-byte pMsg cannot be decoded.
TEST_F(PrivateMessageStoreTest, OlderFileGetsExactlyTheMissingColumns) {
    const std::string old = JVDB_PrivateMessage::databasePathForUser("old");
    ASSERT_TRUE(pf::FileManager::createDirectory(old.substr(0, old.rfind('/'))));
    ASSERT_TRUE(exec(old, "create table pmsg (DSTUID text, pMsg blob); insert into pmsg values ('p', x'00');"));
    auto upgraded = pf::make<JVDB_PrivateMessage>("old");
    ASSERT_TRUE(upgraded->create());
    EXPECT_EQ(
        query(old, "select name from pragma_table_info('pmsg')"),
        (std::vector<std::string>{"DSTUID", "pMsg", "createTime", "createTimeLocal", "msgIdLocal", "msgId", "state"}));
    EXPECT_EQ(query(old, "select count(*) from pmsg"), std::vector<std::string>{"1"});
    // The undecodable old row is skipped, not fatal.
    EXPECT_TRUE(upgraded->getMessages("p").empty());
}

TEST_F(PrivateMessageStoreTest, RowsComeBackInInsertionOrderPerPeerWithTheirContent) {
    auto a1 = localText("peerA", "17000000000001", "first");
    auto b1 = localText("peerB", "17000000000002", "other peer");
    auto a2 = localText("peerA", "17000000000003", "second");
    a2->setType(2);
    a2->setThumbImage(pf::Image::filled({4, 4}, 2, 10, 20, 30));
    a2->setAudioData(pf::Data::fromString("amr"));
    ASSERT_TRUE(store()->insertMessage({a1, b1}));
    ASSERT_TRUE(store()->insertMessage({a2}));
    // An empty batch is refused rather than counted as written.
    EXPECT_FALSE(store()->insertMessage({}));

    auto read = store()->getMessages("peerA");
    ASSERT_EQ(texts(read), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(read[1]->dstUserId(), "peerA");
    EXPECT_EQ(read[1]->msgIdLocal(), "17000000000003");
    // Local id 17000000000003 in tenths of milliseconds, cut to 1700000000000 milliseconds.
    EXPECT_EQ(read[1]->createTimeLocal(), 1700000000000);
    EXPECT_EQ(read[1]->state(), PrivateMessageLocal::kStateWaiting);
    EXPECT_TRUE(read[1]->isLocal());
    ASSERT_TRUE(read[1]->thumbImage());
    EXPECT_EQ(read[1]->thumbImage()->pixelAt(1, 1), (pf::Image::Pixel{10, 20, 30, 255}));
    EXPECT_EQ(read[1]->audioData().toString(), "amr");
    // Not yet confirmed: the insert stored 0 as the server id.
    EXPECT_EQ(read[0]->msgId(), "0");
    EXPECT_EQ(texts(store()->getMessages("peerB")), std::vector<std::string>{"other peer"});
    EXPECT_TRUE(store()->getMessages("nobody").empty());
}

// server builds a message as received from the server: a server id, no local id. The confirmed
// local row already holds id 77, so its server copy adds nothing. Messages without a server id are
// told apart by local id, so the repeated 02 adds nothing.
TEST_F(PrivateMessageStoreTest, AStoredMessageAddsNoSecondRow) {
    auto server = [](const std::string& id, int64_t time) {
        auto m = pf::make<PrivateMessageLocal>();
        m->setMsgId(id);
        m->setText("hello");
        m->setCreateTime(time);
        m->setDstUserId("peer");
        return m;
    };
    // A local copy confirmed by the server carries the server's id from then on.
    auto confirmed = localText("peer", "17000000000001", "mine");
    ASSERT_TRUE(store()->insertMessage({confirmed}));
    confirmed->setMsgId("77");
    confirmed->setCreateTime(1700000000100);
    confirmed->setState(PrivateMessageLocal::kStateSent);
    ASSERT_TRUE(store()->updateMessage("17000000000001", confirmed));

    const struct {
        const char* name;
        std::vector<pf::Ref<PrivateMessageLocal>> batches;
        size_t rows;
    } cases[] = {
        {"one server id twice", {server("88", 1700000000123), server("88", 1700000000123)}, 1},
        {"a confirmed local copy and its server copy", {server("77", 1700000000100)}, 0},
        {"two ids", {server("88", 1700000000123), server("89", 1700000000124)}, 2},
        {"rows without id, apart by local id",
         {localText("peer", "17000000000002", "a"), localText("peer", "17000000000003", "b"),
          localText("peer", "17000000000002", "a")},
         2},
    };
    for (const auto& c : cases) {
        const size_t before = store()->getMessages("peer").size();
        for (const auto& m : c.batches) ASSERT_TRUE(store()->insertMessage({m})) << c.name;
        EXPECT_EQ(store()->getMessages("peer").size(), before + c.rows) << c.name;
        // The cleanup after each case removes the rows without a server id, then, through the
        // delete on msgIdLocal 0, the server-made rows, leaving only the confirmed row for the
        // next case.
        store()->deleteMsgWithLocalId(std::string("17000000000002"));
        store()->deleteMsgWithLocalId(std::string("17000000000003"));
        exec(JVDB_PrivateMessage::databasePathForUser("u1"), "delete from pmsg where msgIdLocal = 0");
    }
    // The same id for another peer is another conversation's message.
    auto other = server("88", 1700000000123);
    other->setDstUserId("other");
    // Both land, and only one row belongs to "other".
    ASSERT_TRUE(store()->insertMessage({server("88", 1700000000123), other}));
    EXPECT_EQ(store()->getMessages("other").size(), 1u);
}

// The checks made when inserting do not hide repeats already in a file: copying the row with plain
// SQL gives two rows, and both are read.
TEST_F(PrivateMessageStoreTest, OldFilesWithDuplicatesStillRead) {
    auto m = localText("peer", "17000000000001", "x");
    m->setMsgId("88");
    ASSERT_TRUE(store()->insertMessage({m}));
    const std::string path = JVDB_PrivateMessage::databasePathForUser("u1");
    ASSERT_TRUE(exec(path, "insert into pmsg select * from pmsg"));
    EXPECT_EQ(store()->getMessages("peer").size(), 2u);
}

// A server id that is not a number is kept as written.
TEST_F(PrivateMessageStoreTest, AServerIdThatIsNotANumberIsKept) {
    auto m = localText("peer", "17000000000001", "x");
    m->setMsgId("abc-12");
    ASSERT_TRUE(store()->insertMessage({m}));
    EXPECT_EQ(store()->getMessages("peer")[0]->msgId(), "abc-12");
}

// A batch is kept whole or not at all: a message that cannot be archived leaves no row of its
// batch behind, wherever it stands, and the store takes the next batch as usual.
TEST_F(PrivateMessageStoreTest, ABatchWithAMessageThatCannotBeArchivedLeavesNoRow) {
    const struct {
        const char* where;
        size_t position;  // of the message that cannot be archived, among three
    } cases[] = {{"first", 0}, {"between two", 1}, {"last", 2}};
    // Keeps growing across cases so no two messages share a local id, and a leftover row could not
    // be hidden by repeat checks.
    int64_t localId = 17000000000001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<pf::Ref<PrivateMessageLocal>> batch;
        for (size_t i = 0; i < 3; ++i)
            batch.push_back(i == c.position
                                ? nullptr
                                : localText("peer", std::to_string(localId++), std::string("写了一半的信 ") + c.where));
        EXPECT_FALSE(store()->insertMessage(batch));
        EXPECT_TRUE(store()->getMessages("peer").empty());
        // Counts rows in the file too, so even a row that could not be read back would show.
        EXPECT_EQ(query(path(), "select count(*) from pmsg"), std::vector<std::string>{"0"});
    }
    ASSERT_TRUE(store()->insertMessage({localText("peer", std::to_string(localId), "下一封")}));
    EXPECT_EQ(texts(store()->getMessages("peer")), std::vector<std::string>{"下一封"});
}

// updateMessage rewrites only the rows with that local id. An empty server id stores NULL in the
// msgId column while the archived message reads back "". updateState changes the state alone and
// keeps the text.
TEST_F(PrivateMessageStoreTest, UpdateRewritesTheRowsOfTheLocalId) {
    auto m = localText("peer", "17000000000001", "draft");
    auto other = localText("peer", "17000000000002", "untouched");
    ASSERT_TRUE(store()->insertMessage({m, other}));

    m->setText("sent");
    m->setState(PrivateMessageLocal::kStateSent);
    m->setMsgId("901");
    m->setCreateTime(1700000000999);
    ASSERT_TRUE(store()->updateMessage("17000000000001", m));
    auto read = store()->getMessages("peer");
    ASSERT_EQ(texts(read), (std::vector<std::string>{"sent", "untouched"}));
    EXPECT_EQ(read[0]->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(read[0]->msgId(), "901");
    EXPECT_EQ(read[0]->createTime(), 1700000000999);
    EXPECT_EQ(read[1]->state(), PrivateMessageLocal::kStateWaiting);

    // No server id stores NULL; the archived (empty) id is what reads back.
    m->setMsgId("");
    ASSERT_TRUE(store()->updateMessage("17000000000001", m));
    EXPECT_EQ(query(path(), "select msgId from pmsg where msgIdLocal = 17000000000001"),
              std::vector<std::string>{"NULL"});
    EXPECT_EQ(store()->getMessages("peer")[0]->msgId(), "");

    // A state-only change keeps the content.
    ASSERT_TRUE(store()->updateState("17000000000002", PrivateMessageLocal::kStateSendFailed));
    auto failed = store()->messageWithLocalId("17000000000002");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->state(), PrivateMessageLocal::kStateSendFailed);
    EXPECT_EQ(failed->text(), "untouched");
}

TEST_F(PrivateMessageStoreTest, DeleteRemovesOnlyThatLocalId) {
    ASSERT_TRUE(
        store()->insertMessage({localText("peer", "17000000000001", "a"), localText("peer", "17000000000002", "b")}));
    // No local id deletes nothing and still reports success; empty conversation lists are refused.
    EXPECT_TRUE(store()->deleteMsgWithLocalId(std::nullopt));
    EXPECT_EQ(store()->getMessages("peer").size(), 2u);
    EXPECT_TRUE(store()->deleteMsgWithLocalId("17000000000001"));
    EXPECT_EQ(texts(store()->getMessages("peer")), std::vector<std::string>{"b"});
    EXPECT_FALSE(store()->insertConversation({}));
    EXPECT_FALSE(store()->deleteConversations({}));
}

// signIn switches instance() to the other account's store and file; switching back shows u1's rows
// again, and u2's file stays on disk.
TEST_F(PrivateMessageStoreTest, EachUserHasItsOwnFileAndResetFollowsTheAccount) {
    ASSERT_TRUE(store()->insertMessage({localText("peer", "17000000000001", "of u1")}));
    auto u1Store = store();
    signIn("u2");
    EXPECT_NE(store(), u1Store);
    EXPECT_TRUE(store()->getMessages("peer").empty());
    ASSERT_TRUE(store()->insertMessage({localText("peer", "17000000000002", "of u2")}));
    signIn("u1");
    EXPECT_EQ(texts(store()->getMessages("peer")), std::vector<std::string>{"of u1"});
    EXPECT_TRUE(pf::FileManager::isFile(JVDB_PrivateMessage::databasePathForUser("u2")));
}

// The account change opens the file on a worker: the first use waits for the opening or makes
// it, and a store removed meanwhile is not made again.
TEST_F(PrivateMessageStoreTest, AStoreOpenedInTheBackgroundServesItsFirstUseAndItsRemoval) {
    // Here the user is set directly and the store reset on a worker: the first getMessages waits
    // for or makes u1's store. For u3 the store is removed right after the reset, and once all
    // work is idle no u3 folder has been made again.
    ASSERT_TRUE(store()->insertMessage({localText("peer", "17000000000001", "of u1")}));
    signIn("u2");
    auto user = pf::make<JVUser>();
    user->setUserId("u1");
    ApiServices::currentRunInfo().setUser(user);
    JVDB_PrivateMessage::resetInBackground();
    EXPECT_EQ(texts(store()->getMessages("peer")), std::vector<std::string>{"of u1"});

    user = pf::make<JVUser>();
    user->setUserId("u3");
    ApiServices::currentRunInfo().setUser(user);
    JVDB_PrivateMessage::resetInBackground();
    JVDB_PrivateMessage::removeStoreOfUser("u3");
    ASSERT_TRUE(pftest::runUntilIdle());
    EXPECT_FALSE(pf::FileManager::exists(ZVSandbox::libPath() + "/PMsg/u3"));
}

// Every id maps inside PMsg, and the folder part, the path without the root and "/data", must be a
// safe path component. a/b and a_b still get different paths, nothing appears at libPath/evil, and
// each id's store can be created.
TEST_F(PrivateMessageStoreTest, HostileIdsStayInsideTheStore) {
    const std::string root = ZVSandbox::libPath() + "/PMsg/";
    for (const std::string& id :
         std::vector<std::string>{"..", "../../evil", "a/b", "x\\y", std::string(300, 'n'), ""}) {
        const std::string p = JVDB_PrivateMessage::databasePathForUser(id);
        ASSERT_EQ(p.rfind(root, 0), 0u) << id;
        const std::string folder = p.substr(root.size(), p.size() - root.size() - 5);
        EXPECT_TRUE(pf::isSafePathComponent(folder)) << id << " -> " << folder;
        auto s = pf::make<JVDB_PrivateMessage>(id);
        EXPECT_TRUE(s->create()) << id;
    }
    EXPECT_NE(JVDB_PrivateMessage::databasePathForUser("a/b"), JVDB_PrivateMessage::databasePathForUser("a_b"));
    EXPECT_FALSE(pf::FileManager::exists(ZVSandbox::libPath() + "/evil"));

    // A peer id is a value, never SQL.
    ASSERT_TRUE(store()->insertMessage({localText("peer", "17000000000001", "secret")}));
    // Peer ids built from quotes and comment marks match no row, so they are compared as values.
    for (const std::string peer : {"\" or \"\"=\"", "peer\" --", "' or 1=1 --"})
        EXPECT_TRUE(store()->getMessages(peer).empty()) << peer;
}
