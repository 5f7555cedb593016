// Guessing against the local portal: a bet changes the store (points, option, count, odds,
// records) and is refused with the betting codes; the lists page inclusively at their boundary
// times; the friends board comes in pages of 50 and then 25 with the caller's own rank.
#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

const std::string kYunzhong = "type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123");
const std::string kXiaomei = "type=0&username=xiaomei&password=" + PortalTestClient::md5("k5demo456");

// Google Test builds a new fixture for each test, so each test gets its own RunningPortal, and
// points or bets placed in one test never reach another.
class PortalGuessing : public ::testing::Test {
protected:
    // Every test needs the device key before it signs in or calls the API; a failed fetch ends the
    // test here.
    void SetUp() override { ASSERT_TRUE(client.fetchDeviceKey()); }
    // An ASSERT inside a void helper only leaves the helper, so a failed sign-in is recorded but
    // the test body still runs on.
    void signIn(const std::string& body) { ASSERT_EQ(client.login(body).resCode(), 0); }
    // Asks the portal each time, so the result includes every bet placed since the last call.
    int64_t points() { return client.api("/guessing/getPoints.json").data()["point"].longLongValue(); }
    // The detail is asked for by match id (such as "m103") under the betId parameter, while a bet
    // itself names an item of that match, such as "m103-1".
    pf::Value detail(const std::string& matchId) {
        return client.api("/guessing/getBetDetail.json", {{"betId", matchId}}).data()["guessDetail"];
    }
    // Declared before client on purpose: members are built in declaration order, and client is
    // built from portal.get().
    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

TEST_F(PortalGuessing, ABetIsRefusedUntilTheFirstGrantThenDeductsAndCounts) {
    signIn(kXiaomei);
    // No points have been granted yet, so this bet is refused with 2004.
    EXPECT_EQ(client.api("/guessing/betting.json", {{"betId", "m103-1"}, {"points", "10"}}).resCode(), 2004);
    ASSERT_EQ(client.api("/guessing/givePoints.json").resCode(), 0);  // 15 points + 200
    EXPECT_EQ(points(), 215);
    // Taken before the bet, so the check further down only depends on the difference, not on the
    // seeded count.
    int before = detail("m103")["betCount"].intValue();

    auto reply = client.api("/guessing/betting.json", {{"betId", "m103-1"}, {"points", "20"}});
    ASSERT_EQ(reply.resCode(), 0) << reply.body;
    EXPECT_TRUE(reply.data()["firstBet"].boolValue());
    // The grant left 215 points, and this 20-point stake brings it to 195.
    EXPECT_EQ(points(), 195);
    auto match = detail("m103");
    EXPECT_EQ(match["betCount"].intValue(), before + 1);
    // The last term is this bet's 20 points, added to what the item already held.
    EXPECT_EQ(match["guessingItemList"][0]["points"].longLongValue(), 120 + 10 * 2 + 20);
    ASSERT_EQ(match["recordVOList"].asArray()->size(), 1u);
    // Item "-1" is a vote for teamA, so the record names the same team the match detail does.
    EXPECT_EQ(match["recordVOList"][0]["voteTeam"].stringValue(), match["teamA"].stringValue());
    EXPECT_EQ(match["recordVOList"][0]["point"].longLongValue(), 20);

    auto second = client.api("/guessing/betting.json", {{"betId", "m103-2"}, {"points", "10"}});
    // Only the user's first bet of all reports firstBet as true.
    EXPECT_FALSE(second.data()["firstBet"].boolValue());

    auto mine = client.api("/guessing/myGuess.json", {{"type", "3"}, {"count", "25"}});
    ASSERT_EQ(mine.data()["betList"].asArray()->size(), 2u);
    // The newest bet comes first, so the earlier 20-point bet sits at index 1.
    EXPECT_EQ(mine.data()["betList"][1]["betPoints"].longLongValue(), 20);
}

// 2000 is for a match that is not open (already settled or not yet started), 2002 for an unknown
// item, and 2001 for a stake above the balance.
TEST_F(PortalGuessing, BetsAreRefusedWithTheBettingCodes) {
    signIn(kYunzhong);
    ASSERT_EQ(client.api("/guessing/givePoints.json").resCode(), 0);
    const struct {
        const char* item;
        const char* points;
        int code;
    } cases[] = {
        {"m301-1", "10", 2000},  // settled
        {"m130-1", "10", 2000},  // not started yet
        {"nothing", "10", 2002},
        {"m101-1", "999999", 2001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.api("/guessing/betting.json", {{"betId", c.item}, {"points", c.points}}).resCode(), c.code)
            << c.item;
}

TEST_F(PortalGuessing, DynamicOddsFollowTheStakes) {
    signIn(kYunzhong);
    ASSERT_EQ(client.api("/guessing/givePoints.json").resCode(), 0);
    // Odds are compared as formatted strings, so any visible change in the rate counts.
    std::string rate = detail("m103")["guessingItemList"][0]["rate"].stringValue();
    auto reply = client.api("/guessing/betting.json", {{"betId", "m103-1"}, {"points", "500"}});
    ASSERT_EQ(reply.resCode(), 0);
    EXPECT_NE(reply.data()["guessingItemList"][0]["rate"].stringValue(), rate);
    EXPECT_EQ(reply.data()["guessingItemList"][0]["rate"].stringValue(),
              detail("m103")["guessingItemList"][0]["rate"].stringValue());
}

TEST_F(PortalGuessing, ListsPageInclusivelyAtTheirBoundary) {
    signIn(kYunzhong);
    // The league list comes only with needLeague, and the follow-up page below must not carry it.
    auto first = client.api("/guessing/getGuessingList.json",
                            {{"gameId", "g1"}, {"type", "1"}, {"needLeague", "true"}, {"count", "25"}});
    ASSERT_EQ(first.data()["leagueList"].asArray()->size(), 3u);
    const pf::Array& page = *first.data()["guessingList"].asArray();
    ASSERT_EQ(page.size(), 25u);
    // The endTime of the last row is the cursor for the next page.
    int64_t last = page[24]["endTime"].longLongValue();
    auto next = client.api(
        "/guessing/getGuessingList.json",
        {{"gameId", "g1"}, {"type", "1"}, {"leagueId", "L1"}, {"count", "25"}, {"sinceTime", std::to_string(last)}});
    const pf::Array& more = *next.data()["guessingList"].asArray();
    ASSERT_EQ(more.size(), 6u);
    EXPECT_EQ(more[0]["guessingId"].stringValue(), page[24]["guessingId"].stringValue());
    EXPECT_FALSE(next.data().asDictionary()->has("leagueList"));

    auto bets = client.api("/guessing/myGuess.json", {{"type", "1"}, {"count", "3"}});
    const pf::Array& b = *bets.data()["betList"].asArray();
    ASSERT_EQ(b.size(), 3u);
    auto older = client.api("/guessing/myGuess.json",
                            {{"type", "1"}, {"count", "3"}, {"maxTime", std::to_string(b[2]["date"].longLongValue())}});
    EXPECT_EQ(older.data()["betList"][0]["betId"].stringValue(), b[2]["betId"].stringValue());
    auto won = client.api("/guessing/myGuess.json", {{"type", "2"}});
    // With type 2 only bets of status 3 may appear; an empty list passes.
    for (const auto& bet : *won.data()["betList"].asArray()) EXPECT_EQ(bet["status"].intValue(), 3);
}

TEST_F(PortalGuessing, BoardsAndTheFriendsPages) {
    signIn(kYunzhong);
    // needIndex adds the index list, which has four entries here.
    auto total = client.api("/guessing/getTop.json", {{"type", "1"}, {"style", "1"}, {"needIndex", "1"}});
    ASSERT_EQ(total.data()["indexList"].asArray()->size(), 4u);
    EXPECT_EQ(total.data()["dataList"][0]["nickname"].stringValue(), "云中漫步");
    auto lost = client.api("/guessing/getTop.json", {{"type", "3"}, {"style", "1"}});
    // With type 3 the top row's integration is below zero.
    EXPECT_LT(lost.data()["dataList"][0]["integration"].longLongValue(), 0);

    auto friends = client.api("/guessing/getTop.json", {{"type", "4"}, {"currentPage", "1"}, {"style", "1"}});
    const pf::Array& rows = *friends.data()["dataList"].asArray();
    ASSERT_EQ(rows.size(), 3u);  // 10001 with the two users it follows
    EXPECT_EQ(friends.data()["myRank"].intValue(), 1);
    // The friends board pages by 50, so three rows fit on page 1 and page 2 is empty.
    auto page2 = client.api("/guessing/getTop.json", {{"type", "4"}, {"currentPage", "2"}, {"style", "1"}});
    EXPECT_TRUE(page2.data()["dataList"].asArray()->empty());
    // Only the shape of this reply is checked, not its content.
    EXPECT_TRUE(client.api("/guessing/getUserTop.json", {{"type", "0"}}).data().isDictionary());
}

TEST_F(PortalGuessing, TheRulesAndActivityPagesAreServed) {
    // No sign-in is made; these pages are fetched as raw HTML.
    for (const char* path : {"/guessing/about.html", "/guessing/activity.html"}) {
        auto reply = client.getRaw(path);
        EXPECT_EQ(reply.status, 200) << path;
        EXPECT_NE(reply.body.find("<html"), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace pftest
