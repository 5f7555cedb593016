// The PK view's three looks with its winner mark and origin, and the live header's five states:
// texts, what shows, and what a tap on the block asks for (the reminder removal through its alert).
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "model/LiveInfoSummary.h"
#include "model/VoteItem.h"
#include "support/ui/UiDriverAlerts.h"
#include "timeline/TimelineTheme.h"
#include "timeline/widgets/LiveHeadView.h"
#include "timeline/widgets/PKView.h"

using namespace tltest;

namespace {

// Builds the two-entry vote list the PK view reads: index 0 is the blue side (title 甲队) and index
// 1 the red side (乙队). `selected` marks the entry at that index as chosen, and -1 marks neither.
// Counts go in as given, so a negative count reaches the view unchanged.
JVList<VoteItem> sides(int32_t blue, int32_t red, int selected = -1, std::string blueDesc = "蓝方的理由",
                       std::string redDesc = "红方的理由") {
    auto list = std::make_shared<std::vector<pf::Ref<VoteItem>>>();
    // The array order fixes blue at index 0 and red at index 1, which is the order in which the
    // tests below read button A and button B.
    const std::pair<std::string, int32_t> items[] = {{blueDesc, blue}, {redDesc, red}};
    int i = 0;
    for (const auto& [desc, count] : items) {
        auto item = pf::make<VoteItem>();
        item->setTitle(i == 0 ? "甲队" : "乙队");
        item->setDesc(desc);
        item->setCount(count);
        item->setSelected(i == selected);
        list->push_back(item);
        ++i;
    }
    return list;
}

// Stores every side index the view reports, in order of arrival, so a test can check both which
// button maps to which index and the order of the taps.
struct SideRecorder : pf::Object, PKViewDelegate {
    std::vector<int32_t> sides;
    void selectItem(int32_t side) override { sides.push_back(side); }
};

// Turns each delegate call into a string so a test can compare the last call with one expected
// text. The setAlarm flag becomes a trailing 1 or 0.
struct LiveRecorder : pf::Object, LiveHeadViewDelegate {
    std::vector<std::string> calls;
    void playLive() override { calls.push_back("playLive"); }
    void setAlarm(bool on) override { calls.push_back(on ? "setAlarm 1" : "setAlarm 0"); }
};

}  // namespace

TEST(PKView, OpenLookTakesVotesAndMovesItsOriginToZero) {
    auto pk = pf::make<PKView>(pf::Rect(15, 100, 290, 0));
    auto recorder = pf::make<SideRecorder>();
    pk->setDelegate(recorder);
    // The counts are 0 and -4 with nothing selected. Both support numbers are expected to read
    // "0", so a negative count is shown as zero.
    pk->generatorViewWithItems(sides(0, -4));
    // The frame was created at (15, 100), yet filling the view moves its origin to (0, 0). Width
    // and height are what remain for the host to use.
    EXPECT_EQ(pk->frame().origin, (pf::Point{0, 0}));
    EXPECT_FALSE(pk->isHidden());
    EXPECT_TRUE(pk->isUserInteractionEnabled());
    EXPECT_EQ(pk->nameA()->text(), "蓝方:甲队");
    EXPECT_EQ(pk->nameB()->text(), "红方:乙队");
    EXPECT_EQ(pk->buttonA()->supportLabel()->text(), "支持蓝方");
    EXPECT_EQ(pk->buttonB()->supportLabel()->text(), "支持红方");
    EXPECT_EQ(pk->buttonA()->supportNum()->text(), "0");
    EXPECT_EQ(pk->buttonB()->supportNum()->text(), "0");
    EXPECT_TRUE(pk->buttonA()->isEnabled());
    EXPECT_TRUE(pk->winImage()->isHidden());
    // The view draws one point less than hosts reserve.
    EXPECT_FLOAT_EQ(pk->frame().size.height + 1, PKView::getPKViewHeight(sides(0, 0), 290));
    // Each side's name label takes half of the 290-point width, which is 145.
    EXPECT_FLOAT_EQ(pk->nameA()->frame().size.width, 145);

    // B is tapped before A, so the expected {1, 0} shows both that B reports 1 and A reports 0,
    // and that each tap is reported at once.
    pk->buttonB()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    pk->buttonA()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    EXPECT_EQ(recorder->sides, (std::vector<int32_t>{1, 0}));
}

// Every case either has a side selected or is finished, and each one of these turns touches off. A
// selected side reads "已支持…", the other side loses its "支持" prefix, and a finished view with no
// selection keeps the open texts. The winner is the higher count of a finished vote, and a 7:7 tie
// shows no mark.
TEST(PKView, VotedAndFinishedLooks) {
    struct Case {
        int32_t blue, red;
        int selected;
        bool finished;
        const char *supportA, *supportB;
        int winner;  // -1 none, 0 blue, 1 red
    } cases[] = {
        {3, 5, 1, false, "蓝方", "已支持红方", -1},    {3, 5, 0, false, "已支持蓝方", "红方", -1},
        {10, 12, -1, true, "支持蓝方", "支持红方", 1}, {12, 10, 1, true, "蓝方", "已支持红方", 0},
        {7, 7, 0, true, "已支持蓝方", "红方", -1},
    };
    for (const auto& c : cases) {
        auto pk = pf::make<PKView>(pf::Rect(0, 0, 290, 0));
        // The finish flag is set before the items are generated, so the generation already sees
        // the finished state.
        pk->setIsFinish(c.finished);
        pk->generatorViewWithItems(sides(c.blue, c.red, c.selected));
        EXPECT_FALSE(pk->isUserInteractionEnabled());
        EXPECT_FALSE(pk->buttonA()->isEnabled());
        EXPECT_FALSE(pk->buttonB()->isEnabled());
        EXPECT_EQ(pk->buttonA()->supportLabel()->text(), c.supportA) << c.blue << " " << c.red;
        EXPECT_EQ(pk->buttonB()->supportLabel()->text(), c.supportB) << c.blue << " " << c.red;
        EXPECT_EQ(pk->buttonA()->supportNum()->text(), std::to_string(c.blue));
        EXPECT_EQ(pk->winImage()->isHidden(), c.winner < 0) << c.blue << " " << c.red;
        if (c.winner >= 0) {
            // The win mark sits 5 points left of and 9 points above the winning button's origin,
            // at 35 by 35. For a button at (100, 40) that gives (95, 31, 35, 35).
            const pf::Rect b = (c.winner == 0 ? pk->buttonA() : pk->buttonB())->frame();
            EXPECT_EQ(pk->winImage()->frame(), pf::Rect(b.origin.x - 5, b.origin.y - 9, 35, 35));
        }
        // In the finished look, the right button's support label is placed at y = 2 whatever the
        // selection.
        if (c.finished) {
            EXPECT_FLOAT_EQ(pk->buttonB()->supportLabel()->frame().origin.y, 2);
        }
    }
}

TEST(PKView, EmptyItemsHideTheViewAndReserveTheBareHeight) {
    auto pk = pf::make<PKView>(pf::Rect(0, 0, 290, 0));
    // An empty list, unlike the null list passed below, still takes the generation path, and the
    // view ends up hidden.
    pk->generatorViewWithItems(std::make_shared<std::vector<pf::Ref<VoteItem>>>());
    EXPECT_TRUE(pk->isHidden());
    EXPECT_FLOAT_EQ(PKView::getPKViewHeight(nullptr, 290), 73);
    // 300 characters wrap onto more lines at 200 points than at 290, so the reserved height grows
    // as the width shrinks.
    const std::string longer(300, 'x');
    EXPECT_GT(PKView::getPKViewHeight(sides(0, 0, -1, "短", longer), 200),
              PKView::getPKViewHeight(sides(0, 0, -1, "短", longer), 290));
}

namespace {

// No picture address: these tests read the head's texts and taps, and a download they started
// would look its host up in whichever later test runs the loop.
pf::Ref<InfoSummary> live(const std::string& item, bool subscribed = false) {
    // `item` is spliced raw into the single live entry, right after its time label, so it must be
    // JSON fields without a leading comma. `subscribed` sets reservedLive, and the time label is
    // what every state text below starts from.
    return summary(R"({"infoType":25,"infoId":"L","reservedLive":)" + std::string(subscribed ? "true" : "false") +
                   R"(,"lives":[{"imageUrl":"","timeLabel":"今晚 20:00",)" + item + "}]}");
}

// Gives the start time in milliseconds, offset from 1.7e9 seconds. For example, startIn(3600)
// yields "startTime":1700003600000.
std::string startIn(double seconds) { return R"("startTime":)" + std::to_string(int64_t((1.7e9 + seconds) * 1000)); }

}  // namespace

// The five cases walk the states 0 to 4: one hour ahead, 100 s ahead, 100 s past, finished without
// a recording, and finished with one. Only state 0 offers a reminder, and only state 3 takes no
// touches, so its tap records nothing.
TEST(LiveHeadView, StatesShowTheirTextsAndTapsAskForPlayOrReminder) {
    struct Case {
        std::string item;
        int32_t state;
        const char* text;
        bool remind, play, touches;
        const char* tap;
    } cases[] = {
        {startIn(3600), 0, "今晚 20:00", true, false, true, "setAlarm 1"},
        {startIn(100), 1, "今晚 20:00 即将开始", false, true, true, "playLive"},
        {startIn(-100), 2, "今晚 20:00火热进行中", false, true, true, "playLive"},
        {startIn(-9000) + R"(,"finished":true)", 3, "已结束", false, false, false, ""},
        {startIn(-9000) + R"(,"finished":true,"recordUrl":"http://v.example/r.mp4")", 4, "今晚 20:00录像已更新", false,
         true, true, "playLive"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh driver and head, so visibility, the screenshot and the recorded
        // calls never carry over between states.
        pftest::UiDriver ui;
        auto head = pf::make<LiveHeadView>(pf::Rect(15, 50, 290, 145));
        auto recorder = pf::make<LiveRecorder>();
        head->setDelegate(recorder);
        ui.window().addSubview(head);
        head->generatorViewWithLiveClass(live(c.item));
        // Visibility is judged after layout, so the head must be in the window and laid out before
        // the remind checks.
        ui.layout();
        EXPECT_EQ(head->liveState(), c.state);
        EXPECT_EQ(head->stateLabel()->text(), c.text) << c.state;
        EXPECT_EQ(ui.isVisible(head->remindBtn()), c.remind) << c.state;
        EXPECT_EQ(ui.isVisible(head->remindLabel()), c.remind) << c.state;
        // The cover button has a normal-state image exactly when a tap starts playback (states 1,
        // 2 and 4).
        EXPECT_EQ(head->coverBtn()->imageForState(pf::Control::StateNormal) != nullptr, c.play) << c.state;
        EXPECT_EQ(head->isUserInteractionEnabled(), c.touches) << c.state;
        ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/LiveHeadView-state" + std::to_string(c.state) +
                    ".png");
        ui.tap(head);
        // State 3 records nothing, so an empty call list is compared as the empty expected text.
        EXPECT_EQ(recorder->calls.empty() ? "" : recorder->calls.back(), std::string(c.tap)) << c.state;
        // A tap never raises an alert here: none of these heads is subscribed, and state 0 asks to
        // set the alarm directly.
        EXPECT_FALSE(pftest::visibleAlert());
    }
}

TEST(LiveHeadView, RemovingAReminderAsksFirst) {
    pftest::UiDriver ui;
    auto head = pf::make<LiveHeadView>(pf::Rect(15, 50, 290, 145));
    auto recorder = pf::make<LiveRecorder>();
    head->setDelegate(recorder);
    ui.window().addSubview(head);
    // The alarm flag is set before the summary is generated, so the remind button starts out
    // selected.
    head->setHasAlarm(true);
    head->generatorViewWithLiveClass(live(startIn(3600), true));
    EXPECT_TRUE(head->remindBtn()->isSelected());
    ASSERT_TRUE(ui.tap(head));
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "删除这条直播的提醒？");
    // Cancelling the alert must reach no delegate call.
    ASSERT_TRUE(pftest::pressAlertButton(ui, "取消"));
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_TRUE(head->hasAlarm()) << "only the host changes the flag";

    ASSERT_TRUE(ui.tap(head));
    // Only confirming the removal sends setAlarm with false, and it does so once.
    ASSERT_TRUE(pftest::pressAlertButton(ui, "删除"));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"setAlarm 0"});
}

TEST(LiveHeadView, WithoutLiveItemsTheViewStaysAsItWas) {
    auto head = pf::make<LiveHeadView>(pf::Rect(0, 0, 290, 145));
    head->generatorViewWithLiveClass(live(startIn(-100)));
    ASSERT_EQ(head->liveState(), 2);
    // A summary without lives leaves the earlier state label in place, yet the head is expected to
    // hold no live object afterwards.
    head->generatorViewWithLiveClass(summary(R"({"infoType":25})"));
    EXPECT_EQ(head->stateLabel()->text(), "今晚 20:00火热进行中");
    EXPECT_FALSE(head->liveObject());
}
