// The lottery's slot machine against the in-process portal: what the home information builds, the
// start button's states, the countdown to the next draw on the manual clock, where the reels stop
// for a hit and a miss, and the draw sound from the draw to its end, its failure or leaving.
#include <gtest/gtest.h>

#include <random>

#include "model/K6LotteryResult.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Window.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "tools/lottery/K6ToolLotteryViewController.h"
#include "tools/lottery/LotteryNotifications.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVSimpleHUD.h"

namespace {

using Machine = K6ToolLotteryViewController;

// Screen fixture for the lottery machine: each test signs in as the demo user against the
// in-process portal and drives the screen on the manual clock.
class LotteryMachineTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // The machine as the user first sees it, the first-entry notice closed.
    pf::Ref<Machine> open() {
        // The first-entry notice appears only on the first machine ever built, so it is dismissed
        // here if present.
        auto screen = show(pf::make<Machine>());
        if (pftest::visibleAlert()) pftest::pressAlertButton(ui(), "我知道了");
        return screen;
    }
    // Images are compared by the object the custom directory returns for a name.
    static pf::Ref<const pf::Image> image(const char* name) { return CustomDir::imageWithFileName(name); }
    // Collects the text of the visible countdown labels only, so an empty vector means the
    // countdown is hidden.
    std::vector<std::string> countdown(const Machine& screen) {
        std::vector<std::string> texts;
        for (const auto& label : screen.countdownLabels())
            if (!label->isHidden()) texts.push_back(label->text());
        return texts;
    }
};

// A machine is built only when the home information lists at least two pictures; the award records
// decide whether the record button is enabled and which picture it shows.
TEST_F(LotteryMachineTest, TheHomeInformationDecidesWhatIsBuilt) {
    const struct {
        const char* images;
        bool awards;
        bool built;
    } cases[] = {
        {R"(["/static/lottery/p1.png","/static/lottery/p2.png","/static/lottery/p3.png","/static/lottery/p4.png"])",
         true, true},
        {R"(["/static/lottery/p1.png","/static/lottery/p2.png"])", false, true},
        {R"(["/static/lottery/p1.png"])", true, false},  // no draw could ever miss
        {"[]", true, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.images);
        // The portal's config table is rewritten before each screen is opened, so each case builds
        // from its own picture list.
        portal()->query("UPDATE lottery_config SET value=? WHERE key='images'", {c.images});
        if (!c.awards) portal()->query("DELETE FROM lottery_awards WHERE user_id='10001'");
        auto screen = show(pf::make<Machine>());
        // The notice about the lottery comes once ever, when a machine is first built.
        EXPECT_EQ(bool(pftest::visibleAlert()), first && c.built);
        if (first && c.built) {
            fastForwardBy(0.5);  // the alert faded in
            pftest::writeScreenPNG(screensDir() + "/K6ToolLotteryViewController-notice.png");
        }
        if (pftest::visibleAlert()) pftest::pressAlertButton(ui(), "我知道了");
        // The notice comes only once, so after the first built machine no later case expects it,
        // while unbuilt cases keep the flag set.
        first = first && !c.built;
        if (c.built) {
            ASSERT_TRUE(screen->lotteryToolView());
            EXPECT_FALSE(screen->loadingView()->superview());
            EXPECT_EQ(screen->recordButton()->isEnabled(), c.awards);
            EXPECT_EQ(screen->recordButton()->currentBackgroundImage(),
                      image(c.awards ? "lotteryButtonPrize" : "lotteryButtonPrizeNo"));
            EXPECT_EQ(screen->lamps().size(), 4u);
        } else {
            EXPECT_FALSE(screen->lotteryToolView());
            EXPECT_FALSE(screen->startButton());
            EXPECT_TRUE(screen->loadingView()->superview());
            EXPECT_TRUE(ui().findByText("获取抽奖信息失败"));
            // With nothing built the screen stays on its loading placeholder with the failure
            // text, and its back button pops the screen.
            if (std::string(c.images) == "[]") writeScreenshot("K6ToolLotteryViewController-failed");
            // The bar is hidden: the back button over the placeholder leads out.
            ASSERT_TRUE(ui().tap(screen->backButton()));
            fastForwardBy(1);
            EXPECT_FALSE(top<Machine>());
        }
        leaveScreens();
    }
}

// All cases use one screen in turn: any remaining draw gives Ready; none left and not shared gives
// Share; shared with a next time gives Wait and three countdown labels.
TEST_F(LotteryMachineTest, TheStartButtonFollowsTheCounts) {
    auto screen = open();
    auto info = screen->info();
    const struct {
        int remain;
        bool shared;
        int64_t nextTime;
        int state;  // what the button shows afterwards
        bool start, lever, countdown;
        const char *normal, *highlighted;
    } cases[] = {
        {2, false, 0, Machine::Ready, true, true, false, "lotteryButtonBigStart", "lotteryButtonBigHoverStart"},
        {0, false, 0, Machine::Share, true, false, false, "lotteryButtonBigShare", "lotteryButtonBigHoverShare"},
        {0, true, 0, Machine::Share, true, false, false, "lotteryButtonBigShare",
         "lotteryButtonBigHoverShare"},  // impossible: kept
        {0, true, 3725, Machine::Wait, false, false, true, "lotteryButtonBigTime", "lotteryButtonBigTime"},
        {0, true, 1, Machine::Ready, true, true, false, "lotteryButtonBigStart",
         "lotteryButtonBigHoverStart"},  // the wait ran out at the first tick
        {1, true, 3725, Machine::Ready, true, true, false, "lotteryButtonBigStart", "lotteryButtonBigHoverStart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        info->setRemainCount(c.remain);
        info->setIsShared(c.shared);
        info->setNextTime(c.nextTime);
        screen->reloadStartButtonState();
        EXPECT_EQ(screen->buttonState(), c.state);
        EXPECT_EQ(screen->startButton()->isEnabled(), c.start);
        EXPECT_EQ(screen->remoteButton()->isEnabled(), c.lever);
        EXPECT_EQ(countdown(*screen).size(), c.countdown ? 3u : 0u);
        EXPECT_EQ(screen->startButton()->backgroundImageForState(pf::Control::StateNormal), image(c.normal));
        EXPECT_EQ(screen->startButton()->backgroundImageForState(pf::Control::StateHighlighted), image(c.highlighted));
        if (c.state == Machine::Share && !c.shared) writeScreenshot("K6ToolLotteryViewController-share");
        if (c.state == Machine::Wait) writeScreenshot("K6ToolLotteryViewController-wait");
    }
    // Drawing: nothing to press.
    screen->setStartButtonWithState(Machine::Drawing);
    EXPECT_FALSE(screen->startButton()->isEnabled());
    EXPECT_FALSE(screen->remoteButton()->isEnabled());
    EXPECT_EQ(screen->startButton()->currentBackgroundImage(), image("lotteryButtonBigDoing"));
    // An unknown state only takes the action away: the ready button then starts nothing.
    screen->setStartButtonWithState(Machine::Ready);
    screen->setStartButtonWithState(7);
    EXPECT_EQ(screen->buttonState(), Machine::Ready);
    ui().tap(screen->startButton());
    runUntilIdle();
    EXPECT_FALSE(screen->lotteryToolView()->isSliding());
    EXPECT_EQ(screen->info()->remainCount(), 1);
}

// The first tick runs at once, so 3725 s shows 01:02:04 (one hour, two minutes, four seconds) and
// 36001 s shows 10:00:00.
TEST_F(LotteryMachineTest, TheCountdownTicksOnceASecondToReady) {
    auto screen = open();
    auto info = screen->info();
    const struct {
        int64_t nextTime;
        std::vector<std::string> shown;  // after the first tick, which runs at once
    } cases[] = {
        {3725, {"01", "02", "04"}},
        {36001, {"10", "00", "00"}},
        {36000, {"09", "59", "59"}},
        {65, {"00", "01", "04"}},
    };
    for (const auto& c : cases) {
        info->setRemainCount(0);
        info->setIsShared(true);
        info->setNextTime(c.nextTime);
        screen->reloadStartButtonState();
        EXPECT_EQ(countdown(*screen), c.shown) << c.nextTime;
    }
    // From 65 s: one second a tick, then ready with the labels gone.
    fastForwardBy(1);
    EXPECT_EQ(countdown(*screen), (std::vector<std::string>{"00", "01", "03"}));
    fastForwardBy(62);
    EXPECT_EQ(countdown(*screen), (std::vector<std::string>{"00", "00", "01"}));
    EXPECT_EQ(screen->buttonState(), Machine::Wait);
    fastForwardBy(1);
    EXPECT_TRUE(countdown(*screen).empty());
    EXPECT_EQ(screen->buttonState(), Machine::Ready);
    EXPECT_TRUE(screen->remoteButton()->isEnabled());
    EXPECT_EQ(info->nextTime(), 0);
    fastForwardBy(3);
    EXPECT_EQ(info->nextTime(), 0);  // the timer stopped
}

TEST_F(LotteryMachineTest, ReelsStopOnThePrizesPictureOrThreeUnequalOnes) {
    auto screen = open();
    auto reels = screen->lotteryToolView();
    ASSERT_EQ(reels->icons().size(), 4u);
    const struct {
        int index;
        int shown;
    } hits[] = {{1, 1}, {3, 3}, {4, 0}, {6, 2}, {-1, 3}};
    for (const auto& c : hits) {
        auto result = pf::make<K6LotteryResult>();
        result->setIsHit(true);
        result->setIndex(c.index);
        screen->setLotteryResult(result, true, false);
        EXPECT_EQ(reels->lotteryResults(), (std::vector<int>{c.shown, c.shown, c.shown})) << c.index;
    }
    auto miss = pf::make<K6LotteryResult>();
    std::set<int> seen;
    // 300 misses must never show three equal pictures, stay within the four pictures, and between
    // them use all four.
    for (int run = 0; run < 300; ++run) {
        screen->setLotteryResult(miss, false, false);
        ASSERT_TRUE(reels->lotteryResults());
        const auto& r = *reels->lotteryResults();
        ASSERT_EQ(r.size(), 3u);
        EXPECT_FALSE(r[0] == r[1] && r[1] == r[2]);
        for (int v : r) EXPECT_TRUE(v >= 0 && v < 4) << v;
        seen.insert(r.begin(), r.end());
    }
    EXPECT_EQ(seen.size(), 4u);
    // A null result clears the stopped positions.
    screen->setLotteryResult(nullptr, false, true);
    EXPECT_FALSE(reels->lotteryResults());
    // Any number of pictures: a miss is never three equal; under two pictures there is none.
    std::mt19937 engine(7);
    for (int n : {0, 1, 2, 3, 8}) {
        for (int run = 0; run < 200; ++run) {
            // The random choice is passed in, so a seeded engine gives repeatable runs; fewer than
            // two pictures give no miss at all.
            auto r = Machine::missIndices(
                n, [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); });
            ASSERT_EQ(r.size(), n < 2 ? 0u : 3u) << n;
            if (n >= 2) {
                EXPECT_FALSE(r[0] == r[1] && r[1] == r[2]) << n;
            }
        }
    }
}

// Leaving for another screen mid-draw and coming back keeps the draw running; presses from the
// lever path and the again notification start nothing more, so only one draw request is sent and
// the count ends at 2.
TEST_F(LotteryMachineTest, BackFromAnotherScreenMidDrawTheDrawGoesOnAlone) {
    auto screen = open();
    ASSERT_TRUE(ui().tap(screen->startButton()));
    fastForwardBy(2);
    navigation().pushViewController(pf::make<pf::ViewController>(), false);
    runUntilIdle();
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(screen->buttonState(), Machine::Drawing);
    EXPECT_FALSE(screen->startButton()->isEnabled());
    screen->startButtonPressed();  // as the lever or the again notice would
    pf::NotificationCenter::defaultCenter().post(kNotificationLotteryAgain);
    fastForwardBy(7);
    size_t draws = 0;
    for (const auto& r : portal()->requestLog()) draws += r.apiPath == "/guessing/lottery.json";
    EXPECT_EQ(draws, 1u);
    EXPECT_EQ(screen->info()->remainCount(), 2);
    EXPECT_EQ(screen->buttonState(), Machine::Ready);
}

// The sound loops without end from the press, whether it came from the start button or from the
// lever in the Left case, until the draw stops, fails or the screen is left.
TEST_F(LotteryMachineTest, TheSoundLoopsFromTheDrawUntilItEnds) {
    enum Ending { Stopped, Failed, Left };
    for (Ending ending : {Stopped, Failed, Left}) {
        SCOPED_TRACE(ending);
        // A fault with result code 13 on the draw request makes the portal answer it as a failure.
        if (ending == Failed) {
            portal::Fault fault;
            fault.path = "/guessing/lottery.json";
            fault.resCode = 13;
            portal().get().addFault(fault);
        }
        auto screen = open();
        const int64_t remain = screen->info()->remainCount();
        ASSERT_TRUE(ui().tap(ending == Left ? screen->remoteButton() : screen->startButton()));
        auto player = screen->audioPlayer();
        ASSERT_TRUE(player);
        EXPECT_EQ(player->numberOfLoops(), -1);
        EXPECT_TRUE(player->isPlaying());
        // On failure the sound stops after the begin phase, the network message shows, no draw is
        // spent, the button returns to Ready and every lamp is off.
        if (ending == Failed) {
            // The failure is told when the begin phase is over.
            fastForwardBy(1.5);
            EXPECT_FALSE(player->isPlaying());
            auto hud = ZVSimpleHUD::currentHUD();
            ASSERT_TRUE(hud);
            EXPECT_EQ(hud->labelText(), "网络不给力，请稍后再试");
            EXPECT_EQ(screen->info()->remainCount(), remain);
            EXPECT_EQ(screen->buttonState(), Machine::Ready);
            for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(screen->lampLit(i));
            fastForwardBy(2);
        } else {
            fastForwardBy(3.3);
            EXPECT_TRUE(player->isPlaying());
            // Only whole passes count: with a 1.1 s sound, 3.3 s gives 3.
            EXPECT_EQ(player->passesPlayed(), int64_t(3.3 / player->duration()));
            if (ending == Left) {
                leaveScreens();
                EXPECT_FALSE(player->isPlaying());
                continue;
            }
            fastForwardBy(4.5);  // the reels stopped at 7.6 s
            EXPECT_FALSE(player->isPlaying());
            EXPECT_EQ(screen->info()->remainCount(), remain - 1);
        }
        leaveScreens();
    }
}

}  // namespace
