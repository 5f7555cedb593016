// The match lists and the match detail against the portal's betting seed: the open page with its
// competition strip and day sections, the bet entry row opened, switched and closed on the clock,
// the finished page, load-more without duplicates, a competition shown again from its cache with
// the load-more row its last page called for; the detail's two- and three-way heads, the
// arrow, the option titles clear of their borders, a pick blocked during its animation, and a bet
// announced for another match.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "BettingTestSupport.h"
#include "betting/BettingNotifications.h"
#include "betting/matches/JVGuessDetailViewController.h"
#include "betting/matches/JVGuessListViewController.h"
#include "model/BetGame.h"
#include "model/BetRecord.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/ui/DrawnEdges.h"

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
    // Open matches of a game an hour apart in a competition (none: ""), each with its two options.
    void addOpenMatches(const char* gameId, const char* league, int count) {
        const int64_t now = int64_t(std::time(nullptr)) * 1000;
        for (int i = 0; i < count; ++i) {
            const std::string id = pf::format("%s%s-x%d", gameId, league, i);
            portal()->query(
                "INSERT INTO bet_matches VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                {pf::Value(id), pf::Value(int64_t(1000 + i)), pf::Value(gameId), pf::Value(league), pf::Value("加赛"),
                 pf::Value("红队"), pf::Value("蓝队"), pf::Value(int64_t(1)), pf::Value(int64_t(2)),
                 pf::Value(now + int64_t(i + 1) * 3600 * 1000), pf::Value(int64_t(0)), pf::Value("")});
            for (int side = 0; side < 2; ++side)
                portal()->query("INSERT INTO bet_items VALUES(?,?,?,?,?,?,?,?)",
                                {pf::Value(id + pf::format("-%d", side)), pf::Value(id), pf::Value(int64_t(side)),
                                 pf::Value(side ? "蓝队" : "红队"), pf::Value("1.90"), pf::Value(int64_t(0)),
                                 pf::Value(int64_t(0)), pf::Value(int64_t(0))});
        }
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

TEST_F(MatchScreensTest, ACompetitionShownFromItsCacheKeepsWhatItsLastPageSaidOfMore) {
    signInYunzhong();
    // The next page repeats the boundary match, which is kept once: a competition of exactly 25
    // caches 25 after a page of one, and one of 49 caches 49 after two full pages.
    const struct {
        const char* league;
        const char* name;
        int added;
        size_t cached;
        bool more;
    } cases[] = {
        {"L2", "冠军杯", 23, 25, false},
        {"L3", "表演赛", 49, 49, true},
    };
    for (const auto& c : cases) addOpenMatches("g1", c.league, c.added);
    auto screen = openList("g1", "幻晶奇谭");
    auto& list = *screen->tableGuessOpen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.league);
        ASSERT_TRUE(ui().tapText(c.name));
        runUntilIdle();
        ASSERT_EQ(list.matchCount(), 25u);
        screen->tableLoadMoreTriggered(*list.tableView(), pf::Value());
        runUntilIdle();
        ASSERT_EQ(list.matchCount(), c.cached);
        EXPECT_EQ(list.needShowLoadMoreCell(), c.more);

        ASSERT_TRUE(ui().tapText("春季联赛"));
        runUntilIdle();
        size_t before = requests("/guessing/getGuessingList.json");
        ASSERT_TRUE(ui().tapText(c.name));
        runUntilIdle();
        EXPECT_EQ(requests("/guessing/getGuessingList.json"), before) << "shown from the cache";
        EXPECT_EQ(list.matchCount(), c.cached);
        EXPECT_EQ(list.needShowLoadMoreCell(), c.more);
        EXPECT_EQ(list.loadMoreState(), c.more ? 0 : 3);
    }
}

// A game that names no competition (the seed's 怀旧表演赛) has no strip and no competition id:
// its open page still asks for its matches and lists them, or says it has none, never a failure.
TEST_F(MatchScreensTest, AGameWithoutCompetitionsListsItsMatches) {
    signInYunzhong();
    const struct {
        const char* what;
        int added;  // open matches outside any competition
        const char* shown;
    } cases[] = {
        {"as seeded, without matches", 0, "暂时没有进行中的竞猜场次"},
        {"with three open matches", 3, "红队"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addOpenMatches("g4", "", c.added);
        auto screen = openList("g4", "怀旧表演赛");
        EXPECT_FALSE(screen->headGuessOpen()) << "no strip";
        auto& list = *screen->tableGuessOpen();
        EXPECT_EQ(list.matchCount(), size_t(c.added));
        EXPECT_EQ(bool(list.tableView()->superview()), c.added > 0);
        EXPECT_EQ(list.tableView()->pf::View::frame().origin.y, 0) << "the list starts at the top, as without a strip";
        const auto texts = ui().visibleTexts();
        auto shows = [&texts](const std::string& part) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const std::string& t) { return pf::text::contains(t, part); });
        };
        EXPECT_TRUE(shows(c.shown));
        EXPECT_FALSE(shows("获取进行中的竞猜场次")) << "no failure";
        if (c.added) writeScreenshot("JVGuessListViewController-nocompetition");
        leaveScreens(false);
    }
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

    ASSERT_TRUE(ui().tap(first->rightButton()));  // the other option, in place
    fastForwardBy(0.5);
    EXPECT_EQ(list.kindsOfDay(day)[1], "1");
    EXPECT_EQ(first->match()->activeBetItemIndex(), 2);
    ASSERT_TRUE(ui().tap(first->rightButton()));  // the same option closes it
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
    const pf::IndexPath second{day, 2};  // a match row and its bottom row per match
    table->scrollToRowAtIndexPath(second, pf::TableView::ScrollPosition::Bottom, false);  // on the screen, to be tapped
    auto cell = pf::cast<JVCell_Guess>(table->cellForRowAtIndexPath(second));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui().tap(cell->leftButton()));
    fastForwardBy(1.0);
    const float top = table->rectForRowAtIndexPath(second).minY() - table->contentOffset().y;
    EXPECT_FLOAT_EQ(top, list.heightForHeaderInSection(*table, day))
        << "the match row starts where its day header ends";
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

// The selected competition's pointer may hang over the day header; its tab face may not.
TEST_F(MatchScreensTest, TheFirstDayStartsRightUnderTheCompetitionStrip) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    ASSERT_TRUE(screen->headGuessOpen());
    EXPECT_NEAR(pftest::firstRowTopInWindow(*screen->tableGuessOpen()->tableView()),
                pftest::drawnBottomInWindow(*screen->headGuessOpen()->headView()), 0.5f);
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
    two->selectBetWithIndex(1);  // blocked while the row changes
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

TEST_F(MatchScreensTest, TheOptionTitlesStandClearOfTheirBorders) {
    signInYunzhong();
    // m102 is three-way with the longest team names of the seed; m101 two-way.
    for (const char* match : {"m101", "m102"}) {
        SCOPED_TRACE(match);
        auto screen = openDetail(match);
        auto block = screen->headView()->betView();
        ASSERT_TRUE(block);
        for (int32_t i = 0; i < 3; ++i) {
            auto button = block->button(i);
            if (!button) continue;
            button->layoutIfNeeded();
            auto title = button->titleLabel();
            SCOPED_TRACE(title->text());
            const float width = button->bounds().size.width;
            EXPECT_GE(title->frame().minX(), 4.f);
            EXPECT_LE(title->frame().maxX(), width - 4.f);
            EXPECT_LE(pf::TextLayout::singleLineWidth(title->text(), title->drawnFont()), title->frame().size.width)
                << "the title fits its room";
        }
        leaveScreens();
    }
}

TEST_F(MatchScreensTest, ABetOnAnotherMatchLeavesTheDetailAlone) {
    signInYunzhong();
    auto screen = openDetail("m101");
    size_t records = screen->betMatch()->betRecords()->size();
    pf::NotificationCenter::defaultCenter().post(kNotificationDoneBetSuccess, {},
                                                 pf::Dictionary{{kKeyOfBetMatchId, "m999"},
                                                                {kKeyOfChoosedBetIndex, 1},
                                                                {kKeyOfBetPoint, 10},
                                                                {kKeyOfIsFirstBetToday, true}});
    EXPECT_EQ(screen->betMatch()->betRecords()->size(), records);
    pf::NotificationCenter::defaultCenter().post(
        kNotificationDoneBetSuccess, {},
        pf::Dictionary{{kKeyOfBetMatchId, "m101"}, {kKeyOfChoosedBetIndex, 2}, {kKeyOfBetPoint, 30}});
    ASSERT_EQ(screen->betMatch()->betRecords()->size(), records + 1);
    EXPECT_EQ((*screen->betMatch()->betRecords())[0]->betPoints(), 30);
}

// A bet on the match reaches its detail screen whether the screen shows or another screen covers
// it (the bet was placed from a list pushed on top): the user's record comes first when it shows.
TEST_F(MatchScreensTest, ABetOnTheMatchAddsItsRecordEvenWhileTheDetailIsCovered) {
    signInYunzhong();
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "showing");
        auto screen = openDetail("m101");
        ASSERT_TRUE(screen->betMatch());
        const size_t records = screen->betMatch()->betRecords() ? screen->betMatch()->betRecords()->size() : 0;
        if (covered) {
            push(pf::make<pf::ViewController>());
            runUntilIdle();
            ASSERT_NE(top(), screen);
        }
        pf::NotificationCenter::defaultCenter().post(kNotificationDoneBetSuccess, {},
                                                     pf::Dictionary{{kKeyOfBetMatchId, "m101"},
                                                                    {kKeyOfChoosedBetIndex, 2},
                                                                    {kKeyOfBetPoint, 30},
                                                                    {kKeyOfIsFirstBetToday, false}});
        if (covered) {
            screen->navigationController()->popViewControllerAnimated(false);
            runUntilIdle();
            ASSERT_EQ(top(), screen);
        }
        ASSERT_EQ(screen->betMatch()->betRecords()->size(), records + 1);
        EXPECT_EQ((*screen->betMatch()->betRecords())[0]->voteTeam(), screen->betMatch()->teamB());
        EXPECT_EQ((*screen->betMatch()->betRecords())[0]->betPoints(), 30);
        leaveScreens(false);
    }
}

TEST_F(MatchScreensTest, ABetPlacedOnTopIsAddedToTheListAndTheKeyboardOffsetFollowsTheRow) {
    signInYunzhong();
    auto screen = openList("g1", "幻晶奇谭");
    auto& list = *screen->tableGuessOpen();
    auto match = list.matchAtIndexPath({0, 0});
    ASSERT_TRUE(match);
    const int count = match->betCount();
    const size_t records = match->betRecords() ? match->betRecords()->size() : 0;
    push(pf::make<pf::ViewController>());  // the detail screen stands on top while the bet is made
    runUntilIdle();
    pf::NotificationCenter::defaultCenter().post(kNotificationDoneBetSuccess, {},
                                                 pf::Dictionary{{kKeyOfBetMatchId, match->matchId()},
                                                                {kKeyOfChoosedBetIndex, 2},
                                                                {kKeyOfBetPoint, 30},
                                                                {kKeyOfIsDynamicRate, false},
                                                                {kKeyOfIsFirstBetToday, false}});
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
