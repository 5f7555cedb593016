// The hub's three guessing calls whose replies need a parser of their own reach that parser by
// name and come back as its dictionaries, not as the malformed-reply failure.
#include "api/DataEngine.h"
#include "model/Bet.h"
#include "model/BetMatch.h"
#include "model/BetUser.h"
#include "support/api/ApiServerFixture.h"

using namespace apitest;

namespace {

// Fixture that sends calls through its own data engine to the test server. answer() sends one
// call, pumps until the observer's count grows, and returns the newest result, or null if none
// arrived.
class BettingCallsTest : public ApiServerTest {
protected:
    pf::Ref<ZVTaskResult> answer(const std::function<void(DataEngine&, pf::Action)>& send) {
        int before = observer->calls;
        send(*hub, pf::Action(observer, &Observer::onResult));
        // Comparing against the count before the send makes a call that never answers fail here,
        // instead of returning an older result.
        EXPECT_TRUE(pump([&] { return observer->calls > before; }));
        return observer->results.empty() ? nullptr : observer->results.back();
    }
    pf::Ref<DataEngine> hub = pf::make<DataEngine>();
};

}  // namespace

// Each stubbed reply is shaped for its call's parser. The checks read keys that only that parser
// produces, such as BetCompetitions or MyRank, so a generic parse or a failure cannot pass.
TEST_F(BettingCallsTest, TheThreeCallsParseTheirReplies) {
    server.respond("/guessing/getGuessingList.json", json(R"({"resCode":0,"data":{
        "leagueList":[{"leagueId":"L1","leagueName":"春季赛"}],
        "guessingList":[{"guessingId":"m1","teamA":"红","teamB":"蓝","endTime":1700000000000}]}})"));
    server.respond("/guessing/myGuess.json", json(R"({"resCode":0,"data":{
        "betList":[{"betId":"b1","guessingId":"m1","date":1700000000000,"betPoints":20}]}})"));
    server.respond("/guessing/getTop.json", json(R"({"resCode":0,"data":{
        "indexList":[{"title":"总榜"}],"dataList":[{"userId":"1","integration":90}],"myRank":3}})"));

    auto matches = answer(
        [](DataEngine& h, pf::Action a) { h.requestBetMatchesWithGameId("g1", 1, "", true, -1, -1, 25, a, {}); });
    ASSERT_TRUE(matches && matches->isSuccess());
    EXPECT_EQ(matches->data()["BetCompetitions"].asArray()->size(), 1u);
    ASSERT_EQ(matches->data()["BetMatches"].asDictionary()->size(), 1u);

    auto bets = answer([](DataEngine& h, pf::Action a) { h.requestUserBetsWithUserId("10001", 1, -1, -1, 25, a, {}); });
    ASSERT_TRUE(bets && bets->isSuccess());
    EXPECT_EQ(bets->data()["Count"].intValue(), 1);

    auto top = answer([](DataEngine& h, pf::Action a) { h.requestBetTopListWithType(1, 1, true, a, {}); });
    ASSERT_TRUE(top && top->isSuccess());
    EXPECT_EQ(top->data()["MyRank"].intValue(), 3);
    auto user = top->data()["Users"][0].as<BetUser>();
    ASSERT_TRUE(user);
    // The reply gives this user no rank field, so the rank of 1 is set by the parser, for the
    // first entry of the list.
    EXPECT_EQ(user->rank(), 1);
}
