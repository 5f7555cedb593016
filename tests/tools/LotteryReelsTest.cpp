// The lottery's reels on the manual clock: when a draw ends or fails for answers at different
// times, exactly one report a draw, and the pictures the reels stop on; the stop indices, the
// countdown texts, and the prize views with their form checks.
#include <gtest/gtest.h>

#include <random>

#include "model/K6LotteryAddress.h"
#include "model/K6LotteryMeed.h"
#include "model/K6LotteryResult.h"
#include "pf/runtime/Clock.h"
#include "support/screens/ScreenTest.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6LotteryToolView.h"
#include "tools/lottery/K6PrizeViewFactory.h"
#include "tools/lottery/K6TextPrizeView.h"
#include "tools/lottery/K6ToolLotteryViewController.h"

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
        for (int i = 0; i < pictures; ++i) icons.push_back("https://127.0.0.1:1/static/lottery/p" + std::to_string(i + 1) + ".png");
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
    } cases[] = {
        {1, std::vector<int>{2, 2, 2}, "end", 7.6},     // the end phase begins at 5 s
        {7, std::vector<int>{0, 1, 3}, "end", 9.6},     // at once
        {11, std::vector<int>{1, 1, 1}, "error", 11},   // too late
        {14, std::vector<int>{1, 1, 1}, "error", 14},   // after the spin ran out
        {2, std::vector<int>{}, "error", 2},            // empty during the spin
        {1, std::nullopt, "error", 1.5},                // none during the begin phase
        {1, std::vector<int>{}, "error", 1.5},          // empty during the begin phase
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answerAt);
        recorder->events.clear();
        auto view = reels();
        view->startSliding();
        view->startSliding();   // ignored
        fastForwardBy(c.answerAt);
        view->setLotteryResults(c.results);
        fastForwardBy(20);
        ASSERT_EQ(recorder->events.size(), 2u);
        EXPECT_EQ(recorder->events[0].what, "start");
        EXPECT_EQ(recorder->events[1].what, c.outcome);
        EXPECT_NEAR(recorder->events[1].at, c.reportedAt, 0.05);
        if (std::string(c.outcome) == "end")
            for (int i = 0; i < 3; ++i) EXPECT_EQ(view->shownPicture(i), (*c.results)[size_t(i)]);
        else
            for (int i = 0; i < 3; ++i) EXPECT_EQ(view->shownPicture(i), i);   // resting pictures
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
    EXPECT_NEAR(recorder->events[3].at, 10 + 7.6, 0.05);   // the least spin, then the end phase
    EXPECT_EQ(view->shownPicture(0), 3);
    EXPECT_EQ(view->shownPicture(1), 0);
    EXPECT_EQ(view->shownPicture(2), 1);   // 5 of 4 pictures
    // Gone from the screen mid-draw: no report, nothing left moving.
    view->startSliding();
    fastForwardBy(2);
    view->invalidate();
    view->setLotteryResults(std::vector<int>{1, 1, 1});
    fastForwardBy(20);
    EXPECT_EQ(recorder->events.size(), 5u);
    EXPECT_FALSE(view->isSliding());
}

TEST_F(LotteryReelsTest, AnswerBeforeTheStartFailsAtOnce) {
    auto view = reels();
    view->startSliding();
    fastForwardBy(0.5);
    clock().set(pf::Date(clock().now().secondsSince1970 - 3600));   // the device's clock went back
    view->setLotteryResults(std::vector<int>{1, 1, 1});
    runUntilIdle();
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[1].what, "error");
    fastForwardBy(20);
    EXPECT_EQ(recorder->events.size(), 2u);
    // At rest after creation: pictures 1, 2, 3 (0-based 0, 1, 2); with two pictures 1, 2, 1.
    auto two = reels(2);
    EXPECT_EQ(two->shownPicture(0), 0);
    EXPECT_EQ(two->shownPicture(1), 1);
    EXPECT_EQ(two->shownPicture(2), 0);
}

TEST(LotteryDraw, MissesNeverShowThreeEqualAndCountdownTexts) {
    std::mt19937 engine(7);
    for (int run = 0; run < 500; ++run) {
        auto r = K6ToolLotteryViewController::missIndices(2 + run % 7, [&](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(engine);
        });
        ASSERT_EQ(r.size(), 3u);
        EXPECT_FALSE(r[0] == r[1] && r[1] == r[2]);
    }
    EXPECT_TRUE(K6ToolLotteryViewController::missIndices(1, [](int) { return 0; }).empty());
    EXPECT_TRUE(K6ToolLotteryViewController::missIndices(0, [](int) { return 0; }).empty());
    const struct { int64_t t; const char* h; const char* m; const char* s; } cases[] = {
        {3724, "01", "02", "04"}, {36000, "10", "00", "00"}, {64, "00", "01", "04"}, {35999, "09", "59", "59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(K6ToolLotteryViewController::countdownText(c.t, 0), c.h) << c.t;
        EXPECT_EQ(K6ToolLotteryViewController::countdownText(c.t, 1), c.m) << c.t;
        EXPECT_EQ(K6ToolLotteryViewController::countdownText(c.t, 2), c.s) << c.t;
    }
}

// ---- Prize views ----------------------------------------------------------------------------------

pf::Ref<K6LotteryAddress> address(int type, const std::string& name, int minLength = 0, int maxLength = 0) {
    auto a = pf::make<K6LotteryAddress>();
    a->setType(type);
    a->setAddressName(name);
    a->setMinLength(minLength);
    a->setMaxLength(maxLength);
    return a;
}

pf::Ref<K6LotteryResult> prize(bool hit, std::vector<pf::Ref<K6LotteryAddress>> addresses = {}, pf::Array titles = {},
                               pf::Array values = {}) {
    auto r = pf::make<K6LotteryResult>();
    r->setIsHit(hit);
    auto meed = pf::make<K6LotteryMeed>();
    meed->setName("话费卡");
    meed->setContentTitle(std::move(titles));
    meed->setContent(std::move(values));
    r->setMeed(meed);
    r->setAddresses(std::make_shared<std::vector<pf::Ref<K6LotteryAddress>>>(std::move(addresses)));
    return r;
}

class PrizeViewTest : public pftest::ScreenTest {};

TEST_F(PrizeViewTest, FactoryChoiceAndHeights) {
    EXPECT_EQ(K6PrizeViewFactory::viewClassForPrize(nullptr), "");
    EXPECT_FALSE(K6PrizeViewFactory::viewWithPrize(nullptr));
    EXPECT_EQ(K6PrizeViewFactory::viewClassForPrize(prize(false)), "K6NothingPrizeView");
    EXPECT_EQ(K6PrizeViewFactory::viewWithPrize(prize(false))->frame().size.height, 90);
    EXPECT_EQ(K6PrizeViewFactory::viewClassForPrize(prize(true)), "K6TextPrizeView");
    EXPECT_EQ(K6PrizeViewFactory::viewWithPrize(prize(true))->frame().size.height, 115);
    auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(
        K6PrizeViewFactory::viewWithPrize(prize(true, {address(0, "收件人", 1, 8), address(1, "手机"), address(3, "地址")})));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->frame().size.height, 244);
    EXPECT_EQ(form->submitButton()->frame().origin.y, 208);
    // Lines follow the longer list, both ways.
    for (auto [titles, values] : {std::pair<pf::Array, pf::Array>{{"卡号", "密码"}, {"A1"}},
                                  std::pair<pf::Array, pf::Array>{{"卡号"}, {"A1", "B2"}}}) {
        auto text = std::dynamic_pointer_cast<K6TextPrizeView>(K6PrizeViewFactory::viewWithPrize(prize(true, {}, titles, values)));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->frame().size.height, 115 + 19 * 2);
        ASSERT_EQ(text->copyLabels().size(), 2u);
    }
}

TEST_F(PrizeViewTest, FormEntriesAreCheckedInRowOrder) {
    const struct {
        int type;
        const char* text;
        const char* message;   // "" accepted
    } cases[] = {
        {1, "13800138000", ""}, {1, "1380013800", "手机号码格式错误"}, {1, "1380013800a", "手机号码格式错误"},
        {1, "13", "手机号码格式错误"}, {2, "player.one@xinggang.com", ""}, {2, "player@xinggang", "游戏账号格式错误"},
        {2, "", "游戏账号格式错误"}, {3, "北京市朝阳区", ""}, {3, "", "请填写详细收件地址"},
        {3, "北京市朝阳区建国路八十八号", "请填写详细收件地址"}, {7, "", ""},
    };
    for (const auto& c : cases) {
        auto message = K6AddressPrizeView::validate(*address(c.type, "x"), c.text);
        EXPECT_EQ(message.value_or(""), c.message) << c.type << " " << c.text;
    }
    auto free = address(0, "收件人", 1, 100);
    EXPECT_EQ(K6AddressPrizeView::validate(*free, "").value_or(""), "请填写详细收件人");
    EXPECT_FALSE(K6AddressPrizeView::validate(*free, std::string(100, 'a')));
    EXPECT_TRUE(K6AddressPrizeView::validate(*free, std::string(101, 'a')));

    // A rejected second row: the first row's entry and the message, nothing after.
    struct Sink : pf::Object, K6BasePrizeViewDelegate {
        void submitAddressInfoWithAddresses(const std::vector<pf::Ref<K6LotteryAddress>>& a,
                                            const std::optional<std::string>& m) override {
            got = a;
            message = m;
        }
        std::vector<pf::Ref<K6LotteryAddress>> got;
        std::optional<std::string> message;
    };
    auto sink = std::make_shared<Sink>();
    auto form = K6AddressPrizeView::viewWithPrize(prize(true, {address(2, "账号"), address(1, "手机"), address(3, "地址")}));
    form->setDelegate(sink);
    form->entries()[0]->setText("a@b.cn");
    form->entries()[1]->setText("123");
    form->submitButtonPressed();
    ASSERT_EQ(sink->got.size(), 1u);
    EXPECT_EQ(sink->got[0]->content(), "a@b.cn");
    EXPECT_EQ(sink->message.value_or(""), "手机号码格式错误");
}

}  // namespace
