// The @-me screen against the portal's mentions of 云中漫步, with stand-ins of the comment row and
// the drop-down: the first page and the counter it clears, the comment page first when only
// comments are unread, the drop-down, page states by reply size, an empty refresh and a failure.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "model/DiscussInfoSummary.h"

#include "support/timeline/InfoLists.h"
#include "api/RunInfo.h"
#include "model/Comment.h"
#include "model/ModelNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/ui/Label.h"
#include "timeline/JVMeAtMeInfoListViewController.h"

using namespace tltest;

// What the betting subsystem will register: one row per title, a tick on the selected one.
class JVGroupSelectView : public pf::View, public JVGroupSelectViewContract {
public:
    // One 150×30 label per title, stacked 30 points apart: the third title sits at y=60.
    void initWithTitleArray(const std::vector<std::string>& titles) override {
        for (size_t i = 0; i < titles.size(); ++i) {
            auto label = pf::make<pf::Label>(pf::Rect(0, float(i) * 30, 150, 30));
            label->setText(titles[i]);
            label->setTextAlignment(pf::TextAlignment::Center);
            label->setBackgroundColor(pf::Color(0.15f, 0.17f, 0.2f, 0.95f));
            label->setTextColor(pf::Color::white());
            addSubview(label);
        }
    }
    void setGroupDelegate(pf::Weak<JVGoupViewDelegate> d) override { delegate_ = d; }
    // The selection is stored before the delegate is told, so a delegate reading selectedIndex in
    // its callback sees the new row; with the delegate gone, only the selection changes.
    void clickButtonAtIndex(int32_t index) override {
        selected_ = index;
        if (auto d = delegate_.lock()) d->groupViewDidSelectRow(*this, index);
    }
    int32_t selectedIndex() const override { return selected_; }

private:
    pf::Weak<JVGoupViewDelegate> delegate_;
    int32_t selected_ = 0;
};
// Runs during static initialisation, before any test; the comma expression yields a bool so the
// registration can initialise a constant.
const bool kSelectViewRegistered = (pf::ClassRegistry::add<JVGroupSelectView, pf::Object>(), true);

namespace {

class AtMeScreenTest : public pftest::ScreenTest {
protected:
    // Two unread discussions and three unread comments, the counts the tests later see cleared or
    // kept.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        ApiServices::currentRunInfo().setUnreadMentionDiscussCount(2);
        ApiServices::currentRunInfo().setUnreadMentionCommentCount(3);
    }
    // The "type" parameter of each mention-list request, in request order; opening on discussions
    // asks for "1", the comment page for "2".
    std::vector<std::string> requestedTypes() {
        std::vector<std::string> out;
        for (const auto& r : portal().get().requestLog())
            if (r.apiPath == "/message/at_discuss_list.json") out.push_back(pf::Value(r.params)["type"].stringValue());
        return out;
    }
    // Built with the fixture, before SetUp, so they cover the whole test; the log records posts of
    // the unread-count notification.
    AppTextMeasurer measurer;
    InstalledRouter routing;
    NotificationLog log{kNotificationPopoUnreadCount};
};

// Ids x0 to x(n-1), times falling from 1000000 so row 0 is newest: n=3 gives 1000000, 999999,
// 999998.
pf::Ref<ZVTaskResult> pageOf(size_t n) {
    pf::Array rows;
    for (size_t i = 0; i < n; ++i)
        rows.push_back(pf::Value(pf::Ref<pf::Object>(InfoSummary::infoSummaryWithDictionary(*pf::Json::parse(
            R"({"infoId":"x)" + std::to_string(i) + R"(","infoType":10,"digest":"第)" + std::to_string(i) +
            R"(条","time":)" + std::to_string(1000000 - i) + R"(,"user":{"userId":"u","nickname":"小鱼"}})")))));
    return ZVTaskResult::successResultWithData(pf::Value(rows));
}

// Six rows fill less than a page, so state 3 with no load-more row; only the discussion counter is
// cleared, in one notification.
TEST_F(AtMeScreenTest, OpensOnTheDiscussionsAndClearsTheirCounter) {
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    EXPECT_EQ(requestedTypes(), std::vector<std::string>{"1"});
    auto& list = *screen->infoTable();
    ASSERT_EQ(list.dataSource().size(), 6u);
    EXPECT_EQ(list.loadMoreState(), 3);
    EXPECT_FALSE(list.needShowLoadMoreCell());
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMentionDiscussCount(), 0);
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMentionCommentCount(), 3);
    ASSERT_EQ(log.posts.size(), 1u);
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfAtmeDiscussCount].intValue(), 0);
    EXPECT_TRUE(ui().findByText("@我的讨论"));
    writeScreenshot("JVMeAtMeInfoListViewController-loaded");
    // A discussion quoting an info, with its box drawn whole.
    for (size_t i = 0; i < list.dataSource().size(); ++i)
        if (auto d = pf::cast<DiscussInfoSummary>(list.dataSource()[i].asObject()); d && d->originInfo()) {
            // Scrolls without animation to the first discussion quoting another info, so its quote
            // box is on screen for the next picture.
            list.tableView()->scrollToRowAtIndexPath(pf::IndexPath(0, int32_t(i)), pf::TableView::ScrollPosition::Top,
                                                     false);
            break;
        }
    // Lays out the table so the scrolled cells are placed before the screenshot is taken.
    list.tableView()->layoutIfNeeded();
    writeScreenshot("JVMeAtMeInfoListViewController-quote");
    // Back to the top before the drop-down steps.
    list.tableView()->setContentOffset({0, 0});

    // The drop-down: open, then the comment page.
    ui().tap(screen->groupSelectBtn());
    EXPECT_TRUE(screen->groupSelectView()->superview());
    writeScreenshot("JVMeAtMeInfoListViewController-dropdown");
    // Picks row 1 as the drop-down itself would, through the contract and the delegate;
    // runUntilIdle lets the comment page's request finish.
    dynamic_cast<JVGroupSelectViewContract&>(*screen->groupSelectView()).clickButtonAtIndex(1);
    runUntilIdle();
    EXPECT_FALSE(screen->groupSelectView()->superview());
    EXPECT_EQ(screen->groupSelectBtn()->currentTitle(), "@我的评论");
    EXPECT_EQ(requestedTypes(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(screen->commentTable()->dataSource().size(), 3u);
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMentionCommentCount(), 0);
    EXPECT_EQ(pf::Value(log.posts.back().userInfo)[kKeyOfAtmeCommentCount].intValue(), 0);
    writeScreenshot("JVMeAtMeInfoListViewController-comments");
}

// With no unread discussions and three unread comments, the screen opens on the comment page.
TEST_F(AtMeScreenTest, OnlyUnreadCommentsOpenTheCommentPageFirst) {
    ApiServices::currentRunInfo().setUnreadMentionDiscussCount(0);
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    EXPECT_EQ(screen->selectedIndex(), 1);
    EXPECT_EQ(screen->currentTable(), pf::Ref<JVTable_Base>(screen->commentTable()));
    auto types = requestedTypes();
    // Sorted because the order of the two first-page requests is not what this test checks.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"1", "2"}));  // the discussions still load behind
}

// A reply clears the counter of its own page, whichever page is selected when it comes.
TEST_F(AtMeScreenTest, AReplyClearsTheCounterOfItsOwnPage) {
    // Counters are reset to 5 and 7 before each reply, so the page not replied to keeps its value:
    // comments selected plus a discussion reply gives 0 and 7.
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    const struct {
        int32_t selected;  // the drop-down row selected when the reply comes
        bool discussReply;
        int32_t discussAfter, commentAfter;
        const char* key;
    } cases[] = {
        {1, true, 0, 7, kKeyOfAtmeDiscussCount},
        {0, false, 5, 0, kKeyOfAtmeCommentCount},
        {0, true, 0, 7, kKeyOfAtmeDiscussCount},
        {1, false, 5, 0, kKeyOfAtmeCommentCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + (c.discussReply ? " discussions" : " comments"));
        dynamic_cast<JVGroupSelectViewContract&>(*screen->groupSelectView()).clickButtonAtIndex(c.selected);
        runUntilIdle();
        ASSERT_EQ(screen->selectedIndex(), c.selected);
        ApiServices::currentRunInfo().setUnreadMentionDiscussCount(5);
        ApiServices::currentRunInfo().setUnreadMentionCommentCount(7);
        log.posts.clear();
        // An empty comment page is enough, since only the counters and the notification are
        // checked.
        if (c.discussReply) screen->dataReturnAtDiscuss(pageOf(3), {});
        else screen->dataReturnAtComment(ZVTaskResult::successResultWithData(pf::Value(pf::Array{})), {});
        EXPECT_EQ(ApiServices::currentRunInfo().unreadMentionDiscussCount(), c.discussAfter);
        EXPECT_EQ(ApiServices::currentRunInfo().unreadMentionCommentCount(), c.commentAfter);
        ASSERT_EQ(log.posts.size(), 1u);
        EXPECT_TRUE(pf::Value(log.posts[0].userInfo).has(c.key));
    }
}

// The fake button appears with the drop-down; tapping it removes both.
TEST_F(AtMeScreenTest, TouchingThePageClosesTheDropDown) {
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    ui().tap(screen->groupSelectBtn());
    ASSERT_TRUE(screen->fakeButton()->superview());
    ui().tap(screen->fakeButton());
    EXPECT_FALSE(screen->groupSelectView()->superview());
    EXPECT_FALSE(screen->fakeButton()->superview());
}

// Each case starts from no rows and state 0. A full 25-row reply leaves state 0 with a load-more
// row; 24 rows end the list with state 3.
TEST_F(AtMeScreenTest, PageStatesFollowTheReplySize) {
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    const struct {
        size_t rows;
        int state;
        bool loadMoreRow;
    } cases[] = {{25, 0, true}, {24, 3, false}};
    for (const auto& c : cases) {
        screen->infoTable()->setDataSource({});
        screen->infoTable()->setLoadMoreState(0);
        screen->dataReturnAtDiscuss(pageOf(c.rows), {});
        EXPECT_EQ(screen->infoTable()->loadMoreState(), c.state) << c.rows;
        EXPECT_EQ(screen->infoTable()->needShowLoadMoreCell(), c.loadMoreRow) << c.rows;
    }
    // State 3 asks for nothing more until a pull refresh.
    portal().get().clearRequestLog();
    screen->loadMoreDiscuss(screen->infoTable()->dataSource()[0]);
    runUntilIdle();
    EXPECT_TRUE(requestedTypes().empty());
}

TEST_F(AtMeScreenTest, AnEmptyRefreshEmptiesThePageAndEndsThePull) {
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    ASSERT_FALSE(screen->infoTable()->dataSource().empty());
    // A success code with an empty list gives a reply with no rows, unlike the failure test.
    portal::Fault empty;
    empty.path = "/message/at_discuss_list.json";
    empty.resCode = 0;
    empty.data = pf::Value(pf::Dictionary{{"list", pf::Value(pf::Array())}});
    portal().get().addFault(empty);
    screen->tableRefreshTriggered(*screen->infoTable()->tableView());
    runUntilIdle();
    // One second on the clock so timed work started by the reply can run before the checks.
    fastForwardBy(1);
    EXPECT_TRUE(screen->infoTable()->dataSource().empty());
    EXPECT_TRUE(ui().findByText("还没有@你的讨论"));
    EXPECT_FALSE(screen->infoTable()->tableView()->pullListIsRefreshing());
    writeScreenshot("JVMeAtMeInfoListViewController-empty");
}

// The fault is added before show, so the very first page request fails: state 2, no counter
// notification, and the discussion count stays 2.
TEST_F(AtMeScreenTest, AFailedPageCanBeAskedAgain) {
    portal::Fault fault;
    fault.path = "/message/at_discuss_list.json";
    fault.resCode = 999;
    portal().get().addFault(fault);
    auto screen = show(pf::make<JVMeAtMeInfoListViewController>());
    EXPECT_EQ(screen->infoTable()->loadMoreState(), 2);
    EXPECT_TRUE(log.posts.empty());
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMentionDiscussCount(), 2);
    writeScreenshot("JVMeAtMeInfoListViewController-failed");
    // The retry is expected to get the full six rows.
    screen->retryLoadingDiscuss();
    runUntilIdle();
    EXPECT_EQ(screen->infoTable()->dataSource().size(), 6u);
}

// Creation by class name must yield this controller type.
TEST_F(AtMeScreenTest, OpensByClassNameForTheMeTab) {
    EXPECT_TRUE(pf::cast<JVMeAtMeInfoListViewController>(pf::ClassRegistry::create("JVMeAtMeInfoListViewController")));
}

}  // namespace
