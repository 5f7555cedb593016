// The match lists and the match detail against the portal's betting seed: the open page with its
// competition strip and day sections, the bet entry row opened, switched and closed on the clock,
// the finished page, load-more without duplicates; the detail's two- and three-way heads, the
// arrow, a pick blocked during its animation, and a bet announced for another match.
#include <gtest/gtest.h>

#include "BettingTestSupport.h"
#include "betting/BettingNotifications.h"
#include "betting/matches/JVGuessDetailViewController.h"
#include "betting/matches/JVGuessListViewController.h"
#include "model/BetGame.h"
#include "model/BetRecord.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/NotificationCenter.h"

using namespace bettest;

namespace {

class MatchScreensTest : public BettingScreenTest {
protected:
    pf::Ref<JVGuessListViewController> openList(const char* gameId, const char* name) {
        auto screen = pf::make<JVGuessListViewController>();
        screen->setGame(BetGame::gameWithDictionary(pf::Value(pf::Dictionary{{"gameId", gameId}, {"name", name}})));
        return show(screen);
    }
    pf::Ref<JVGuessDetailViewController> openDetail(const char* matchId) {
        auto screen = pf::make<JVGuessDetailViewController>();
        screen->setBetMatchId(matchId);
        screen->setGameTitle("幻晶奇谭");
        return show(screen);
    }
};

TEST_F(MatchScreensTest, TheOpenPageListsTheMatchesByDayUnderTheStrip) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    ASSERT_TRUE(screen->headGuessOpen());
    EXPECT_EQ(screen->headGuessOpen()->selectedTabId(), "L1");
    auto& list = *screen->tableGuessOpen();
    EXPECT_EQ(list.matchCount(), 25u);
    EXPECT_EQ(list.loadMoreState(), 0);
    EXPECT_GE(list.keyArray().size(), 2u);
    EXPECT_LT(pf::stringLongLongValue(list.keyArray()[0]), pf::stringLongLongValue(list.keyArray()[1]));
    writeScreenshot("JVGuessListViewController-open");

    // The next page starts at the last end time; the repeated boundary match is kept once.
    screen->tableLoadMoreTriggered(*list.tableView(), pf::Value());
    runUntilIdle();
    EXPECT_EQ(list.matchCount(), 30u);
    EXPECT_EQ(list.loadMoreState(), 3);
}

TEST_F(MatchScreensTest, TheBetEntryRowOpensSwitchesAndClosesOnTheClock) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    auto& list = *screen->tableGuessOpen();
    const std::string day = list.keyArray()[0];
    auto first = pf::cast<JVCell_Guess>(list.tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    ASSERT_TRUE(ui().tap(first->leftButton()));
    EXPECT_TRUE(list.hasAnimatingCell());
    // Taps wait while the row opens.
    ASSERT_TRUE(ui().tap(first->rightButton()));
    EXPECT_EQ(first->actionTag(), 1);
    fastForwardBy(0.6);
    EXPECT_FALSE(list.hasAnimatingCell());
    EXPECT_EQ(list.kindsOfDay(day)[1], "1");
    writeScreenshot("JVGuessListViewController-entry-open");

    ASSERT_TRUE(ui().tap(first->rightButton()));   // the other option, in place
    fastForwardBy(0.5);
    EXPECT_EQ(list.kindsOfDay(day)[1], "1");
    EXPECT_EQ(first->match()->activeBetItemIndex(), 2);
    ASSERT_TRUE(ui().tap(first->rightButton()));   // the same option closes it
    fastForwardBy(0.5);
    EXPECT_EQ(list.kindsOfDay(day)[1], "2");
    EXPECT_EQ(first->match()->activeBetItemIndex(), 0);
}

TEST_F(MatchScreensTest, AGuestTappingAnOptionIsAskedToSignInThroughTheRouter) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = openList("g1", "幻晶奇谭");
    auto& list = *screen->tableGuessOpen();
    auto first = pf::cast<JVCell_Guess>(list.tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    ASSERT_TRUE(ui().tap(first->leftButton()));
    ASSERT_EQ(router->opened.size(), 1u);
    EXPECT_EQ(router->opened[0].className, "JVLoginViewController");
    EXPECT_EQ(router->opened[0].parameters["forceLogin"], pf::Value(false));
    EXPECT_FALSE(list.hasAnimatingCell());
    EXPECT_EQ(first->actionTag(), 0);
}

TEST_F(MatchScreensTest, AnOpenedMatchScrollsBelowItsPinnedDayHeader) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    auto& list = *screen->tableGuessOpen();
    auto table = list.tableView();
    // The second match of the first day that has two: the seed's matches are hours apart from the
    // moment it was made, so how many fall on the first day depends on the hour.
    int32_t day = 0;
    while (day < table->numberOfSections() && table->numberOfRowsInSection(day) < 4) ++day;
    ASSERT_LT(day, table->numberOfSections());
    const pf::IndexPath second{day, 2};   // a match row and its bottom row per match
    table->scrollToRowAtIndexPath(second, pf::TableView::ScrollPosition::Bottom, false);   // on the screen, to be tapped
    auto cell = pf::cast<JVCell_Guess>(table->cellForRowAtIndexPath(second));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui().tap(cell->leftButton()));
    fastForwardBy(1.0);
    const float top = table->rectForRowAtIndexPath(second).minY() - table->contentOffset().y;
    EXPECT_FLOAT_EQ(top, list.heightForHeaderInSection(*table, day)) << "the match row starts where its day header ends";
    writeScreenshot("JVGuessListViewController-entry-scrolled");
}

TEST_F(MatchScreensTest, TheFinishedPageIsAskedWhenFirstShown) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    size_t before = requests("/guessing/getGuessingList.json");
    screen->clickGroup();
    EXPECT_TRUE(screen->dropDownOptionView()->superview());
    writeScreenshot("JVGuessListViewController-dropdown");
    screen->dropDownOptionView()->clickButtonAtIndex(1);
    runUntilIdle();
    EXPECT_FALSE(screen->dropDownOptionView()->superview());
    EXPECT_EQ(requests("/guessing/getGuessingList.json"), before + 1);
    auto& finished = *screen->tableGuessClosed();
    ASSERT_GT(finished.matchCount(), 0u);
    EXPECT_GT(pf::stringLongLongValue(finished.keyArray()[0]), pf::stringLongLongValue(finished.keyArray().back()));
    writeScreenshot("JVGuessListViewController-finished");
    screen->showTableIndex(1);
    runUntilIdle();
    EXPECT_EQ(requests("/guessing/getGuessingList.json"), before + 1);
}

TEST_F(MatchScreensTest, AGameWithTwoCompetitionsDrawsNoStrip) {
    signInYunzhong();
    auto screen = openList("g2", "星港对决");
    EXPECT_FALSE(screen->headGuessOpen() && screen->headGuessOpen()->headView()->superview());
    EXPECT_EQ(screen->tableGuessOpen()->tableView()->pf::View::frame().origin.y, 0);
    EXPECT_EQ(screen->tableGuessOpen()->matchCount(), 1u);
}

TEST_F(MatchScreensTest, TheDetailShowsTheOptionsAndMovesTheArrow) {
    signInYunzhong();
    auto two = openDetail("m101");
    ASSERT_TRUE(two->betMatch());
    ASSERT_TRUE(two->headView()->betView());
    EXPECT_FALSE(two->headView()->betView()->drawButton());
    EXPECT_TRUE(ui().findByText("视频直播"));
    writeScreenshot("JVGuessDetailViewController-two");
    two->selectBetWithIndex(0);
    EXPECT_EQ(two->headView()->arrowImageView()->frame().origin.x, 82);
    two->selectBetWithIndex(1);   // blocked while the row changes
    EXPECT_EQ(two->betItemIndex(), 0);
    fastForwardBy(0.7);
    EXPECT_TRUE(two->isExpanded());
    ASSERT_TRUE(two->betCell());
    writeScreenshot("JVGuessDetailViewController-entry");
    two->selectBetWithIndex(1);
    fastForwardBy(0.2);
    EXPECT_EQ(two->headView()->arrowImageView()->frame().origin.x, 226);
    EXPECT_TRUE(two->isExpanded());

    leaveScreens();
    auto three = openDetail("m102");
    ASSERT_TRUE(three->headView()->betView()->drawButton());
    writeScreenshot("JVGuessDetailViewController-three");
}

TEST_F(MatchScreensTest, ABetOnAnotherMatchLeavesTheDetailAlone) {
    signInYunzhong();
    auto screen = openDetail("m101");
    size_t records = screen->betMatch()->betRecords()->size();
    pf::NotificationCenter::defaultCenter().post(kNotificationDoneBetSuccess, {},
                                                 pf::Dictionary{{kKeyOfBetMatchId, "m999"}, {kKeyOfChoosedBetIndex, 1},
                                                                {kKeyOfBetPoint, 10}, {kKeyOfIsFirstBetToday, true}});
    EXPECT_EQ(screen->betMatch()->betRecords()->size(), records);
    pf::NotificationCenter::defaultCenter().post(kNotificationDoneBetSuccess, {},
                                                 pf::Dictionary{{kKeyOfBetMatchId, "m101"}, {kKeyOfChoosedBetIndex, 2},
                                                                {kKeyOfBetPoint, 30}});
    ASSERT_EQ(screen->betMatch()->betRecords()->size(), records + 1);
    EXPECT_EQ((*screen->betMatch()->betRecords())[0]->betPoints(), 30);
}

TEST_F(MatchScreensTest, ABetPlacedOnTopIsAddedToTheListAndTheKeyboardOffsetFollowsTheRow) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    auto& list = *screen->tableGuessOpen();
    auto match = list.matchAtIndexPath({0, 0});
    ASSERT_TRUE(match);
    const int count = match->betCount();
    const size_t records = match->betRecords() ? match->betRecords()->size() : 0;
    push(pf::make<pf::ViewController>());   // the detail screen stands on top while the bet is made
    runUntilIdle();
    pf::NotificationCenter::defaultCenter().post(
        kNotificationDoneBetSuccess, {},
        pf::Dictionary{{kKeyOfBetMatchId, match->matchId()}, {kKeyOfChoosedBetIndex, 2}, {kKeyOfBetPoint, 30},
                       {kKeyOfIsDynamicRate, false}, {kKeyOfIsFirstBetToday, false}});
    EXPECT_EQ(match->betCount(), count + 1);
    ASSERT_EQ(match->betRecords()->size(), records + 1);
    EXPECT_EQ((*match->betRecords())[0]->voteTeam(), match->teamB());
    EXPECT_EQ((*match->betRecords())[0]->betPoints(), 30);

    // The bet entry row of the third match of the first day: 145 x 2 + 250 + 30 - (568 - 64 - 35 - 216).
    list.adjustCellForKeyboard({0, 5});
    fastForwardBy(0.5);
    EXPECT_EQ(list.tableView()->contentOffset().y, 145 * 2 + 250 + 30 - (568 - 64 - 35 - 216));
}

}  // namespace
