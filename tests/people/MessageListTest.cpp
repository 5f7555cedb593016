// The me tab's message lists against the portal as 云中漫步: the conversations (the page size
// deciding the load-more row, replaced on every appearance, a read conversation lowering the
// letter count but never below 0), the notices (the whole list, load-more ignored, the counter
// cleared) and the friend news by ids.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "support/timeline/InfoLists.h"
#include "api/RunInfo.h"
#include "model/Conversation.h"
#include "people/screens/messages/JVMeMsgListViewController.h"
#include "people/screens/messages/MessageNotifications.h"
#include "people/screens/messages/conversation/JVMeConversationViewController.h"
#include "people/screens/users/JVMeFriendsListViewController.h"
#include "pf/ui/NavigationController.h"
#include "support/screens/Routers.h"
#include "ui/JVRouter.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "ui/ScreenServices.h"

using namespace tltest;

namespace {

class MessageListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // Returns the parameters of each logged request to path, in the order sent, so back() is the
    // latest.
    std::vector<pf::Dictionary> requests(const std::string& path) {
        std::vector<pf::Dictionary> out;
        for (const auto& r : portal().get().requestLog())
            if (r.apiPath == path) out.push_back(r.params);
        return out;
    }
    // Queues a successful reply (resCode 0) of n conversations. Each one has one unread letter, a
    // peer id of 20000 + i, and a createTime one second earlier than the row before it, so the
    // rows sort newest first.
    void conversations(size_t n) {
        pf::Array list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(pf::Value(pf::Dictionary{
                {"user", pf::Value(pf::Dictionary{{"userId", std::to_string(20000 + i)},
                                                  {"nickname", "玩家" + std::to_string(i)}})},
                {"letter", pf::Value(pf::Dictionary{{"id", std::to_string(i)},
                                                    {"msg", "你好"},
                                                    {"type", 1},
                                                    {"createTime", int64_t(1700000000000) - int64_t(i) * 1000}})},
                {"unReadCount", 1}}));
        portal::Fault f;
        f.path = "/message/private_list.json";
        f.resCode = 0;
        f.data = pf::Value(pf::Dictionary{{"list", pf::Value(std::move(list))}});
        portal().get().addFault(f);
    }
    // Records every popo unread-count post, so each test can check exactly what a list sent to the
    // me tab.
    NotificationLog log{kNotificationPopoUnreadCount};
};

TEST_F(MessageListTest, ConversationsPageAndReplaceOnEveryAppearance) {
    auto screen = show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::PrivateMessages));
    // The seeded portal data gives at least 3 conversations, and the count is kept as first.
    ASSERT_GE(screen->sortDataArray().size(), 3u);
    EXPECT_TRUE(ui().findByText("私信"));
    writeScreenshot("JVMeMsgListViewController-loaded");
    const size_t first = screen->sortDataArray().size();

    const struct {
        size_t rows;
        bool loadMoreRow;
        int state;
    } cases[] = {{25, true, 0}, {24, false, 3}};
    for (const auto& c : cases) {
        conversations(c.rows);
        // Each appearance reloads the first page and replaces the rows, so the size equals the
        // reply size, not the sum.
        screen->viewWillAppear(false);  // back from a conversation: the first page again
        runUntilIdle();
        EXPECT_EQ(screen->sortDataArray().size(), c.rows) << c.rows;
        EXPECT_EQ(screen->table()->needShowLoadMoreCell(), c.loadMoreRow) << c.rows;
        EXPECT_EQ(screen->table()->loadMoreState(), c.state) << c.rows;
        // The latest request carries no maxTime, so it asks for the first page rather than
        // continuing from the oldest row.
        EXPECT_FALSE(pf::Value(requests("/message/private_list.json").back()).has("maxTime")) << c.rows;
    }
    EXPECT_NE(first, 0u);
}

TEST_F(MessageListTest, AReadConversationLowersTheLetterCountNotBelowZero) {
    auto screen = show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::PrivateMessages));
    auto c = pf::cast<Conversation>(screen->sortDataArray()[0].asObject());
    ASSERT_TRUE(c);
    // The conversation's 3 unread letters exceed the session's 2. The count would become 2 - 3 =
    // -1, so it is held at 0.
    c->setUnreadCount(3);
    ApiServices::currentRunInfo().setUnreadMessageCount(2);
    log.posts.clear();
    pf::NotificationCenter::defaultCenter().post(kNotificationUnreadPrivateMessageGot, {},
                                                 {{kKeyOfUserId, c->user()->userId()}});
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMessageCount(), 0);
    // Exactly one post, carrying only the letter key, so only the Message bubble on the tab
    // changes.
    ASSERT_EQ(log.posts.size(), 1u);
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfLetterCount].intValue(), 0);
    EXPECT_EQ(log.posts[0].userInfo.size(), 1u);
    // The conversation's own unread count is cleared as well.
    EXPECT_EQ(c->unreadCount(), 0);
    // Without the key, or for a peer not listed, nothing happens.
    pf::NotificationCenter::defaultCenter().post(kNotificationUnreadPrivateMessageGot);
    pf::NotificationCenter::defaultCenter().post(kNotificationUnreadPrivateMessageGot, {}, {{kKeyOfUserId, "nobody"}});
    EXPECT_EQ(log.posts.size(), 1u);
}

TEST_F(MessageListTest, NoticesAreTheWholeListAndClearTheirCounter) {
    ApiServices::currentRunInfo().setUnreadNoticeCount(3);
    auto screen = show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::Notices));
    const size_t shown = screen->sortDataArray().size();
    ASSERT_GT(shown, 0u);
    // Opening the notices clears the session counter and posts the advice key as 0.
    EXPECT_EQ(ApiServices::currentRunInfo().unreadNoticeCount(), 0);
    EXPECT_EQ(pf::Value(log.posts.back().userInfo)[kKeyOfAdviceCount].intValue(), 0);
    writeScreenshot("JVMeMsgListViewController-notices");
    const size_t asked = requests("/message/advice_list.json").size();
    // A load-more on notices sends no request, because the whole list comes in one reply.
    screen->tableLoadMoreTriggered(*screen->table()->tableView(), {});
    runUntilIdle();
    EXPECT_EQ(requests("/message/advice_list.json").size(), asked);
    screen->viewWillAppear(false);
    runUntilIdle();
    // A second appearance replaces the rows rather than appending, so the count stays the same as
    // the first load.
    EXPECT_EQ(screen->sortDataArray().size(), shown);  // replaced, each notice once
}

TEST_F(MessageListTest, AnEmptyListSaysSoAndAFailureOffersRetry) {
    portal::Fault empty;
    empty.path = "/message/advice_list.json";
    empty.resCode = 0;
    empty.data = pf::Value(pf::Dictionary{{"list", pf::Value(pf::Array())}});
    portal().get().addFault(empty);
    show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::Notices));
    EXPECT_TRUE(ui().findByText("你还没有收到通知"));
    writeScreenshot("JVMeMsgListViewController-empty");
    // Leaves the notices screen so the failure below hits a freshly opened list.
    leaveScreens();
    portal::Fault fail;
    fail.path = "/message/private_list.json";
    fail.resCode = 500;
    portal().get().addFault(fail);
    auto screen = show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::PrivateMessages));
    // A 500 reply leaves the table in state 2, the state that offers a retry.
    EXPECT_EQ(screen->table()->loadMoreState(), 2);
    writeScreenshot("JVMeMsgListViewController-failed");
}

TEST_F(MessageListTest, AFriendPickedForANewLetterOpensTheConversation) {
    auto screen = show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::PrivateMessages));
    auto router = std::make_shared<pftest::RecordingRouter>();
    {
        // The replacement lasts only for this block, so the router records just what writeMessage
        // routes.
        ScreenServices::Replacement routing({.router = router});
        screen->writeMessage();
    }
    ASSERT_EQ(router->classes(), std::vector<std::string>{"JVMeFriendsListViewController"});
    // The picker takes the list as its delegate, and its choice opens the conversation.
    auto picker = pf::make<JVMeFriendsListViewController>();
    // The route parameters carry the list as the delegate; applying them is how the picker gets
    // it.
    picker->applyRouteParameters(router->last()->parameters);
    ASSERT_TRUE(picker->delegate());
    auto friendUser = pf::make<JVUser>();
    friendUser->setUserId("10002");
    friendUser->setNickname("小梅同学");
    picker->delegate()->viewDidSelectAUser(friendUser);
    // Gives the push of the conversation time to finish before the top controller is read.
    fastForwardBy(1);
    auto conversation =
        std::dynamic_pointer_cast<JVMeConversationViewController>(screen->navigationController()->topViewController());
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->user()->userId(), "10002");
}

TEST_F(MessageListTest, FriendNewsWalksItsIds) {
    ApiServices::currentRunInfo().setUnreadDynamicCount(5);
    auto screen = show(pf::make<JVMeMsgListViewController>(JVMeMsgListViewController::FriendNews));
    EXPECT_FALSE(screen->sortDataArray().empty());
    // Opening friend news clears the session's counter and asks for the ids exactly once.
    EXPECT_EQ(ApiServices::currentRunInfo().unreadDynamicCount(), 0);
    EXPECT_EQ(requests("/message/dynamic_ids.json").size(), 1u);
}

}  // namespace
