// The lottery's reels on the manual clock: when a draw ends or fails for answers at different
// times, exactly one report a draw, and the pictures the reels stop on and rest on.
#include <gtest/gtest.h>

#include "pf/runtime/Clock.h"
#include "support/screens/ScreenTest.h"
#include "tools/lottery/K6LotteryToolView.h"

namespace {

class Recorder : public pf::Object, public K6LotteryToolViewDelegate {
public:
    void lotteryToolViewWillStartSliding(K6LotteryToolView&) override { events.push_back({"start", now()}); }
    void lotteryToolViewDidEndSliding(K6LotteryToolView&) override { events.push_back({"end", now()}); }
    void lotteryToolViewErrorSliding(K6LotteryToolView&) override { events.push_back({"error", now()}); }
    double now() const { return pf::Clock::current().monotonic() - origin; }
    struct Event {
        std::string what;
        double at;
    };
    std::vector<Event> events;
    double origin = 0;
};

class LotteryReelsTest : public pftest::ScreenTest {
protected:
    pf::Ref<K6LotteryToolView> reels(int pictures = 4) {
        std::vector<std::string> icons;
        for (int i = 0; i < pictures; ++i)
            icons.push_back("https://127.0.0.1:1/static/lottery/p" + std::to_string(i + 1) + ".png");
        auto view = K6LotteryToolView::initWithFrame({20, 111, 281, 389}, icons);
        ui().window().addSubview(view);
        view->setDelegate(recorder);
        recorder->origin = pf::Clock::current().monotonic();
        return view;
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(LotteryReelsTest, EachDrawEndsOnceAtItsTime) {
    const struct {
        double answerAt;
        std::optional<std::vector<int>> results;
        const char* outcome;
        double reportedAt;
        int pictures = 4;
        bool clockWentBack = false;  // the device's clock set an hour back before the answer
    } cases[] = {
        {1, std::vector<int>{2, 2, 2}, "end", 7.6},               // the end phase begins at 5 s
        {7, std::vector<int>{0, 1, 3}, "end", 9.6},               // at once
        {11, std::vector<int>{1, 1, 1}, "error", 11},             // too late
        {14, std::vector<int>{1, 1, 1}, "error", 14},             // after the spin ran out
        {2, std::vector<int>{}, "error", 2},                      // empty during the spin
        {1, std::nullopt, "error", 1.5},                          // none during the begin phase
        {1, std::vector<int>{}, "error", 1.5},                    // empty during the begin phase
        {0.5, std::vector<int>{1, 1, 1}, "error", 0.5, 4, true},  // answered "before" the start
        {2, std::vector<int>{}, "error", 2, 2},                   // two pictures: at rest 1, 2, 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answerAt);
        recorder->events.clear();
        auto view = reels(c.pictures);
        view->startSliding();
        view->startSliding();  // ignored
        fastForwardBy(c.answerAt);
        if (c.clockWentBack) clock().set(pf::Date(clock().now().secondsSince1970 - 3600));
        view->setLotteryResults(c.results);
        fastForwardBy(20);
        ASSERT_EQ(recorder->events.size(), 2u);
        EXPECT_EQ(recorder->events[0].what, "start");
        EXPECT_EQ(recorder->events[1].what, c.outcome);
        EXPECT_NEAR(recorder->events[1].at, c.reportedAt, 0.05);
        if (std::string(c.outcome) == "end")
            for (int i = 0; i < 3; ++i) EXPECT_EQ(view->shownPicture(i), (*c.results)[size_t(i)]);
        else
            for (int i = 0; i < 3; ++i) EXPECT_EQ(view->shownPicture(i), i % c.pictures);  // resting pictures
        view->removeFromSuperview();
    }
}

TEST_F(LotteryReelsTest, ALaterDrawStartsFromRestAndEndsOnItsOwnPictures) {
    auto view = reels();
    view->startSliding();
    fastForwardBy(1);
    view->setLotteryResults(std::vector<int>{2, 2, 2});
    fastForwardBy(9);
    ASSERT_EQ(recorder->events.size(), 2u);
    // A new draw: the reels jump back to rest and turn again; starts while it runs are ignored.
    view->startSliding();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->shownPicture(i), i);
    fastForwardBy(3);
    view->startSliding();
    view->setLotteryResults(std::vector<int>{3, 0, 5});
    fastForwardBy(20);
    ASSERT_EQ(recorder->events.size(), 4u);
    EXPECT_EQ(recorder->events[2].what, "start");
    EXPECT_EQ(recorder->events[3].what, "end");
    EXPECT_NEAR(recorder->events[3].at, 10 + 7.6, 0.05);  // the least spin, then the end phase
    EXPECT_EQ(view->shownPicture(0), 3);
    EXPECT_EQ(view->shownPicture(1), 0);
    EXPECT_EQ(view->shownPicture(2), 1);  // 5 of 4 pictures
    // Gone from the screen mid-draw: no report, nothing left moving.
    view->startSliding();
    fastForwardBy(2);
    view->invalidate();
    view->setLotteryResults(std::vector<int>{1, 1, 1});
    fastForwardBy(20);
    EXPECT_EQ(recorder->events.size(), 5u);
    EXPECT_FALSE(view->isSliding());
}

}  // namespace
