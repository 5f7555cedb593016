// The follow and fan lists against the portal as 云中漫步: the first page, the page states by
// reply size and the next page's maxTime, the empty texts, the fans counter cleared, a failure.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "support/timeline/InfoLists.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "people/screens/users/JVMeRelationListViewController.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

using namespace tltest;

namespace {

class RelationListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // Queues a portal fault for path whose reply data is {"list": list}; resCode 0 is the success
    // reply, and a code such as 500 makes the reply a failure.
    void reply(const std::string& path, pf::Array list, int resCode = 0) {
        portal::Fault f;
        f.path = path;
        f.resCode = resCode;
        f.data = pf::Value(pf::Dictionary{{"list", pf::Value(std::move(list))}});
        portal().get().addFault(f);
    }
    // Collects the params of each logged request whose apiPath equals path, in log order, so index
    // 1 is the second request sent to that path.
    std::vector<pf::Dictionary> requests(const std::string& path) {
        std::vector<pf::Dictionary> out;
        for (const auto& r : portal().get().requestLog())
            if (r.apiPath == path) out.push_back(r.params);
        return out;
    }
    // Records only unread-count posts; the tests count them to see when the fans counter is
    // cleared.
    NotificationLog log{kNotificationPopoUnreadCount};
};

// A page of users as the server sends them, the i-th with the time 1700000000000 − i s.
pf::Array usersPage(size_t n, size_t from = 0) {
    // Example: usersPage(24, 25) gives ids 20025 to 20048 with times 1700000000000 − 25000 down to
    // − 48000. A second page therefore continues the first page's order without repeating a user.
    pf::Array rows;
    for (size_t i = from; i < from + n; ++i)
        rows.push_back(pf::Value(pf::Dictionary{{"userId", std::to_string(20000 + i)},
                                                {"nickname", "玩家" + std::to_string(i)},
                                                {"time", int64_t(1700000000000) - int64_t(i) * 1000}}));
    return rows;
}

// No reply is queued, so the portal's own follow list answers. The first request asks for 25 rows
// and sends no maxTime, and the follow list posts no unread-count change.
TEST_F(RelationListTest, TheFollowListShowsItsFirstPage) {
    auto screen = show(pf::make<JVMeRelationListViewController>(JVMeRelationListViewController::Follows));
    ASSERT_FALSE(screen->table()->dataSource().empty());
    EXPECT_TRUE(ui().findByText("我的关注"));
    auto sent = requests("/user/getFollowList.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(pf::Value(sent[0])["count"].intValue(), 25);
    EXPECT_FALSE(pf::Value(sent[0]).has("maxTime"));
    EXPECT_EQ(log.posts.size(), 0u);
    writeScreenshot("JVMeRelationListViewController-loaded");
}

// A 25-row reply is a full page: load-more state stays 0 and the load-more cell is shown. The
// 24-row second page is short, so hasMoreData turns false and the state becomes 3.
TEST_F(RelationListTest, PagesFollowTheReplySize) {
    reply("/user/getFansList.json", usersPage(25));
    auto screen = show(pf::make<JVMeRelationListViewController>(JVMeRelationListViewController::Fans));
    ASSERT_EQ(screen->sortDataArray().size(), 25u);
    EXPECT_EQ(screen->table()->loadMoreState(), 0);
    EXPECT_TRUE(screen->table()->needShowLoadMoreCell());

    reply("/user/getFansList.json", usersPage(24, 25));
    screen->tableLoadMoreTriggered(*screen->table()->tableView(), {});
    runUntilIdle();
    auto sent = requests("/user/getFansList.json");
    ASSERT_EQ(sent.size(), 2u);
    // maxTime is the time of the last row received: row 24 has 1700000000000 − 24 × 1000 =
    // 1699999976000.
    EXPECT_EQ(pf::Value(sent[1])["maxTime"].longLongValue(), int64_t(1700000000000) - 24 * 1000);
    EXPECT_EQ(screen->sortDataArray().size(), 49u);
    EXPECT_FALSE(screen->hasMoreData());
    EXPECT_FALSE(screen->table()->needShowLoadMoreCell());
    EXPECT_EQ(screen->table()->loadMoreState(), 3);
    // No more: later calls only say so.
    screen->loadMoreData();
    runUntilIdle();
    EXPECT_EQ(requests("/user/getFansList.json").size(), 2u);
    EXPECT_EQ(log.posts.size(), 2u);  // the fans counter cleared after each page
}

// Each case sets the unread fans count to 7 and clears the log before showing an empty list. Only
// the fans case posts, once, with empty userInfo, and drops the count to 0.
TEST_F(RelationListTest, EmptyListsSayWhyAndTheFansListClearsItsCounter) {
    const struct {
        int32_t type;
        const char* path;
        const char* text;
        size_t posts;
    } cases[] = {
        {JVMeRelationListViewController::Follows, "/user/getFollowList.json", "你还没有关注任何人", 0},
        {JVMeRelationListViewController::Fans, "/user/getFansList.json", "你还没有粉丝,是不是头像不够萌？", 1},
    };
    for (const auto& c : cases) {
        ApiServices::currentRunInfo().setUnreadFansCount(7);
        log.posts.clear();
        reply(c.path, {});
        auto screen = show(pf::make<JVMeRelationListViewController>(c.type));
        EXPECT_TRUE(ui().findByText(c.text)) << c.text;
        EXPECT_TRUE(screen->table()->dataSource().empty());
        EXPECT_EQ(log.posts.size(), c.posts) << c.text;
        if (c.posts) {
            EXPECT_EQ(ApiServices::currentRunInfo().unreadFansCount(), 0);
            EXPECT_TRUE(log.posts[0].userInfo.empty());
            writeScreenshot("JVMeRelationListViewController-empty");
        }
        // Closes the screen before the next case, so findByText sees only that case's screen.
        leaveScreens();
    }
}

// A 500 on the first fans page leaves load-more state 2 and no rows, and posts no unread-count
// change.
TEST_F(RelationListTest, AFailedFirstPageShowsTheError) {
    log.posts.clear();
    reply("/user/getFansList.json", {}, 500);
    auto screen = show(pf::make<JVMeRelationListViewController>(JVMeRelationListViewController::Fans));
    EXPECT_EQ(screen->table()->loadMoreState(), 2);
    EXPECT_TRUE(screen->sortDataArray().empty());
    EXPECT_EQ(log.posts.size(), 0u);
    writeScreenshot("JVMeRelationListViewController-failed");
}

}  // namespace
