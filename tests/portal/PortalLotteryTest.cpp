// The lottery's calls against the local portal: draws follow the user's seeded sequence and
// counts, the day's one draw for sharing, then a wait after which a new day's draws come; the
// details form of a prize is checked, stored and marks the prize received.
#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "pf/foundation/Json.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

// Every test runs logged in as the seeded user 10001, so each lottery call works on that user's
// draws and prizes.
class PortalLottery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.fetchDeviceKey());
        ASSERT_EQ(client.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    }
    // This returns the "list" object of the homepage reply. It is called again after the draws to
    // read the new state.
    pf::Value home() { return client.api("/guessing/homepage.json").data()["list"]; }
    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

TEST_F(PortalLottery, DrawsFollowTheSequenceThenTheSharedDrawThenAWait) {
    auto start = home();
    EXPECT_EQ(start["imageList"].asArray()->size(), 4u);
    EXPECT_EQ(start["remainCount"].intValue(), 3);
    EXPECT_FALSE(start["isShare"].boolValue());
    EXPECT_EQ(start["nextTime"].intValue(), 0);
    EXPECT_TRUE(start["hasAward"].boolValue());
    // Each row is the expected result of one draw in order: whether it hit, the index, the prize
    // name, the number of details-form entries, the draws remaining, and whether it was the day's
    // shared draw.
    const struct {
        bool hit;
        int index;
        const char* prize;
        size_t entries;
        int remain;
        bool shared;
    } draws[] = {
        {true, 1, "限定卡背", 2, 2, false},
        {false, 0, "", 0, 1, false},
        {true, 0, "十元话费卡", 0, 0, false},
        {false, 0, "", 0, 0, true},  // the day's draw for sharing
    };
    int count = 0;
    for (const auto& d : draws) {
        // SCOPED_TRACE labels failures with the draw number. count also has to equal the reply's
        // count field, which is the 1-based draw number.
        SCOPED_TRACE(++count);
        auto reply = client.api("/guessing/lottery.json");
        ASSERT_EQ(reply.resCode(), 0) << reply.body;
        const pf::Value& r = reply.data()["list"];
        EXPECT_EQ(r["hit"].boolValue(), d.hit);
        EXPECT_EQ(r["index"].intValue(), d.index);
        EXPECT_EQ(r["meed"]["lotteryName"].stringValue(), d.prize);
        EXPECT_EQ(r["addressList"].asArray()->size(), d.entries);
        EXPECT_EQ(r["remainCount"].intValue(), d.remain);
        EXPECT_EQ(r["isShare"].boolValue(), d.shared);
        EXPECT_EQ(r["count"].intValue(), count);
    }
    // After the shared draw the homepage reports a wait in nextTime, and any further draw is
    // refused with 998.
    EXPECT_GT(home()["nextTime"].intValue(), 86000);
    EXPECT_EQ(client.api("/guessing/lottery.json").resCode(), 998);

    // The wait over: a new day's draws, and sharing counts again.
    portal->query("UPDATE lottery_users SET next_draw=1 WHERE user_id='10001'");
    // The UPDATE above overwrites the stored next draw time so that the wait counts as over. The
    // homepage then reports 2 draws, no share, and no wait.
    auto next = home();
    EXPECT_EQ(next["remainCount"].intValue(), 2);
    EXPECT_FALSE(next["isShare"].boolValue());
    EXPECT_EQ(next["nextTime"].intValue(), 0);
    EXPECT_EQ(client.api("/guessing/lottery.json").resCode(), 0);
}

TEST_F(PortalLottery, TheDetailsFormIsCheckedStoredAndReceivesThePrize) {
    // The first draw is the first row of the sequence: a hit whose prize has two form entries and
    // is not yet awarded.
    auto drawn = client.api("/guessing/lottery.json").data()["list"];
    const std::string id = drawn["meed"]["lotteryId"].stringValue();
    ASSERT_EQ(id, "d10001-1");
    EXPECT_FALSE(drawn["meed"]["awarded"].boolValue());
    // Received before its form was filled: the answer names the form.
    auto pending = client.api("/guessing/recieve.json", {{"lotteryId", id}}).data()["list"];
    // Asking to receive before the form is filled returns the prize again with its two form
    // entries, so the client can show the form.
    EXPECT_TRUE(pending["hit"].boolValue());
    EXPECT_EQ(pending["meed"]["lotteryName"].stringValue(), "限定卡背");
    EXPECT_EQ(pending["addressList"].asArray()->size(), 2u);
    const std::string good = R"([{"type":2,"addressName":"游戏账号","content":"a@b.cn"},)"
                             R"({"type":1,"addressName":"手机号码","content":"13800138000"}])";
    // Every bad form gives 998: another user's prize, an unknown id, a form missing an entry,
    // entries without addressName or in the wrong order, an empty content, and text that is not
    // JSON. Only the complete form gives 0.
    const struct {
        std::string id, addresses;
        int code;
    } cases[] = {
        {"r3", good, 998},  // another user's prize
        {"nothing", good, 998},
        {id, R"([{"type":2,"addressName":"游戏账号","content":"a@b.cn"}])", 998},
        {id, R"([{"type":1,"content":"13800138000"},{"type":2,"content":"a@b.cn"}])", 998},
        {id, R"([{"type":2,"content":"a@b.cn"},{"type":1,"content":""}])", 998},
        {id, "not json", 998},
        {id, good, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.api("/guessing/inputInfo.json", {{"addressId", c.id}, {"addresses", c.addresses}}).resCode(),
                  c.code)
            << c.id << " " << c.addresses;
    // The stored addresses are compared after parsing, so key order and spacing may differ from
    // what was sent.
    auto stored = portal->query("SELECT awarded, addresses FROM lottery_awards WHERE lottery_id=?", {pf::Value(id)});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(pf::Value(stored[0])["awarded"].intValue(), 1);
    EXPECT_EQ(pf::Json::parse(pf::Value(stored[0])["addresses"].stringValue()), pf::Json::parse(good));
    auto received = client.api("/guessing/recieve.json", {{"lotteryId", id}});
    ASSERT_EQ(received.resCode(), 0);
    EXPECT_TRUE(received.data()["list"]["meed"]["awarded"].boolValue());
    // Once awarded, receiving returns no form entries, and another user's prize still gives 998.
    EXPECT_TRUE(received.data()["list"]["addressList"].asArray()->empty());
    EXPECT_EQ(client.api("/guessing/recieve.json", {{"lotteryId", "r3"}}).resCode(), 998);
    auto mine = client.api("/guessing/myLottery.json").data()["list"]["meedList"];
    // The user has three prizes in all, and the prize drawn in this test is listed first.
    ASSERT_EQ(mine.asArray()->size(), 3u);
    EXPECT_EQ(mine[0]["lotteryId"].stringValue(), id);  // the newest first
}

}  // namespace
}  // namespace pftest
