// The pure rules of the timeline's widgets: counter and praise texts, vote shares and bars, the
// open vote's rows reused and its height, clip-button widths and the PK view's three looks.
#include <gtest/gtest.h>

#include <functional>

#include "TimelineTestSupport.h"
#include "model/VoteItem.h"
#include "support/base/Installed.h"
#include "support/ui/UiDriver.h"
#include "timeline/cells/InfoSummaryRadioCell.h"
#include "timeline/widgets/CommentInfoView.h"
#include "timeline/widgets/PKView.h"
#include "timeline/widgets/PraiseButton.h"
#include "timeline/widgets/RadioButton.h"
#include "timeline/widgets/RecordButton.h"
#include "timeline/widgets/VoteFinishView.h"
#include "timeline/widgets/VotingView.h"

namespace {

// Builds a vote list titled 选项1, 选项2, … in order, with the given counts; only the item at index
// selected is marked, and the default -1 marks none.
JVList<VoteItem> items(std::initializer_list<int32_t> counts, int selected = -1) {
    auto list = std::make_shared<std::vector<pf::Ref<VoteItem>>>();
    int i = 0;
    for (int32_t c : counts) {
        auto item = pf::make<VoteItem>();
        item->setTitle("选项" + std::to_string(i + 1));
        item->setCount(c);
        item->setSelected(i == selected);
        list->push_back(item);
        ++i;
    }
    return list;
}

// Keeps only the whole-number percentage of each item that rateItems returns, in list order.
std::vector<int32_t> shares(const JVList<VoteItem>& list, int32_t sum) {
    std::vector<int32_t> out;
    for (const auto& r : VoteFinishView::rateItems(list, sum)) out.push_back(r.rate);
    return out;
}

}  // namespace

// Counts below 10000 print as they are; from 10000 they print whole 万, cut down, so 25999 reads
// 2万. A negative count stays in the comment text but reads 0 in the praise title.
TEST(CounterTexts, PlainBelowTenThousandThenTruncatedWan) {
    const struct {
        int32_t count;
        const char* comment;
        const char* praise;
    } cases[] = {
        {0, "0 评论", "0 称赞"},         {9999, "9999 评论", "9999 称赞"}, {10000, "1万 评论", "1万 称赞"},
        {25999, "2万 评论", "2万 称赞"}, {-3, "-3 评论", "0 称赞"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommentInfoView::countText(c.count, "评论"), c.comment) << c.count;
        EXPECT_EQ(PraiseButton::titleForCount(c.count), c.praise) << c.count;
    }
    EXPECT_EQ(CommentInfoView::countText(10000, "转发"), "1万 转发");
}

TEST(CounterTexts, CommentRowReadsCommentsThenReposts) {
    auto row = pf::make<CommentInfoView>(pf::Rect(5, 0, 310, 30));
    // First argument is the reposts, second the comments; the comment label comes first, the
    // repost icon 10 after its end and the repost label 5 after the icon.
    row->adjustForwardLabel(12000, 7);
    EXPECT_EQ(row->forwardLabel()->text(), "1万 转发");
    EXPECT_EQ(row->commentLabel()->text(), "7 评论");
    EXPECT_LT(row->commentLabel()->frame().maxX(), row->forwardIcon()->frame().origin.x);
    EXPECT_FLOAT_EQ(row->forwardIcon()->frame().origin.x, row->commentLabel()->frame().maxX() + 10);
    EXPECT_FLOAT_EQ(row->forwardLabel()->frame().origin.x, row->forwardIcon()->frame().maxX() + 5);
}

// The button starts at x 275, width 30; after adjusting, its extra width w comes off the left side
// along with 40 more, so its origin moves to 275 - 40 - w.
TEST(PraiseButtonLook, NegativeCountReadsZeroAndButtonGrowsLeftOfItsX) {
    auto button = pf::make<PraiseButton>(pf::Rect(275, 0, 30, 21));
    button->adjustPraiseButton(-5);
    EXPECT_EQ(button->currentTitle(), "0 称赞");
    const float w = button->frame().size.width - 30;
    EXPECT_FLOAT_EQ(button->frame().origin.x, 275 - 40 - w);
    button->setPraise(true);
    EXPECT_TRUE(button->isSelected());
}

// Shares round, then are nudged toward 100: three 1s of 3 round to 33 each, summing 99, so the
// first becomes 34; six 1s of 6 round to 17 each, summing 102, so the first two drop to 16.
TEST(VoteShares, RoundedSharesAreNudgedOnceTowardsOneHundred) {
    const struct {
        JVList<VoteItem> items;
        int32_t sum;
        std::vector<int32_t> expected;
    } cases[] = {
        {items({1, 1, 1}), 3, {34, 33, 33}},
        {items({1, 1, 1, 1, 1, 1}), 6, {16, 16, 17, 17, 17, 17}},
        {items({2, 1}), 3, {67, 33}},
        {items({1, 1}), 2, {50, 50}},
        // Exact shares never move, so a list that does not add up keeps its sum.
        {items({1, 1, 1}), 4, {25, 25, 25}},
        {items({3, 0, 5}), 0, {0, 0, 0}},
        {items({3, 0, 5}), -2, {0, 0, 0}},
        {items({0, 7}), 7, {0, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(shares(c.items, c.sum), c.expected) << c.sum;
}

// The expected lengths fit 2.4 per point cut to a whole number (34 gives 81, 6 gives 14), with any
// share above zero raised to at least 13, and 0 staying 0.
TEST(VoteShares, BarsFollowTheShareWithAMinimumOfThirteen) {
    const struct {
        int32_t share;
        float length;
    } cases[] = {
        {0, 0}, {1, 13}, {5, 13}, {6, 14}, {34, 81}, {100, 240},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(VoteFinishView::barLength(c.share), c.length) << c.share;
}

TEST(VoteFinishView, RowsShowNumberTitleShareAndBar) {
    // Height 0 is passed in; generating rows sets it: three rows give 135 here and two give 90, 45
    // a row.
    auto view = pf::make<VoteFinishView>(pf::Rect(5, 40, 310, 0));
    view->setVoteSum(3);
    view->generatorViewWithItems(items({1, 1, 1}));
    EXPECT_EQ(view->frame(), pf::Rect(5, 40, 310, 135));
    // Rows carry tags from 11 upward, so 11 is the first item; its bar length 81 is barLength(34).
    auto row = pf::cast<VotedProgressView>(view->viewWithTag(11));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->voteTitle()->text(), "1、 选项1");
    EXPECT_EQ(row->rateLabel()->text(), "34%");
    EXPECT_EQ(row->progressView()->frame(), pf::Rect(10, 29, 81, 8));

    // Regenerating reuses the same row objects: the first row now reads 0% with its bar hidden,
    // and the third row, no longer needed, is hidden.
    view->setVoteSum(0);
    view->generatorViewWithItems(items({0, 0}));
    EXPECT_EQ(row->rateLabel()->text(), "0%");
    EXPECT_TRUE(row->progressView()->isHidden());
    EXPECT_TRUE(view->viewWithTag(13)->isHidden());
    EXPECT_FLOAT_EQ(view->frame().size.height, 90);
}

TEST(VotingView, RowsAreReusedAndSurplusHidden) {
    struct Delegate : pf::Object, VotingViewDelegate {
        std::vector<int32_t> votes;
        void joinInVote(int32_t index) override { votes.push_back(index); }
    };
    auto delegate = pf::make<Delegate>();
    auto view = pf::make<VotingView>(pf::Rect(15, 10, 290, 0));
    view->setDelegate(delegate);
    view->generatorViewWithItems(items({0, 0, 0, 0, 0}));
    // Five rows give 190 and three give 110: 30 for the first row and 40 for each further one,
    // which puts the fifth at y 160.
    EXPECT_FLOAT_EQ(view->frame().size.height, 190);
    auto fifth = view->viewWithTag(15);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->frame(), pf::Rect(0, 160, 290, 30));

    view->generatorViewWithItems(items({0, 0, 0}));
    EXPECT_FLOAT_EQ(view->frame().size.height, 110);
    // The shorter list reuses the fifth row's view and hides it, so rows are never removed.
    EXPECT_EQ(view->viewWithTag(15), fifth);
    EXPECT_TRUE(fifth->isHidden());
    EXPECT_TRUE(view->viewWithTag(14)->isHidden());
    auto third = pf::cast<VoteButton>(view->viewWithTag(13));
    EXPECT_FALSE(third->isHidden());
    // Unlike the finished view's title, there is no space after 、 here.
    EXPECT_EQ(third->voteTitle()->text(), "3、选项3");

    third->sendActionsForControlEvents(pf::Control::TouchUpInside);
    // The button tagged 13 reports index 2: the delegate gets the item's zero-based index.
    EXPECT_EQ(delegate->votes, std::vector<int32_t>{2});

    // An empty list changes nothing, not even the height.
    view->generatorViewWithItems(items({}));
    EXPECT_FLOAT_EQ(view->frame().size.height, 110);
    EXPECT_FALSE(third->isHidden());
    EXPECT_FLOAT_EQ(VotingView::getVotingViewHeight(items({0, 0, 0})), 110);
    EXPECT_FLOAT_EQ(VoteFinishView::getVoteFinishViewHeight(items({0, 0, 0})), 135);
}

// Clip length in milliseconds sets the width from 45 at zero up to a cap of 250, reached at 120000
// and kept beyond. The image's right inset stays width - 35 and the left edge stays at 15.
TEST(RecordButton, WidthGrowsWithTheClipAndRateIsClamped) {
    const struct {
        float ms;
        float width;
    } clips[] = {
        {0, 45}, {30000, 123.45f}, {60000, 189.96f}, {120000, 250}, {200000, 250},
    };
    auto button = pf::make<RecordButton>(pf::Rect(15, 0, 45, 28));
    for (const auto& c : clips) {
        button->adjustRecordBtnLenght(c.ms);
        EXPECT_NEAR(button->frame().size.width, c.width, 0.01f) << c.ms;
        EXPECT_FLOAT_EQ(button->imageEdgeInsets().right, button->frame().size.width - 35);
        EXPECT_FLOAT_EQ(button->frame().origin.x, 15);
    }
    const struct {
        float rate;
        float width;
    } rates[] = {{0.1f, 45}, {0.5f, 125}, {2, 250}};
    for (const auto& r : rates) {
        button->setRate(r.rate);
        EXPECT_FLOAT_EQ(button->frame().size.width, r.width) << r.rate;
    }
}

// The radio bar is as wide as its row: its background stretches only in its plain middle, so the
// wave mark stays one small mark on the left and the title's strip lies on the plain fill. Both
// places that draw the bar: the bar of a quoted info or a detail block, and the timeline's row.
TEST(RadioButton, BackgroundStretchesOnlyItsPlainMiddle) {
    // The timeline row lays out texts, so the real measurer is installed for the whole test and
    // removed when it ends.
    const pftest::Installed measurer(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                     std::make_shared<RichInfoTextMeasurer>());
    const struct {
        const char* place;
        // Each case builds its bar on a fresh driver and returns the background image view; keep
        // holds the table for as long as the case runs.
        std::function<pf::Ref<pf::ImageView>(pftest::UiDriver&, pf::Ref<pf::Object>&)> show;
    } cases[] = {
        {"radio bar",
         [](pftest::UiDriver& ui, pf::Ref<pf::Object>&) {
             auto bar = pf::make<RadioButton>(pf::Rect(10, 100, 280, 35));
             ui.window().addSubview(bar);
             return bar->bgView();
         }},
        {"timeline row",
         [](pftest::UiDriver& ui, pf::Ref<pf::Object>& keep) {
             auto table = tltest::TimelineTable::in(ui);
             keep = table;
             table->show({tltest::summary(
                 R"({"infoType":23,"infoId":"r1","title":"电台","radios":[{"title":"赛事电台","url":"http://r.example/1"}]})")});
             auto cell = table->cell<InfoSummaryRadioCell>(0);
             return cell ? cell->radioBG() : nullptr;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        pftest::UiDriver ui;
        pf::Ref<pf::Object> keep;
        auto bg = c.show(ui, keep);
        ui.layout();
        ASSERT_TRUE(bg && bg->image());
        EXPECT_TRUE(bg->image()->isResizable());
        // The station's title is drawn in a blue like the mark's: hidden, only the mark is blue.
        for (const auto& v : bg->superview()->subviews())
            if (v != bg) v->setHidden(true);
        auto screen = ui.renderScreen();
        ASSERT_TRUE(screen);
        // Screen pixels per window point, so point offsets inside the bar can be sampled on the
        // rendered screen.
        const float scale = float(screen->pixelWidth()) / ui.window().bounds().size.width;
        const pf::Rect r = bg->convertRect(bg->bounds(), &ui.window());
        auto at = [&](float x, float y) {
            return screen->pixelAt(int((r.origin.x + x) * scale), int((r.origin.y + y) * scale));
        };
        auto isMark = [](pf::Image::Pixel p) { return p.b > 200 && p.r < 120; };  // the mark's blue stroke
        const float mid = r.size.height / 2;
        int markColumns = 0;
        // Scans the bar's middle line, 2 points in from each edge, counting columns drawn in the
        // mark's blue.
        for (float x = 2; x < r.size.width - 2; x += 1) markColumns += isMark(at(x, mid));
        EXPECT_GT(markColumns, 0) << "the mark shows";
        EXPECT_LE(markColumns, 8) << "the mark is not smeared across the bar";
        // Points spread along the bar must show plain fill, so a stretched mark would fail even if
        // it stayed under 8 columns.
        for (float x : {40.f, 100.f, 160.f, 220.f}) EXPECT_FALSE(isMark(at(x, mid))) << x;
    }
}
