// The user home page against the portal: own and another's page (tabs, widths, labels), the
// follow button's label and its change, a guest's login, a nickname naming a source, an unknown
// user, a reply holding no user (its class logged), a nickname's reply holding nothing, the
// refetch after 300 s, account changes, the coupled scrolling of header and list, the tabs' lazy
// loading, paging keys and counters, and the drafts from disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PeoplePagesTestSupport.h"
#include "ZVKits/ZVFoundation/ZVLoggerImpl.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/ApiNotifications.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "model/Draft.h"
#include "model/InfoSummary.h"
#include "model/ModelNotifications.h"
#include "model/Subject.h"
#include "people/screens/messages/JVUnreadCountView.h"
#include "people/screens/sources/JVSourceViewController.h"
#include "people/screens/users/JVUserViewController.h"
#include "people/screens/users/PeopleNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "ui/UINavigationItemJV.h"

using namespace pptest;

namespace {

// Reads the whole log file, so tests can search it for the class name the page logged.
std::string readLog() {
    std::ifstream in(ZVLoggerImpl::sharedInstance().logFilePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UserScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        ZVNavigationBarDecorator::decorateNavigationController(navigation().self<pf::NavigationController>());
    }
    pf::Ref<JVUserViewController> open(const pf::Dictionary& parameters) {
        auto screen = pf::cast<JVUserViewController>(pf::ClassRegistry::create("JVUserViewController"));
        screen->applyRouteParameters(parameters);
        return show(screen);
    }
    // Gives an empty title when the page has no follow button (the own page), so comparisons work
    // on every page.
    std::string followTitle(const JVUserViewController& screen) {
        auto button = screen.followButton();
        return button ? button->currentTitle() : std::string();
    }
    InstalledRouter routed;
};

TEST_F(UserScreenTest, OwnAndOtherPagesHaveTheirTabs) {
    // Case fields: route parameters, whether it is the own page, tab count, tab width and tab
    // names. By nickname the page resolves to the signed-in user, as it does by id 10001.
    const struct {
        pf::Dictionary parameters;
        bool mine;
        int tabs;
        float width;
        std::vector<std::string> names;
    } cases[] = {
        {{{"userId", "10001"}}, true, 5, 64, {"发表", "赞", "评论", "直播", "草稿"}},
        {{{"nickname", "云中漫步"}}, true, 5, 64, {"发表", "赞", "评论", "直播", "草稿"}},
        {{{"userId", "10002"}}, false, 4, 80, {"发表", "赞", "关注", "粉丝"}},
    };
    for (const auto& c : cases) {
        auto screen = open(c.parameters);
        SCOPED_TRACE(c.names.size());
        EXPECT_EQ(screen->isMyself(), c.mine);
        EXPECT_EQ(screen->menuTabCount(), c.tabs);
        EXPECT_EQ(screen->menuTabWidth(), c.width);
        for (int i = 0; i < c.tabs; ++i) EXPECT_EQ(screen->nameLabelOfTab(i)->text(), c.names[size_t(i)]);
        // The index one past the last tab has no label.
        EXPECT_FALSE(screen->nameLabelOfTab(c.tabs));
        // The relation area appears only on the own page; the intro area and the follow button
        // appear only on another's.
        EXPECT_EQ(bool(screen->relationArea()->superview()), c.mine);
        EXPECT_EQ(bool(screen->introArea()->superview()), !c.mine);
        EXPECT_EQ(bool(screen->followButton()), !c.mine);
        EXPECT_EQ(screen->headerHeight(), JVUserViewController::kHeaderHeight);
        writeScreenshot(c.mine ? "JVUserViewController-own" : "JVUserViewController-other");
        leaveScreens(false);
    }
}

TEST_F(UserScreenTest, TabPositionsMapBothWays) {
    // Indices 0 to 4 map to tabs 1, 3, 4, 5, 6 and back; tab 2 has no index.
    const int32_t tabs[] = {1, 3, 4, 5, 6};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(JVUserViewController::tabOfIndex(i), tabs[i]);
        EXPECT_EQ(JVUserViewController::indexOfTab(tabs[i]), i);
    }
    // An index out of range gives tab 0, and a tab without an index gives -1.
    EXPECT_EQ(JVUserViewController::tabOfIndex(5), 0);
    EXPECT_EQ(JVUserViewController::tabOfIndex(-1), 0);
    EXPECT_EQ(JVUserViewController::indexOfTab(2), -1);
    EXPECT_EQ(JVUserViewController::indexOfTab(7), -1);
}

TEST_F(UserScreenTest, FollowLabelsAndTheFollowChange) {
    const struct {
        const char* id;
        const char* title;
    } cases[] = {{"10002", "互相关注"}, {"10009", "加关注"}, {"10007", "已关注"}};
    for (const auto& c : cases) {
        auto screen = open({{"userId", c.id}});
        EXPECT_EQ(followTitle(*screen), c.title) << c.id;
        leaveScreens(false);
    }
    // The log starts after the three cases, so it counts only the tap below.
    NotificationLog log{kNotificationFollowChange, kNotificationRefreshSelfUserData};
    auto screen = open({{"userId", "10009"}});
    ui().tap(screen->followButton());
    // The HUD text is read before runUntilIdle, while the request is still running.
    EXPECT_EQ(hudText(), "正在添加关注");
    runUntilIdle();
    EXPECT_EQ(followTitle(*screen), "互相关注");
    EXPECT_EQ(log.count(kNotificationFollowChange), 1u);
    EXPECT_EQ(log.count(kNotificationRefreshSelfUserData), 1u);
    // The follow post carries status 1.
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfStatus].intValue(), 1);
    fastForwardBy(2);

    // Result code 999 on cancelFollow makes the second tap's unfollow fail, so the label stays
    // mutual and a failure HUD appears.
    portal::Fault fault;
    fault.path = "/user/cancelFollow.json";
    fault.resCode = 999;
    portal().get().addFault(fault);
    ui().tap(screen->followButton());
    runUntilIdle();
    EXPECT_EQ(hudText(), "取消关注失败, 请稍后再试");
    EXPECT_EQ(followTitle(*screen), "互相关注");
    fastForwardBy(2);
}

TEST_F(UserScreenTest, ClosingTheFollowHudGivesTheChangeUp) {
    portal::Fault slow;
    slow.path = "/user/follow.json";
    // A 300 ms delay keeps the follow request running while the HUD's button is tapped.
    slow.delayMs = 300;
    portal().get().addFault(slow);
    auto screen = open({{"userId", "10009"}});
    // The log starts after open, so notifications from loading are not counted.
    NotificationLog log{kNotificationFollowChange};
    ui().tap(screen->followButton());
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud && hud->button());
    EXPECT_EQ(screen->runningTasks(), 1u);
    ui().tap(hud->button());
    // The count drops to 0 at the tap, before runUntilIdle. The label afterwards stays unfollowed,
    // and no change is posted.
    EXPECT_EQ(screen->runningTasks(), 0u) << "the follow request is cancelled";
    runUntilIdle();
    EXPECT_EQ(followTitle(*screen), "加关注");
    EXPECT_EQ(log.count(kNotificationFollowChange), 0u);
}

TEST_F(UserScreenTest, AGuestGetsTheLoginAndNoRequest) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = open({{"userId", "10002"}});
    // Cleared after open, so any follow request in the log could only come from
    // changeRelationShip.
    portal().get().clearRequestLog();
    screen->changeRelationShip();
    runUntilIdle();
    ASSERT_TRUE(routed.router->last());
    EXPECT_EQ(routed.router->last()->className, "JVLoginViewController");
    EXPECT_TRUE(requestsTo(portal(), "/user/follow.json").empty());
}

TEST_F(UserScreenTest, ANicknameNamingASourceShowsTheSource) {
    // A nickname that names a source is resolved with one /mention/at.json request and shows
    // source s1 in a source screen, without the user table.
    auto screen = open({{"userNickName", "官方公告"}});
    ASSERT_EQ(requestsTo(portal(), "/mention/at.json").size(), 1u);
    ASSERT_TRUE(screen->sourceVC());
    EXPECT_EQ(screen->sourceVC()->source()->sourceId(), "s1");
    EXPECT_FALSE(screen->bgTableView());
    EXPECT_TRUE(ui().findByText("资讯源"));
    runUntilIdle();
    writeScreenshot("JVUserViewController-source");
}

TEST_F(UserScreenTest, AnUnknownUserSaysSo) {
    open({{"userId", "99999"}});
    EXPECT_TRUE(ui().findByText("该用户或资讯源不存在"));
    writeScreenshot("JVUserViewController-unknown");
}

TEST_F(UserScreenTest, AReplyHoldingNoUserFailsAndLogsWhatItHeld) {
    // Through the wire a record without "user" comes as nothing; a parser answering some other
    // model would come as that model. The log line names what came.
    portal::Fault empty;
    // A success code with an empty dictionary as data, so the reply holds no user.
    empty.path = "/user/getUserDetail.json";
    empty.resCode = 0;
    empty.data = pf::Value(pf::Dictionary{});
    portal().get().addFault(empty);
    auto screen = open({{"userId", "10002"}});
    EXPECT_TRUE(ui().findByText("获取个人主页失败"));
    // The failure logs the class it received, here null.
    EXPECT_NE(readLog().find("返回的类 null"), std::string::npos);
    // Feeding dataReturn a Subject under the "reqUserInfo" tag gives the handler the wrong model,
    // and the log names Subject.
    screen->dataReturn(ZVTaskResult::successResultWithData(pf::Value(pf::Ref<pf::Object>(pf::make<Subject>()))),
                       pf::Value("reqUserInfo"));
    EXPECT_NE(readLog().find("返回的类 Subject"), std::string::npos) << readLog();
}

TEST_F(UserScreenTest, ANicknameWhoseReplyHoldsNothingFails) {
    // An @name tapped in a post opens the page by nickname; the reply says success and carries
    // no "data". The page shows its failure, as for a malformed reply, and stays usable.
    portal::Fault empty;
    empty.path = "/mention/at.json";
    empty.resCode = 0;
    // No data is set on the fault, so the reply carries none.
    portal().get().addFault(empty);
    auto screen = open({{"nickname", "无此人"}});
    ASSERT_EQ(requestsTo(portal(), "/mention/at.json").size(), 1u);
    EXPECT_TRUE(ui().findByText("加载失败"));
    EXPECT_FALSE(screen->bgTableView());
    // After the failure no task is left running.
    EXPECT_EQ(screen->runningTasks(), 0u);
    writeScreenshot("JVUserViewController-nothing");
}

TEST_F(UserScreenTest, ComingBackAfterFiveMinutesFetchesAgain) {
    auto screen = open({{"userId", "10002"}});
    const size_t first = requestsTo(portal(), "/user/getUserDetail.json").size();
    auto detail = pf::make<pf::ViewController>();
    navigation().pushViewController(detail, false);
    runUntilIdle();
    // 200 s is below the 300 s limit, so coming back does not fetch again.
    fastForwardBy(200);
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/user/getUserDetail.json").size(), first) << "200 s is not long enough";
    navigation().pushViewController(detail, false);
    runUntilIdle();
    // 301 s alone is beyond the limit, so the next return fetches again.
    fastForwardBy(301);
    // Counted before the return, so the + 1 below comes from the return itself.
    const size_t pages = requestsTo(portal(), "/user/getDiscussList.json").size();
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/user/getUserDetail.json").size(), first + 1);
    EXPECT_EQ(requestsTo(portal(), "/user/getDiscussList.json").size(), pages + 1) << "the current tab's first page";
}

TEST_F(UserScreenTest, AnAccountChangeMarksAnothersListsForRefetching) {
    auto screen = open({{"userId", "10002"}});
    // Tab 4 is shown and fetched, so it starts without the refresh mark.
    screen->clickMenuTab(4);
    runUntilIdle();
    ASSERT_FALSE(screen->needsRefresh(4));
    pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange);
    auto other = pf::make<pf::ViewController>();
    // The push and pop show the page again after the account change.
    navigation().pushViewController(other, false);
    navigation().popViewControllerAnimated(false);
    EXPECT_TRUE(screen->needsRefresh(2));
    EXPECT_TRUE(screen->needsRefresh(5));
    runUntilIdle();
    // Tabs 2 and 5 stay marked, while the current tab 4 fetches again and loses its mark.
    EXPECT_FALSE(screen->needsRefresh(4)) << "the current tab fetched again at once";
}

TEST_F(UserScreenTest, CoupledScrolling) {
    auto screen = open({{"userId", "10002"}});
    auto& outer = *screen->bgTableView();
    auto list = screen->listOfTab(1)->tableView();
    const float H = screen->headerHeight();
    // Each case sets the outer offset B and the list offset L, calls tableScrolls, and expects the
    // list back at 0 with the outer moved. At B = -75, half of 150, a pull of 10 moves the outer
    // only 5, to -80; at -146 it returns to 0.
    const struct {
        float B, L;
        float expectB;
        const char* what;
    } cases[] = {
        {0, 30, 30, "pushing up collapses the header by as much"},
        {100, 30, H, "never beyond the header"},
        {60, -20, 40, "pulling down opens the header first"},
        {0, -10, -10, "then pulls the outer table"},
        {-75, -10, -75 - 10 * (1 - 75.0f / 150), "with growing resistance"},
        {-146, -10, 0, "and springs back at -146"},
    };
    for (const auto& c : cases) {
        outer.setContentOffset(pf::Point(0, c.B));
        list->setContentOffset(pf::Point(0, c.L));
        screen->tableScrolls(*list);
        // A second lets any movement finish before the offsets are read.
        fastForwardBy(1);
        EXPECT_NEAR(outer.contentOffset().y, c.expectB, 0.01) << c.what;
        EXPECT_EQ(list->contentOffset().y, 0) << c.what;
    }
    // Releasing: above 15 after moving up collapses, above 80 after moving down.
    const struct {
        float from, to;
        float expect;
    } releases[] = {{0, 20, H}, {0, 10, 0}, {100, 70, 0}, {100, 90, H}};
    for (const auto& r : releases) {
        outer.setContentOffset(pf::Point(0, r.from));
        list->setContentOffset(pf::Point(0, 0));
        // The first call records where the drag starts; the second moves by to - from; the end of
        // the drag then snaps.
        screen->tableScrolls(*list);  // the drag starts here
        list->setContentOffset(pf::Point(0, r.to - r.from));
        screen->tableScrolls(*list);
        screen->tableEndDrag(*list, false);
        fastForwardBy(1);
        EXPECT_EQ(outer.contentOffset().y, r.expect) << r.from << " -> " << r.to;
    }
}

TEST_F(UserScreenTest, TabsLoadLazilyAndPageByTheirKeys) {
    auto screen = open({{"userId", "10009"}});
    // Opening fetches only the shown tab's list.
    EXPECT_EQ(requestsTo(portal(), "/user/getDiscussList.json").size(), 1u);
    EXPECT_TRUE(requestsTo(portal(), "/user/getPraiseList.json").empty()) << "tabs not shown are not fetched";
    screen->clickMenuTab(3);
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/user/getPraiseList.json").size(), 1u);
    screen->clickMenuTab(1);
    // Leaving tab 3 and coming back does not fetch its list again.
    screen->clickMenuTab(3);
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/user/getPraiseList.json").size(), 1u) << "a fetched tab is only redrawn";

    // 卡组研究员 wrote 30 discussions: a full first page, then a short one.
    auto discussions = screen->listOfTab(1);
    screen->clickMenuTab(1);
    // The first page holds 25 items and leaves the load-more cell showing.
    ASSERT_EQ(discussions->dataSource().size(), 25u);
    EXPECT_EQ(discussions->loadMoreState(), 0);
    EXPECT_TRUE(discussions->needShowLoadMoreCell());
    const auto last = discussions->dataSource()[24];
    // Loading more from the last item sends that item's time as maxTime, together with the user's
    // id.
    screen->tableLoadMoreTriggered(*discussions->tableView(), last);
    runUntilIdle();
    auto pages = requestsTo(portal(), "/user/getDiscussList.json");
    EXPECT_EQ(param(pages.back(), "maxTime"), std::to_string(pf::cast<InfoSummary>(last.asObject())->time()));
    EXPECT_EQ(param(pages.back(), "userId"), "10009");
    EXPECT_EQ(discussions->dataSource().size(), 30u);
    // The second page adds 5, fewer than 25, so the state becomes 3 and the load-more cell goes.
    EXPECT_EQ(discussions->loadMoreState(), 3) << "a short page ends the list";
    EXPECT_FALSE(discussions->needShowLoadMoreCell());
    writeScreenshot("JVUserViewController-discussions");
}

TEST_F(UserScreenTest, CountersFollowTheListsOnTheOwnPage) {
    auto screen = open({{"userId", "10001"}});
    const int before = screen->user()->infoCount();
    // A negative amount adds: -1 raises the discussion count and its label by one.
    screen->myDiscussCountMinus(-1);
    EXPECT_EQ(screen->user()->infoCount(), before + 1);
    EXPECT_EQ(screen->numberLabel(0)->text(), std::to_string(before + 1));
    screen->myDiscussCountMinus(1);
    EXPECT_EQ(screen->numberLabel(0)->text(), std::to_string(before));
    // A list not fetched yet marks itself instead.
    const int praises = screen->user()->praiseCount();
    // The praise list is not fetched yet, so its count stays as it was and tab 3 is marked for
    // refresh.
    screen->praiseCountMinus(1);
    EXPECT_EQ(screen->user()->praiseCount(), praises);
    EXPECT_TRUE(screen->needsRefresh(3));
}

TEST_F(UserScreenTest, DraftsComeFromDisk) {
    auto draft = pf::make<Draft>();
    draft->setDraftId("d-user-page");
    draft->setText("还没写完的讨论");
    // The draft is saved for 10001 before the page opens, so the tab reads it from disk.
    ASSERT_TRUE(DraftManager::saveDraft(draft, "10001"));
    auto screen = open({{"userId", "10001"}});
    screen->adjustMenuLabel(4);
    screen->clickMenuTab(6);
    // The drafts label shows the number of drafts on disk for the user.
    EXPECT_EQ(screen->numberLabel(4)->text(), std::to_string(DraftManager::draftsWithUserId("10001").size()));
    EXPECT_FALSE(screen->listOfTab(6)->dataSource().empty());
    writeScreenshot("JVUserViewController-drafts");
    // The drafts are removed so no later test finds them.
    DraftManager::removeAllDraftsForUserId("10001");
}

TEST_F(UserScreenTest, TheMeTabFeedsItsCounters) {
    auto screen = pf::cast<JVUserViewController>(pf::ClassRegistry::create("JVUserViewController"));
    // isInMeVC and isMyself make the page the own page inside the me tab, with its shorter header.
    screen->applyRouteParameters({{"userId", "10001"}, {"isInMeVC", true}, {"isMyself", true}});
    // The page also serves as a JVMeHomePage, which feeds the counters below.
    auto page = std::dynamic_pointer_cast<JVMeHomePage>(screen);
    ASSERT_TRUE(page);
    show(screen);
    EXPECT_TRUE(screen->isInMeVC());
    EXPECT_EQ(screen->headerHeight(), JVUserViewController::kHeaderHeightInMeTab);
    // 2 new fans out of a total of 40; the follows total is 13.
    page->setNewFansCount(2, 40);
    page->setFollowsTotalCount(13);
    EXPECT_EQ(screen->fansCountLabel()->text(), "40");
    EXPECT_EQ(screen->followCountLabel()->text(), "13");
    auto badge = std::dynamic_pointer_cast<JVUnreadCountView>(screen->unreadViewMe());
    ASSERT_TRUE(badge) << "the new-fans badge is on the page";
    EXPECT_EQ(badge->countLabel()->text(), "2");
    EXPECT_FALSE(badge->imgView()->isHidden());
    EXPECT_TRUE(badge->frame().intersects(
        screen->fansCountLabel()->convertRect(screen->fansCountLabel()->bounds(), badge->superview().get())))
        << "the badge sits on the fans count";
    writeScreenshot("JVUserViewController-newFans");
    // A total of -1 leaves the fans label at 40, and a new count of 0 clears the badge.
    page->setNewFansCount(0, -1);
    EXPECT_EQ(screen->fansCountLabel()->text(), "40") << "an unknown total leaves the count";
    EXPECT_EQ(badge->getCount(), 0);
}

TEST_F(UserScreenTest, AnAccountChangeKeepsTheFansTotalUntilTheRecordReturns) {
    auto screen = pf::cast<JVUserViewController>(pf::ClassRegistry::create("JVUserViewController"));
    screen->applyRouteParameters({{"userId", "10001"}, {"isInMeVC", true}, {"isMyself", true}});
    show(screen);
    // The fans total comes from the run info's current user and must be above 0, so a reset to 0
    // would show.
    const int32_t fans = ScreenServices::currentRunInfo().user()->fansCount();
    ASSERT_GT(fans, 0);
    pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange);
    // While the record is fetched again, the label and the run info keep the old total.
    EXPECT_EQ(screen->fansCountLabel()->text(), std::to_string(fans)) << "not 0 while the record is asked for";
    EXPECT_EQ(ScreenServices::currentRunInfo().user()->fansCount(), fans);
    runUntilIdle();
    // Once the reply arrives, the label shows the fetched user's total.
    EXPECT_EQ(screen->fansCountLabel()->text(), std::to_string(screen->user()->fansCount()));
}

}  // namespace
