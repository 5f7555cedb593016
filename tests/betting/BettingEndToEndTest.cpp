// End to end against the in-process portal: 小梅同学 (15 points) opens the guess centre and is
// told of the low-points grant, bets 20 on the host of an open match from its detail, the portal
// takes the points, the detail shows the record and the centre's bets list it under today.
#include <gtest/gtest.h>

#include "BettingTestSupport.h"
#include "api/AlertPresenter.h"
#include "api/ApiServices.h"
#include "betting/centre/JVGameListViewController.h"
#include "betting/matches/JVGuessDetailViewController.h"
#include "betting/parsers/BetDayKey.h"
#include "model/Bet.h"
#include <ctime>
#include "support/api/Recorders.h"

using namespace bettest;

namespace {

class BettingEndToEndTest : public BettingScreenTest {
protected:
    std::shared_ptr<pftest::RecordingPresenter> presenter = std::make_shared<pftest::RecordingPresenter>();
    ScreenServices::Replacement alerts{{.alertPresenter = presenter}};
};

TEST_F(BettingEndToEndTest, XiaomeiGetsTheGrantAndBetsTwentyOnTheHost) {
    signInXiaomei();
    ApiServices::currentRunInfo().everBet();
    auto centre = show(pf::make<JVGameListViewController>());
    ASSERT_FALSE(presenter->alerts.empty());
    EXPECT_NE(presenter->alerts.back().message.find("200"), std::string::npos);
    EXPECT_EQ(ApiServices::currentRunInfo().user()->points(), 215);

    auto detail = pf::make<JVGuessDetailViewController>();
    detail->setBetMatchId("m103");
    show(detail);
    ASSERT_TRUE(detail->betMatch());
    detail->selectBetWithIndex(0);
    fastForwardBy(0.7);
    ASSERT_TRUE(detail->betCell());
    detail->betCell()->scoreDevote()->setText("20");
    detail->betCell()->okBtnClick();
    runUntilIdle();
    fastForwardBy(0.7);
    EXPECT_EQ(ApiServices::currentRunInfo().user()->points(), 195);
    ASSERT_TRUE(detail->betMatch()->betRecords());
    ASSERT_FALSE(detail->betMatch()->betRecords()->empty());
    EXPECT_EQ((*detail->betMatch()->betRecords())[0]->betPoints(), 20);
    EXPECT_FALSE(detail->isExpanded());
    EXPECT_TRUE(ui().findByText("已投注 " + detail->betMatch()->teamA() + " 20积分"));
    writeScreenshot("JVGuessDetailViewController-after-bet");

    // Back in the centre, the my-bets page loads again and lists the bet under today.
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_TRUE(centre->hasNewGuess());
    centre->showTab(2);
    fastForwardBy(0.5);
    auto& mine = *centre->tableMyGuess();
    ASSERT_FALSE(mine.betsDicKeys().empty());
    const std::string today = BetDayKey::dayKeyWithTimestamp(int64_t(std::time(nullptr)));
    EXPECT_EQ(mine.betsDicKeys().front(), today);
    auto bet = mine.betsDic()[today][0].as<Bet>();
    ASSERT_TRUE(bet);
    EXPECT_EQ(bet->betPoints(), 20);
    EXPECT_EQ(bet->betMatchId(), "m103");
    EXPECT_EQ(mine.userBetPoint(), 195);
}

}  // namespace
