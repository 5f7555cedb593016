// The comments and praises lists against the portal as 云中漫步: the first page and the counter
// it clears, the page states by reply size (24 rows: no more, and later load-mores are ignored
// until a refresh), an empty list's text.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "support/timeline/InfoLists.h"
#include "api/RunInfo.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "people/screens/messages/JVMePraiseAndCommentInfoListViewController.h"
#include "people/screens/messages/cells/JVCommentMeTableCell.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "people/screens/messages/MessageNotifications.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

using namespace tltest;

namespace {

class PraiseAndCommentListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // The list type is set before show, so the first request already targets that list.
    pf::Ref<JVMePraiseAndCommentInfoListViewController> open(int32_t type) {
        auto screen = pf::make<JVMePraiseAndCommentInfoListViewController>();
        screen->setListType(type);
        return show(screen);
    }
    // Adds each bool match as 0 or 1 to count the logged requests to path.
    size_t asked(const std::string& path) {
        size_t n = 0;
        for (const auto& r : portal().get().requestLog()) n += r.apiPath == path;
        return n;
    }
    AppTextMeasurer measurer;
    // Records the popo unread-count posts that a list sends when it clears its counter.
    NotificationLog log{kNotificationPopoUnreadCount};
};

TEST_F(PraiseAndCommentListTest, EachListClearsItsCounter) {
    const struct {
        int32_t type;
        const char* key;
        const char* title;
        const char* shot;
    } cases[] = {
        {JVMePraiseAndCommentInfoListViewController::Comments, kKeyOfCommentCount, "评论我",
         "JVMePraiseAndCommentInfoListViewController-comments"},
        {JVMePraiseAndCommentInfoListViewController::Praises, kKeyOfPraiseCount, "赞我",
         "JVMePraiseAndCommentInfoListViewController-praises"},
    };
    for (const auto& c : cases) {
        // Both counters are reset to 4 and the log is cleared per case, so each open must post
        // exactly once and clear only its own counter.
        ApiServices::currentRunInfo().setUnreadCommentCount(4);
        ApiServices::currentRunInfo().setUnreadPraiseCount(4);
        log.posts.clear();
        auto screen = open(c.type);
        EXPECT_FALSE(screen->currentTable()->dataSource().empty()) << c.title;
        EXPECT_TRUE(ui().findByText(c.title));
        ASSERT_EQ(log.posts.size(), 1u) << c.title;
        EXPECT_EQ(pf::Value(log.posts[0].userInfo)[c.key].intValue(), 0);
        // Type 2 reads the comment counter; the other case reads the praise counter.
        EXPECT_EQ(c.type == 2 ? ApiServices::currentRunInfo().unreadCommentCount()
                              : ApiServices::currentRunInfo().unreadPraiseCount(),
                  0);
        writeScreenshot(c.shot);
        // Leaves the screen so the next case opens a fresh list.
        leaveScreens();
    }
}

TEST_F(PraiseAndCommentListTest, AShortPageEndsTheListUntilARefresh) {
    auto screen = open(JVMePraiseAndCommentInfoListViewController::Comments);
    // Fewer than 25 rows is a short page, which puts the table in state 3, the end of the list.
    ASSERT_LT(screen->currentTable()->dataSource().size(), 25u);
    EXPECT_EQ(screen->currentTable()->loadMoreState(), 3);
    const size_t before = asked("/message/comment_discuss_list.json");
    // In state 3 a load-more sends no request.
    screen->loadMoreData(screen->currentTable()->dataSource()[0]);
    runUntilIdle();
    EXPECT_EQ(asked("/message/comment_discuss_list.json"), before);
    // A refresh asks the portal again even after the end; the fast-forward lets the refresh finish
    // before the log is counted.
    screen->tableRefreshTriggered(*screen->currentTable()->tableView());
    runUntilIdle();
    fastForwardBy(1);
    EXPECT_EQ(asked("/message/comment_discuss_list.json"), before + 1);
}

TEST_F(PraiseAndCommentListTest, AnEmptyListSaysSo) {
    portal::Fault empty;
    empty.path = "/message/praised_list.json";
    empty.resCode = 0;
    empty.data = pf::Value(pf::Dictionary{{"list", pf::Value(pf::Array())}});
    portal().get().addFault(empty);
    open(JVMePraiseAndCommentInfoListViewController::Praises);
    EXPECT_TRUE(ui().findByText("还没有人赞你"));
    writeScreenshot("JVMePraiseAndCommentInfoListViewController-empty");
}

}  // namespace

namespace {

TEST_F(PraiseAndCommentListTest, TheCommentRow) {
    auto me = ApiServices::currentRunInfo().user();
    ASSERT_TRUE(me);
    auto stale = pf::make<JVUser>();
    stale->setUserId(me->userId());
    stale->setNickname("旧名字");
    auto other = pf::make<JVUser>();
    other->setUserId("42");
    other->setNickname("路人");
    auto comment = pf::make<Comment>();
    comment->setText("写得不错");
    comment->setUser(stale);
    // The expected text height uses the timeline content font size and a width of 290. The row
    // adds 65 to it without an info, and 70 plus the info block's height at width 300 with one.
    const float text = CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
        "写得不错", true, int32_t(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineContentSize")),
        290);
    EXPECT_FLOAT_EQ(JVCommentMeTableCell::heightForComment(*comment), text + 65);
    auto info = InfoSummary::infoSummaryWithDictionary(
        pf::Value(pf::Dictionary{{"infoId", "5001"}, {"infoType", 10}, {"digest", "被评论的讨论"}, {"time", 1}}));
    ASSERT_TRUE(info);
    comment->setInfo(info);
    EXPECT_FLOAT_EQ(JVCommentMeTableCell::heightForComment(*comment),
                    text + 70 + InfoSummaryOriginalInfoView::getOriginalInfoHeight(info, 300));

    auto cell = pf::make<JVCommentMeTableCell>();
    cell->fillWithComment(comment);
    // A comment whose user has the signed-in id shows the session user's current nickname, not the
    // older one stored on the comment.
    EXPECT_EQ(cell->userView()->nickName()->text(), me->nickname());  // the signed-in user's own, fresh
    EXPECT_FALSE(cell->originalArea()->isHidden());
    const struct {
        int32_t attr;
        bool v, type;
    } badges[] = {{6, true, false}, {1, false, true}, {2, false, true}, {0, false, false}};
    for (const auto& b : badges) {
        other->setUserAttr(b.attr);
        comment->setUser(other);
        // The info is cleared on each pass, so the original area must hide when the cell is
        // refilled.
        comment->setInfo(nullptr);
        cell->fillWithComment(comment);
        EXPECT_EQ(cell->userView()->nickName()->text(), "路人");
        EXPECT_EQ(!cell->userView()->vImage()->isHidden(), b.v) << b.attr;
        EXPECT_EQ(!cell->userView()->userTypeView()->isHidden(), b.type) << b.attr;
        EXPECT_TRUE(cell->originalArea()->isHidden());
    }
}

}  // namespace
