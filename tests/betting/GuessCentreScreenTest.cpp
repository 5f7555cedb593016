// The guess centre against the portal's betting seed: the rules page once per installation with
// the ranks check after it, the games with the banner, the boards with their strip and the
// friends board, the user's bets by day, a load whose two requests both fail told once, and the
// guest kept off the my-bets page.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "BettingTestSupport.h"
#include "api/ApiServices.h"
#include "betting/centre/JVGameListViewController.h"
#include "betting/centre/MyGuessItemTableViewCell.h"
#include "model/Bet.h"
#include "model/BetUser.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/RunLoop.h"

using namespace bettest;

namespace {

class GuessCentreScreenTest : public BettingScreenTest {
protected:
    pf::Ref<JVGameListViewController> open(bool rulesSeen = true) {
        // The installation's flag lives in the standard settings store, which outlives a test.
        if (rulesSeen) ApiServices::currentRunInfo().everBet();
        else pf::UserDefaults::standard().removeObjectForKey("kKeyOfEverBet");
        auto screen = pf::make<JVGameListViewController>();
        screen->setSubjectId("41");
        return show(screen);
    }
    // The next load of my bets fails twice: the bets at once with code 13, the points only when
    // the client gives up waiting (its 15 s time-out on the manual clock), so the two failures
    // arrive apart as they do on a bad network.
    void failTheBetsNowAndThePointsLater() {
        portal::Fault bets;
        bets.path = "/guessing/myGuess.json";
        bets.resCode = 13;
        portal().get().addFault(bets);
        portal::Fault points;
        points.path = "/guessing/getPoints.json";
        points.delayMs = 600000;
        portal().get().addFault(points);
    }
    static constexpr pftest::IdleOptions kHeldReply{.waitForTasks = false, .waitForTransfers = false};
};

TEST_F(GuessCentreScreenTest, FirstOpeningShowsTheRulesPageThenChecksTheRanks) {
    signInYunzhong();
    auto screen = open(/*rulesSeen*/ false);
    ASSERT_TRUE(screen->guessDescView());
    EXPECT_EQ(screen->guessDescView()->superview(), ui().windowRef());
    EXPECT_EQ(requests("/guessing/getUserTop.json"), 0u);
    EXPECT_EQ(requests("/guessing/givePoints.json"), 1u);
    writeScreenshot("JVGameListViewController-rules");

    ASSERT_TRUE(ui().tap(screen->guessDescView()->knowButton()));
    fastForwardBy(0.2);
    EXPECT_FALSE(screen->guessDescView());
    EXPECT_EQ(requests("/guessing/getUserTop.json"), 1u);

    // Later openings on this installation go straight to the ranks check.
    leaveScreens();
    portal().get().clearRequestLog();
    auto again = show(pf::make<JVGameListViewController>());
    EXPECT_FALSE(again->guessDescView());
    EXPECT_EQ(requests("/guessing/getUserTop.json"), 1u);
}

TEST_F(GuessCentreScreenTest, TheGamesPageListsTheGamesUnderTheBanner) {
    signInYunzhong();
    auto screen = open();
    auto& games = *screen->tableGameGuess();
    ASSERT_EQ(games.dataSource().size(), 3u);  // the three games of subject 41
    ASSERT_TRUE(games.banner());
    EXPECT_EQ(games.tableView()->numberOfSections(), 2);
    EXPECT_TRUE(ui().findByText("幻晶奇谭"));
    EXPECT_TRUE(ui().findByText("(2场)") || ui().findByText("(31场)"));
    EXPECT_EQ(games.loadMoreState(), 3);
    writeScreenshot("JVGameListViewController-games");

    // The first tab again sends nothing while the list has rows.
    size_t before = requests("/guessing/getGameList.json");
    screen->showTab(0);
    runUntilIdle();
    EXPECT_EQ(requests("/guessing/getGameList.json"), before);

    ASSERT_TRUE(ui().tapText("星港对决"));
    ASSERT_FALSE(router->opened.empty());
    EXPECT_EQ(router->opened.back().className, "JVGuessListViewController");
}

TEST_F(GuessCentreScreenTest, BoardsLoadOnFirstShowingAndTheFriendsBoardPages) {
    signInYunzhong();
    auto screen = open();
    ASSERT_TRUE(ui().tap(screen->tabButton(1)));
    fastForwardBy(0.5);
    ASSERT_TRUE(screen->boardHeadView());
    EXPECT_TRUE(ui().findByText("总积分榜"));
    auto& board = *screen->tableBoard();
    ASSERT_FALSE(board.rankData().empty());
    EXPECT_EQ(board.rankData()[0].as<BetUser>()->rank(), 1);
    writeScreenshot("JVGameListViewController-boards");

    // A second tap on the tab sends nothing; the friends board asks for its first page.
    size_t before = requests("/guessing/getTop.json");
    ASSERT_TRUE(ui().tap(screen->tabButton(1)));
    runUntilIdle();
    EXPECT_EQ(requests("/guessing/getTop.json"), before);
    ASSERT_TRUE(ui().tapText("好友榜"));
    runUntilIdle();
    EXPECT_EQ(screen->currentBoardType(), 4);
    EXPECT_EQ(screen->curPageBoard(), 2);
    EXPECT_TRUE(ui().findByText("你在好友中排名第1位"));
    writeScreenshot("JVGameListViewController-friends");

    // A pull on the friends board starts its pages again.
    screen->tableRefreshTriggered(*board.tableView());
    runUntilIdle();
    EXPECT_EQ(screen->curPageBoard(), 2);
    EXPECT_EQ(board.friendRankData().size(), 3u);
}

TEST_F(GuessCentreScreenTest, MyBetsShowTheUserRowAndTheBetsByDay) {
    signInYunzhong();
    auto screen = open();
    ASSERT_TRUE(ui().tap(screen->tabButton(2)));
    fastForwardBy(0.5);
    auto& mine = *screen->tableMyGuess();
    EXPECT_FALSE(mine.betsDicKeys().empty());
    EXPECT_EQ(mine.userBetPoint(), 1210);  // with the day's grant of 10
    EXPECT_TRUE(ui().findByText("云中漫步"));
    EXPECT_TRUE(ui().findByText("全部投注"));
    // Each row's side and stake read whole: neither label is narrower than its text.
    auto rows = ui().findAll<MyGuessItemTableViewCell>();
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows)
        for (const auto& label : {row->betSide(), row->betPoint()})
            EXPECT_LE(label->sizeThatFits({0, 0}).width, label->frame().size.width) << label->text();
    writeScreenshot("JVGameListViewController-mybets");

    // Won bets: a list of its own, requested once, then shown from its cache.
    size_t before = requests("/guessing/myGuess.json");
    ASSERT_TRUE(ui().tapText("中奖投注"));
    runUntilIdle();
    EXPECT_EQ(requests("/guessing/myGuess.json"), before + 1);
    EXPECT_EQ(mine.currentBetsType(), 2);
    ASSERT_TRUE(ui().tapText("全部投注"));
    runUntilIdle();
    EXPECT_EQ(requests("/guessing/myGuess.json"), before + 1);
}

TEST_F(GuessCentreScreenTest, MyBetsPageBackByTheOldestBetsTimeWithoutRepeatingOne) {
    signInYunzhong();
    // Thirty more bets, an hour apart, so the list has a second page.
    const int64_t now = int64_t(std::time(nullptr)) * 1000;
    for (int i = 0; i < 30; ++i)
        portal()->query(
            "INSERT INTO bets VALUES(?,?,?,?,?,?,?,?)",
            {pf::Value("p" + std::to_string(i)), pf::Value("10001"), pf::Value("m101"), pf::Value(int64_t(1)),
             pf::Value(int64_t(5)), pf::Value(now - int64_t(i + 1) * 3600 * 1000 - 7), pf::Value(int64_t(1)),
             pf::Value(int64_t(0))});
    auto screen = open();
    ASSERT_TRUE(ui().tap(screen->tabButton(2)));
    fastForwardBy(0.5);
    auto& mine = *screen->tableMyGuess();
    auto shown = [&] {
        std::vector<std::string> ids;
        const pf::Value days(mine.betsDic());
        for (const auto& key : mine.betsDicKeys())
            if (const pf::Array* day = days[key].asArray())
                for (const auto& b : *day) ids.push_back(b.as<Bet>()->betId());
        return ids;
    };
    ASSERT_EQ(shown().size(), 25u);
    ASSERT_TRUE(mine.showsLoadMoreRow());
    auto oldest = mine.oldestShownBet().as<Bet>();
    ASSERT_TRUE(oldest);
    portal().get().clearRequestLog();
    screen->tableLoadMoreTriggered(*mine.tableView(), {});
    runUntilIdle();
    std::vector<portal::RequestRecord> asked;
    for (const auto& r : portal().get().requestLog())
        if (r.apiPath == "/guessing/myGuess.json") asked.push_back(r);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(pf::Value(asked[0].params)["maxTime"].longLongValue(), oldest->voteTimeMilliseconds())
        << "the page before the oldest bet shown, by its time in milliseconds";
    // The server's page starts with that bet again; it is shown once.
    auto ids = shown();
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << "no bet shown twice";
    EXPECT_EQ(ids.size(), 30u + 8u);
    EXPECT_FALSE(mine.showsLoadMoreRow());
}

TEST_F(GuessCentreScreenTest, APullOnTheTotalBoardLeavesTheFriendsBoardsPagesAlone) {
    signInYunzhong();
    auto friends = [](int from, int n) {
        pf::Array list;
        for (int i = from; i < from + n; ++i)
            list.push_back(pf::Value(pf::Dictionary{{"userId", std::to_string(20000 + i)},
                                                    {"nickname", "好友" + std::to_string(i)},
                                                    {"integration", int64_t(5000 - i)}}));
        return pf::Value(pf::Dictionary{{"dataList", pf::Value(std::move(list))}, {"myRank", 1}});
    };
    auto screen = open();
    ASSERT_TRUE(ui().tap(screen->tabButton(1)));
    fastForwardBy(0.5);
    auto& board = *screen->tableBoard();
    portal::Fault firstPage;
    firstPage.path = "/guessing/getTop.json";
    firstPage.resCode = 0;
    firstPage.data = friends(0, 50);
    portal().get().addFault(firstPage);
    ASSERT_TRUE(ui().tapText("好友榜"));
    runUntilIdle();
    ASSERT_EQ(board.friendRankData().size(), 50u);
    EXPECT_EQ(screen->curPageBoard(), 2);

    // Back on the total board, a pull fetches that board again.
    ASSERT_TRUE(ui().tapText("总积分榜"));
    runUntilIdle();
    screen->tableRefreshTriggered(*board.tableView());
    runUntilIdle();
    EXPECT_EQ(screen->curPageBoard(), 2);

    // The friends board goes on from its second page.
    ASSERT_TRUE(ui().tapText("好友榜"));
    runUntilIdle();
    portal().get().clearRequestLog();
    portal::Fault secondPage = firstPage;
    secondPage.data = friends(50, 10);
    portal().get().addFault(secondPage);
    screen->tableLoadMoreTriggered(*board.tableView(), {});
    runUntilIdle();
    std::vector<portal::RequestRecord> asked;
    for (const auto& r : portal().get().requestLog())
        if (r.apiPath == "/guessing/getTop.json") asked.push_back(r);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(pf::Value(asked[0].params)["currentPage"].longLongValue(), 2);
    EXPECT_EQ(pf::Value(asked[0].params)["type"].longLongValue(), 4);
    EXPECT_EQ(board.friendRankData().size(), 60u);
    EXPECT_EQ(screen->curPageBoard(), 3);
}

TEST_F(GuessCentreScreenTest, AFirstLoadWhoseTwoRequestsFailShowsTheFirstFailureOnly) {
    signInYunzhong();
    auto screen = open();
    failTheBetsNowAndThePointsLater();
    ASSERT_TRUE(ui().tap(screen->tabButton(2)));
    auto tips = screen->loadingViewMyGuess()->tipsLabel();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return tips->text() == "服务器异常"; }, 10));
    pftest::fastForwardBy(16, kHeldReply);  // the points request times out
    EXPECT_EQ(tips->text(), "服务器异常") << "the later failure of the same load is not shown over the first";
    EXPECT_EQ(screen->loadingViewMyGuess()->superview(), screen->scollView());
    writeScreenshot("JVGameListViewController-mybets-failed");

    // The retry link's load is a new one: its failure shows again.
    portal::Fault again;
    again.path = "/guessing/myGuess.json";
    again.resCode = 12;
    portal().get().addFault(again);
    screen->tableRefreshTriggered(*screen->tableMyGuess()->tableView());
    runUntilIdle();
    EXPECT_EQ(tips->text(), "用户访问资源受限");
}

TEST_F(GuessCentreScreenTest, APullWhoseTwoRequestsFailShowsOneBox) {
    signInYunzhong();
    auto screen = open();
    ASSERT_TRUE(ui().tap(screen->tabButton(2)));
    fastForwardBy(0.5);
    ASSERT_EQ(screen->tableMyGuess()->tableView()->superview(), screen->scollView());
    failTheBetsNowAndThePointsLater();
    screen->tableRefreshTriggered(*screen->tableMyGuess()->tableView());
    ASSERT_TRUE(pf::RunLoop::main().runUntil([] { return hudText() == "获取用户投注列表"; }, 10));
    pftest::fastForwardBy(2, kHeldReply);
    ASSERT_EQ(hudText(), "");
    pftest::fastForwardBy(14.2, kHeldReply);  // the points request times out at 15 s
    EXPECT_EQ(hudText(), "") << "the box of the load's first failure is not shown a second time";
    EXPECT_EQ(screen->tableMyGuess()->tableView()->superview(), screen->scollView()) << "the bets stay";
}

// Only a signed-in member has a my-bets page: the guest, and a session with no user at all, are
// asked to log in instead, and neither the page nor any betting request of a member goes out.
TEST_F(GuessCentreScreenTest, TheGuestAndASessionWithoutAUserAreAskedToLogInForMyBets) {
    const struct {
        const char* who;
        bool guest;  // else no user at all
    } cases[] = {{"the guest", true}, {"no user", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        if (c.guest) ASSERT_TRUE(pftest::signInAsGuest());
        else ApiServices::currentRunInfo().setUser(nullptr);
        router->opened.clear();
        const size_t before = portal().get().requestLog().size();
        auto screen = open();
        ASSERT_TRUE(ui().tap(screen->tabButton(2)));
        runUntilIdle();
        EXPECT_EQ(screen->scollView()->contentOffset().x, 0);
        EXPECT_EQ(router->classes(), std::vector<std::string>{"JVLoginViewController"});
        std::vector<std::string> sent;
        const auto& log = portal().get().requestLog();
        for (size_t i = before; i < log.size(); ++i) sent.push_back(log[i].apiPath);
        for (const char* memberOnly : {"/guessing/myGuess.json", "/guessing/getPoints.json",
                                       "/guessing/givePoints.json", "/guessing/getUserTop.json"})
            EXPECT_EQ(std::count(sent.begin(), sent.end(), memberOnly), 0) << memberOnly;
        leaveScreens(false);
    }
}

}  // namespace
