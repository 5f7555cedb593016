// The lottery against the in-process portal: the machine of the signed-in user, a hit that stops
// on the server's picture, the result screen's details form sent to the portal, and the prizes.
#include <gtest/gtest.h>

#include "pf/foundation/UserDefaults.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6ToolLotteryRecordViewController.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "tools/lottery/K6ToolLotteryViewController.h"
#include "ui/ZVSimpleHUD.h"

namespace {

class LotteryScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
};

TEST_F(LotteryScreenTest, AHitStopsOnTheServersPictureAndTheFormReachesThePortal) {
    auto screen = show(pf::make<K6ToolLotteryViewController>());
    ASSERT_TRUE(screen->info());
    EXPECT_EQ(screen->info()->remainCount(), 3);
    EXPECT_EQ(screen->buttonState(), K6ToolLotteryViewController::Ready);
    auto notice = pftest::visibleAlert();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->buttonTitleAtIndex(0), "我知道了");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "我知道了"));
    writeScreenshot("K6ToolLotteryViewController-ready");

    ASSERT_TRUE(ui().tap(screen->startButton()));
    ui().advance(1.0);
    runUntilIdle();
    EXPECT_EQ(screen->buttonState(), K6ToolLotteryViewController::Drawing);
    ASSERT_TRUE(screen->audioPlayer());
    EXPECT_TRUE(screen->audioPlayer()->isPlaying());
    writeScreenshot("K6ToolLotteryViewController-drawing");
    fastForwardBy(8);
    EXPECT_FALSE(screen->audioPlayer()->isPlaying());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->lotteryToolView()->shownPicture(i), 1);  // the prize's picture
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(screen->lampLit(i));
    fastForwardBy(1);
    auto result = top<K6ToolLotteryResultViewController>();
    ASSERT_TRUE(result);
    auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(result->prizeView());
    ASSERT_TRUE(form);
    EXPECT_FALSE(result->bottomButton());
    writeScreenshot("K6ToolLotteryResultViewController-address");
    form->entries()[0]->setText("player.one@xinggang.com");
    form->entries()[1]->setText("13800138000");
    form->submitButtonPressed();
    runUntilIdle();
    ASSERT_TRUE(result->successView());
    auto toast = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->labelText(), "提交成功");
    ASSERT_TRUE(result->bottomButton());
    EXPECT_EQ(result->bottomButton()->frame().origin.y, 120);
    writeScreenshot("K6ToolLotteryResultViewController-submitted");
    auto stored =
        portal()->query("SELECT awarded, addresses FROM lottery_awards WHERE user_id='10001' AND lottery_id LIKE 'd%'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(pf::Value(stored[0])["awarded"].intValue(), 1);
    EXPECT_NE(pf::Value(stored[0])["addresses"].stringValue().find("\"content\":\"13800138000\""), std::string::npos);

    // Back hands the counts over; the window's toast hides by itself meanwhile.
    result->backButtonPressed();
    fastForwardBy(ZVSimpleHUD::kAutoHideSeconds + ProgressOverlay::kFadeDuration);
    EXPECT_FALSE(ZVSimpleHUD::currentHUD());
    EXPECT_EQ(screen->info()->remainCount(), 2);
    EXPECT_EQ(screen->buttonState(), K6ToolLotteryViewController::Ready);
}

TEST_F(LotteryScreenTest, AgainCountsTheDrawOnTheResultAndAgainWhenTheReelsStop) {
    // Two draws left, the next of the seed's sequence a miss, then the phone card.
    portal()->query("UPDATE lottery_users SET remain=2, draws=1 WHERE user_id='10001'");
    auto screen = show(pf::make<K6ToolLotteryViewController>());
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "我知道了"));  // the first entry's notice
    auto draws = [&] {
        size_t n = 0;
        for (const auto& r : portal()->requestLog()) n += r.apiPath == "/guessing/lottery.json";
        return n;
    };
    ASSERT_TRUE(ui().tap(screen->startButton()));
    fastForwardBy(9);
    EXPECT_EQ(screen->info()->remainCount(), 1);  // counted when the reels stopped
    auto result = top<K6ToolLotteryResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lotteryResult()->remainCount(), 1);

    // "再摇一次": the result counts the draw and hands that over, and the machine draws at once.
    ASSERT_TRUE(ui().tapText("再摇一次"));
    fastForwardBy(1);
    EXPECT_EQ(result->lotteryResult()->remainCount(), 0);
    EXPECT_EQ(screen->info()->remainCount(), 0);
    EXPECT_EQ(top<K6ToolLotteryViewController>(), screen);
    EXPECT_EQ(screen->buttonState(), K6ToolLotteryViewController::Drawing);
    EXPECT_EQ(draws(), 2u);
    // The reels stop: counted a second time, until the server's counts come back with the result.
    fastForwardBy(6.7);  // stopped 7.6 s after the start, the result not yet shown
    ASSERT_EQ(top<K6ToolLotteryViewController>(), screen);
    EXPECT_EQ(screen->info()->remainCount(), -1);
    EXPECT_EQ(screen->buttonState(), K6ToolLotteryViewController::Share);
    fastForwardBy(1);
    auto second = top<K6ToolLotteryResultViewController>();
    ASSERT_TRUE(second);
    ASSERT_NE(second, result);
    EXPECT_EQ(second->lotteryResult()->remainCount(), 0);
    second->backButtonPressed();
    fastForwardBy(1);
    EXPECT_EQ(screen->info()->remainCount(), 0);
    EXPECT_EQ(screen->buttonState(), K6ToolLotteryViewController::Share);
    EXPECT_EQ(draws(), 2u);
}

TEST_F(LotteryScreenTest, ThePrizesListAndReceiving) {
    auto records = show(pf::make<K6ToolLotteryRecordViewController>());
    ASSERT_EQ(records->lotteryRecordArray().size(), 2u);
    EXPECT_EQ(K6ToolLotteryRecordViewController::heightOfMeed(*records->lotteryRecordArray()[0]), 96);
    EXPECT_EQ(K6ToolLotteryRecordViewController::heightOfMeed(*records->lotteryRecordArray()[1]), 70);
    writeScreenshot("K6ToolLotteryRecordViewController-loaded");
    ASSERT_TRUE(ui().tapText("领奖"));
    fastForwardBy(1);
    auto result = top<K6ToolLotteryResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isFromRecordViewController());
    EXPECT_FALSE(result->loadingView()->superview());
}

}  // namespace
