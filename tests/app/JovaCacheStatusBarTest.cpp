/*
 * Tests the cache status bar's tip animation. An installed presenter captures every tip, recording
 * a hidden tip (nullopt) as "<hidden>", and an observer counts "CleanCacheAnimateFinish"
 * notifications. Time moves in 10 ms ticks on the manual clock, and the run loop is drained after
 * each tick.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/JovaCacheStatusBar.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/base/Installed.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

class JovaCacheStatusBarTest : public pftest::ManualClockTest {
protected:
    void SetUp() override {
        presenter_.emplace(&JovaCacheStatusBar::setTipPresenter, &JovaCacheStatusBar::tipPresenter,
                           [this](const std::optional<std::string>& t) { tips.push_back(t.value_or("<hidden>")); });
        token = pf::NotificationCenter::defaultCenter().addObserverForName(
            "CleanCacheAnimateFinish", pf::Value(), [this](const pf::Notification&) { ++finished; });
    }
    // The presenter and the observer are removed only after the run, so the last tips and
    // notifications of an ongoing animation still reach this test's fixture.
    void TearDown() override {
        // A bar still animating ends with the test, which releases it: the next test would find
        // the shared bar halfway through this one's count.
        run(3.0);
        presenter_.reset();
        pf::NotificationCenter::defaultCenter().removeObserver(token.get());
    }
    // Timers due at a tick fire when the run loop is drained after it, so elapsed time is at most
    // 10 ms finer than the tests' checkpoints.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.01) {
            clock.advance(0.01);
            pftest::drainRunLoop();
        }
    }
    std::vector<std::string> tips;
    int finished = 0;
    pf::Ref<pf::Object> token;
    std::optional<pftest::Installed> presenter_;
};

// Tips go 0%, 5%, … 100%: 21 percent tips at indices 1 to 21, then success at 22. The finish
// notification comes only after the success tip is hidden, about a second later.
TEST_F(JovaCacheStatusBarTest, PercentTipCountsUpInStepsOfFive) {
    auto bar = JovaCacheStatusBar::sharedInstance();
    bar->showCleanningStatusBarAnimateWithStillPercent(100);
    run(1.55);
    EXPECT_EQ(tips.back(), "缓存清理中...（95%）") << "still counting after 1.55 s";
    run(0.1);
    ASSERT_GE(tips.size(), 23u);
    EXPECT_EQ(tips[0], "缓存清理中...");
    EXPECT_EQ(tips[1], "缓存清理中...（0%）");
    EXPECT_EQ(tips[2], "缓存清理中...（5%）");
    EXPECT_EQ(tips[21], "缓存清理中...（100%）");
    EXPECT_EQ(tips[22], "  √  缓存清理成功");
    EXPECT_EQ(finished, 0);
    run(1.05);
    EXPECT_EQ(tips.back(), "<hidden>");
    EXPECT_EQ(finished, 1);
    EXPECT_NE(JovaCacheStatusBar::sharedInstance(), bar) << "released when the animation ends";
}

// With nothing left to clean, all three tips are shown synchronously, before any clock tick.
TEST_F(JovaCacheStatusBarTest, EmptyCacheJumpsStraightToSuccess) {
    JovaCacheStatusBar::sharedInstance()->showCleanningStatusBarAnimateWithStillPercent(0);
    EXPECT_EQ(tips, (std::vector<std::string>{"缓存清理中...", "缓存清理中...（100%）", "  √  缓存清理成功"}));
}

// The size counts down from 20.0 MB in steps of 2.0, a tenth of the start size. Within the first
// 1.25 s this reaches "清理结束" and one finish notification, and a second notification comes within
// the next second.
TEST_F(JovaCacheStatusBarTest, SizeTipCountsDownInTenths) {
    JovaCacheStatusBar::sharedInstance()->showCleanningStatusBarAnimateWithStilSize(20);
    run(1.25);
    ASSERT_GE(tips.size(), 3u);
    EXPECT_EQ(tips[0], "正在清理缓存...");
    EXPECT_EQ(tips[1], "正在清理缓存(20.0/20MB)");
    EXPECT_EQ(tips[2], "正在清理缓存(18.0/20MB)");
    EXPECT_NE(std::find(tips.begin(), tips.end(), "清理结束"), tips.end());
    EXPECT_EQ(finished, 1);
    run(1.0);
    EXPECT_EQ(finished, 2);
}

}  // namespace
