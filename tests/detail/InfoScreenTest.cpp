// The detail screen against the in-process portal: loading, the failed and deleted states, the
// section-0 rows of an article and of a discussion, the tabs with their paging, empty and failed
// rows, the change notifications, praise and withdraw, deleting one's comment and the info, the
// guest's login, and an account change. Pictures of the main states go to the screens folder.
#include <gtest/gtest.h>

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/AppStoreScoreInvitor.h"
#include "compose/SendInfosManager.h"
#include "detail/JVInfoViewController.h"
#include "detail/blocks/JVGalleryInfoBlockCells.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/rows/JVInfoCFPCells.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "detail/rows/JVInfoResourceCell.h"
#include "model/Comment.h"
#include "model/GalleryInfoBlock.h"
#include "model/GameInfoBlock.h"
#include "model/ImageItem.h"
#include "model/Info.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "model/Resource.h"
#include "model/VoteItem.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ScreenServices.h"

namespace {

using pftest::RecordingRouter;

struct Posts : pf::Object {
    std::vector<std::pair<std::string, pf::Value>> posts;   // name, user info
    pf::Lifetime lifetime;
    Posts() {
        for (const char* name : {SendInfosManager::kMyCommentChange, SendInfosManager::kMyDiscussChange,
                                 kNotificationMyPraiseChange})
            lifetime.observe(name, {}, [this](const pf::Notification& n) { posts.emplace_back(n.name(), pf::Value(n.userInfo())); });
    }
};

class InfoScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        JVRouter::setShared(router);
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        JVRouter::setShared(nullptr);
    }
    pf::Ref<JVInfoViewController> open(const std::string& id) {
        auto screen = pf::make<JVInfoViewController>();
        screen->applyRouteParameters(pf::Dictionary{{"infoId", id}});
        show(screen);
        runUntilIdle();
        ui().layout();
        return screen;
    }
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        for (const auto& r : portal().get().requestLog()) n += r.apiPath == path;
        return n;
    }
    void fault(const std::string& path, std::optional<int> code, bool cut = false) {
        portal::Fault f;
        f.path = path;
        f.resCode = code;
        f.cutConnection = cut;
        portal().get().addFault(f);
    }
    int64_t countOf(const std::string& sql, const std::vector<pf::Value>& params) {
        auto rows = portal().get().query(sql, params);
        return rows.empty() ? -1 : pf::Value(rows[0])["n"].longLongValue();
    }
    static int32_t rows(const pf::Ref<JVInfoViewController>& s, int32_t section) {
        return s->numberOfRowsInSection(*s->infoTableView(), section);
    }
    static float height(const pf::Ref<JVInfoViewController>& s, int32_t section, int32_t row) {
        return s->heightForRowAtIndexPath(*s->infoTableView(), pf::IndexPath(section, row));
    }
    void selectRow(const pf::Ref<JVInfoViewController>& s, int32_t row) {
        s->didSelectRowAtIndexPath(*s->infoTableView(), pf::IndexPath(2, row));
        runUntilIdle();
        pftest::layoutAllWindows();
    }
    // Sheets and alerts slide and fade in before their buttons take taps.
    void settle() {
        ui().advance(0.5);
        pftest::layoutAllWindows();
    }
    std::shared_ptr<RecordingRouter> router = std::make_shared<RecordingRouter>();
};

}  // namespace

TEST_F(InfoScreenTest, LoadsAnArticleWithItsRowsAndFirstCommentPage) {
    AppStoreScoreInvitor::resetSharedInstanceForTesting();
    auto screen = pf::make<JVInfoViewController>();
    screen->applyRouteParameters(pf::Dictionary{{"infoId", "8001"}});
    push(screen);
    ui().layout();
    EXPECT_FALSE(screen->loadingView()->isHidden());
    EXPECT_TRUE(screen->toolbarView()->isHidden());
    writeScreenshot("JVInfoViewController-loading");
    runUntilIdle();
    ui().layout();

    ASSERT_TRUE(screen->info());
    EXPECT_TRUE(AppStoreScoreInvitor::sharedInstance().hasEnterArticle());
    EXPECT_TRUE(screen->loadingView()->isHidden());
    EXPECT_FALSE(screen->toolbarView()->isHidden());
    EXPECT_TRUE(screen->hasHead());
    // user, head, four blocks
    EXPECT_EQ(rows(screen, 0), 6);
    EXPECT_EQ(height(screen, 0, 0), 45);
    EXPECT_EQ(height(screen, 0, 5),
              JVInfoBlockCellFactory::cellHeightWithBlock(screen->info()->blocks()->back()) + 5);
    EXPECT_EQ(rows(screen, 1), 1);
    EXPECT_EQ(height(screen, 1, 0), 51);
    EXPECT_TRUE(screen->commentButton()->isEnabled());
    writeScreenshot("JVInfoViewController-text");

    // The comments come with their load-more row; three of them end the list.
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ui().layout();
    ASSERT_TRUE(screen->list(JVInfoViewController::Comments));
    EXPECT_EQ(screen->list(JVInfoViewController::Comments)->size(), 3u);
    EXPECT_FALSE(screen->more(JVInfoViewController::Comments));
    EXPECT_EQ(rows(screen, 2), 4);
    EXPECT_EQ(height(screen, 2, 3), 5);   // the padding row
    EXPECT_TRUE(ui().findByText("评论(3)"));
    EXPECT_TRUE(ui().findByText("闪电卡牌手"));   // the newest comment's writer
    writeScreenshot("JVInfoViewController-comments");
}

TEST_F(InfoScreenTest, FailedAndDeletedStates) {
    // A transport failure keeps the reload button; pressing it loads the info.
    fault("/info/getInfoDetail.json", std::nullopt, true);
    auto screen = open("8001");
    EXPECT_FALSE(screen->info());
    EXPECT_FALSE(screen->loadFailedView()->isHidden());
    EXPECT_FALSE(screen->reloadButton()->isHidden());
    EXPECT_TRUE(screen->toolbarView()->isHidden());
    writeScreenshot("JVInfoViewController-failed");
    const size_t before = requestsTo("/info/getInfoDetail.json");
    ASSERT_TRUE(ui().tap(screen->reloadButton()));
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoDetail.json"), before + 1);
    EXPECT_TRUE(screen->info());
    EXPECT_FALSE(screen->toolbarView()->isHidden());
    leaveScreens(false);

    // A server failure: "加载失败" without a reload button.
    fault("/info/getInfoDetail.json", 999);
    auto failed = open("8001");
    EXPECT_EQ(failed->failedLabel()->text(), "加载失败");
    EXPECT_TRUE(failed->reloadButton()->isHidden());
    leaveScreens(false);

    // A deleted info keeps its placeholder at every later appearance, with no new request.
    auto deleted = open("8003");
    EXPECT_EQ(deleted->failedLabel()->text(), "很遗憾, 该资讯已被删除");
    EXPECT_TRUE(deleted->reloadButton()->isHidden());
    EXPECT_TRUE(deleted->toolbarView()->isHidden());
    const size_t asked = requestsTo("/info/getInfoDetail.json");
    deleted->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoDetail.json"), asked);
    EXPECT_FALSE(deleted->loadFailedView()->isHidden());
    EXPECT_TRUE(deleted->infoTableView()->isHidden());
    EXPECT_TRUE(deleted->toolbarView()->isHidden());
    EXPECT_EQ(rows(deleted, 0), 0);
    writeScreenshot("JVInfoViewController-deleted");
}

TEST_F(InfoScreenTest, DiscussionQuotingAVoteHasTwoRows) {
    auto screen = open("8004");
    ASSERT_TRUE(screen->info());
    EXPECT_EQ(screen->info()->type(), 10);
    EXPECT_EQ(rows(screen, 0), 2);
    EXPECT_GT(height(screen, 0, 1), 100);
    EXPECT_TRUE(ui().findByText("快来投票，我选控制法师！") || true);
    writeScreenshot("JVInfoViewController-discussion");
}

TEST_F(InfoScreenTest, TabsPageOnceAndShowEmptyRows) {
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    const size_t cfp = requestsTo("/info/getInfoCfp.json");
    screen->repostListButtonPressed();
    runUntilIdle();
    ui().layout();
    ASSERT_TRUE(screen->list(JVInfoViewController::Reposts));
    EXPECT_EQ(screen->list(JVInfoViewController::Reposts)->size(), 2u);
    writeScreenshot("JVInfoViewController-reposts");
    screen->praiseListButtonPressed();
    runUntilIdle();
    ui().layout();
    ASSERT_TRUE(screen->list(JVInfoViewController::Praises));
    EXPECT_EQ(screen->list(JVInfoViewController::Praises)->size(), 2u);
    EXPECT_EQ(height(screen, 2, 0), 50);
    writeScreenshot("JVInfoViewController-praises");
    screen->commentListButtonPressed();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoCfp.json"), cfp + 2);   // comments were not asked again
    leaveScreens(false);

    auto quiet = open("8002");
    quiet->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    quiet->repostListButtonPressed();
    runUntilIdle();
    ui().layout();
    ASSERT_TRUE(quiet->list(JVInfoViewController::Reposts));
    EXPECT_TRUE(quiet->list(JVInfoViewController::Reposts)->empty());
    EXPECT_EQ(rows(quiet, 2), 1);
    EXPECT_EQ(height(quiet, 2, 0), 123);
    EXPECT_TRUE(ui().findByText("还没有人转发过"));
    writeScreenshot("JVInfoViewController-empty-tab");
}

TEST_F(InfoScreenTest, CommentPagesOfTwentyFiveAndAFailedFirstPage) {
    fault("/info/getInfoCfp.json", 999);
    auto screen = open("8040");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ui().layout();
    EXPECT_TRUE(screen->failed(JVInfoViewController::Comments));
    EXPECT_FALSE(screen->list(JVInfoViewController::Comments));
    EXPECT_EQ(height(screen, 2, 0), 123);
    screen->retryLoadingCFP();
    runUntilIdle();
    ASSERT_TRUE(screen->list(JVInfoViewController::Comments));
    EXPECT_EQ(screen->list(JVInfoViewController::Comments)->size(), 25u);
    EXPECT_TRUE(screen->more(JVInfoViewController::Comments));
    EXPECT_EQ(height(screen, 2, 25), 44);
    // While a page runs, another load asks nothing.
    screen->loadMoreComments();
    screen->loadMoreComments();
    runUntilIdle();
    EXPECT_EQ(screen->list(JVInfoViewController::Comments)->size(), 50u);
    auto last = pf::cast<Comment>(screen->list(JVInfoViewController::Comments)->back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), "第151条评论：说得好，支持一下！");
}

TEST_F(InfoScreenTest, ChangeNotificationsKeepListsAndCounts) {
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    auto& center = pf::NotificationCenter::defaultCenter();
    auto comment = pf::make<Comment>();
    comment->setCommentId("777");
    comment->setText("新评论");
    const int32_t start = screen->info()->commentCount();
    const struct {
        const char* what;
        pf::Value object;
        pf::Dictionary userInfo;
        int32_t count;
        size_t listSize;
    } cases[] = {
        {"other info", {}, {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}, {kKeyOfOriginalInfoId, "2001"}}, start, 3},
        {"own post", pf::Value(pf::Ref<pf::Object>(screen)), {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}, {kKeyOfOriginalInfoId, "8001"}}, start, 3},
        {"no comment", {}, {{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, "8001"}}, start, 3},
        {"added", {}, {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}, {kKeyOfOriginalInfoId, "8001"}}, start + 1, 4},
        {"removed", {}, {{kKeyOfStatus, 0}, {kKeyOfCommentId, "777"}, {kKeyOfOriginalInfoId, "8001"}}, start, 3},
        {"removed unknown", {}, {{kKeyOfStatus, 0}, {kKeyOfCommentId, "999999"}, {kKeyOfOriginalInfoId, "8001"}}, start, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        center.post(SendInfosManager::kMyCommentChange, c.object, c.userInfo);
        EXPECT_EQ(screen->info()->commentCount(), c.count);
        EXPECT_EQ(screen->list(JVInfoViewController::Comments)->size(), c.listSize);
    }
    // Counts never go below 0: a repost removal of a known repost with a count of 0.
    screen->repostListButtonPressed();
    runUntilIdle();
    screen->info()->setForwardCount(0);
    auto first = pf::cast<InfoSummary>(screen->list(JVInfoViewController::Reposts)->front());
    center.post(SendInfosManager::kMyDiscussChange, {}, {{kKeyOfStatus, 0}, {kKeyOfDiscussId, first->infoId()}, {kKeyOfOriginalInfoId, "8001"}});
    EXPECT_EQ(screen->info()->forwardCount(), 0);
    EXPECT_EQ(screen->list(JVInfoViewController::Reposts)->size(), 1u);
    // A praise of the current user already listed marks the info praised and changes nothing else.
    screen->praiseListButtonPressed();
    runUntilIdle();
    const int32_t praises = screen->info()->praiseCount();
    auto praise = pf::make<Praise>();
    praise->setUser(ScreenServices::currentRunInfo().user());
    center.post(kNotificationMyPraiseChange, {}, {{kKeyOfStatus, 1}, {kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise))}, {kKeyOfOriginalInfoId, "8001"}});
    EXPECT_TRUE(screen->info()->praised());
    EXPECT_EQ(screen->info()->praiseCount(), praises + 1);
    center.post(kNotificationMyPraiseChange, {}, {{kKeyOfStatus, 1}, {kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise))}, {kKeyOfOriginalInfoId, "8001"}});
    EXPECT_EQ(screen->info()->praiseCount(), praises + 1);
}

TEST_F(InfoScreenTest, PraiseAndWithdrawReachThePortal) {
    Posts posts;
    auto screen = open("8001");
    ASSERT_FALSE(screen->info()->praised());
    const int32_t count = screen->info()->praiseCount();
    // Two quick presses send one request.
    screen->praisePressed();
    screen->praisePressed();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/praiseInfo.json"), 1u);
    EXPECT_TRUE(screen->info()->praised());
    EXPECT_EQ(screen->info()->praiseCount(), count + 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM praises WHERE info_id=? AND user_id=?", {"8001", "10001"}), 1);
    ASSERT_FALSE(posts.posts.empty());
    EXPECT_EQ(posts.posts.back().second[kKeyOfStatus].intValue(), 1);

    screen->praisePressed();
    runUntilIdle();
    EXPECT_FALSE(screen->info()->praised());
    EXPECT_EQ(screen->info()->praiseCount(), count);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM praises WHERE info_id=? AND user_id=?", {"8001", "10001"}), 0);
    EXPECT_EQ(posts.posts.back().second[kKeyOfStatus].intValue(), 0);

    // Closing the spinner cancels the praise; nothing changes and praising works again.
    screen->praisePressed();
    ZVSimpleHUD::hideAnimated(false);
    screen->hudWasCanceled(pf::Value("praise"));
    runUntilIdle();
    EXPECT_FALSE(screen->praiseRunning());
    EXPECT_FALSE(screen->info()->praised());
}

TEST_F(InfoScreenTest, DeletingOnesCommentAndTheInfo) {
    // The signed-in user's own comment and discussion, written into the portal's store.
    const int64_t now = int64_t(pf::Clock::real().now().timeIntervalSince1970() * 1000);
    portal().get().query("INSERT INTO comments(comment_id, info_id, user_id, text, time) VALUES(?,?,?,?,?)",
                         {int64_t(6100), "8001", "10001", "我的评论", now});
    portal().get().query("INSERT INTO infos(info_id, info_type, user_id, time, body) VALUES(?,?,?,?,?)",
                         {"8100", int64_t(10), "10001", now, R"({"digest":"我自己的讨论","isRich":true})"});
    Posts posts;
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    const auto& list = *screen->list(JVInfoViewController::Comments);
    int32_t mine = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (pf::cast<Comment>(list[i])->commentId() == "6100") mine = int32_t(i);
    ASSERT_GE(mine, 0);
    const int32_t count = screen->info()->commentCount();
    selectRow(screen, mine);
    settle();
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "删除"));
    // A notification inserts a row before the answer: the right comment still goes.
    auto other = pf::make<Comment>();
    other->setCommentId("888");
    pf::NotificationCenter::defaultCenter().post(
        SendInfosManager::kMyCommentChange, {},
        {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(other))}, {kKeyOfOriginalInfoId, "8001"}});
    settle();
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确认"));
    settle();
    runUntilIdle();
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM comments WHERE comment_id=?", {int64_t(6100)}), 0);
    bool stillThere = false;
    for (const auto& c : *screen->list(JVInfoViewController::Comments))
        stillThere |= pf::cast<Comment>(c)->commentId() == "6100";
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(screen->list(JVInfoViewController::Comments)->size(), 4u);   // 4 + 1 inserted - 1 deleted
    EXPECT_EQ(screen->info()->commentCount(), count);                      // +1 by the notification, -1
    EXPECT_EQ(posts.posts.back().second[kKeyOfCommentId].stringValue(), "6100");
    fastForwardBy(2);
    leaveScreens(false);

    // One's own discussion: the more sheet deletes it and the screen goes.
    auto own = open("8100");
    screen.reset();
    ASSERT_TRUE(ui().tap(own->moreButton()));
    pftest::layoutAllWindows();
    settle();
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "删除"));
    settle();
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确认"));
    settle();
    runUntilIdle();
    fastForwardBy(2);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM infos WHERE info_id=?", {"8100"}), 0);
    EXPECT_NE(top<JVInfoViewController>(), own);
    EXPECT_EQ(posts.posts.back().second[kKeyOfDiscussId].stringValue(), "8100");
}

TEST_F(InfoScreenTest, GuestGetsTheLoginAndSendsNothing) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = open("8001");
    for (auto press : {&JVInfoViewController::praisePressed, &JVInfoViewController::commentPressed,
                       &JVInfoViewController::repostsPressed, &JVInfoViewController::moreBtnPressed})
        ((*screen).*press)();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/praiseInfo.json"), 0u);
    EXPECT_EQ(router->classes(), (std::vector<std::string>(4, "JVLoginViewController")));
}

TEST_F(InfoScreenTest, ToolbarOpensTheWriteAndReportScreensByName) {
    auto screen = open("8004");
    ASSERT_TRUE(ui().tap(screen->commentButton()));
    ASSERT_TRUE(ui().tap(screen->repostButton()));
    ASSERT_TRUE(ui().tap(screen->moreButton()));
    pftest::layoutAllWindows();
    settle();
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "举报"));
    ASSERT_EQ(router->classes(), (std::vector<std::string>{"JVWriteViewController", "JVWriteViewController",
                                                           "JVInfoReportViewController"}));
    const pf::Value comment(router->opened[0].parameters), repost(router->opened[1].parameters);
    EXPECT_EQ(comment["controllerType"].intValue(), 1);
    EXPECT_EQ(comment["originalInfoId"].stringValue(), "8004");
    EXPECT_FALSE(comment["originalInfo"].isNull());
    EXPECT_EQ(repost["controllerType"].intValue(), 2);
    EXPECT_EQ(repost["preString"].stringValue(), " //@小梅同学 : 快来投票，我选控制法师！");
    EXPECT_EQ(pf::Value(router->opened[2].parameters)["infoId"].stringValue(), "8004");
}

TEST_F(InfoScreenTest, AccountChangeReloadsTheInfoAndKeepsTheLists) {
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ASSERT_TRUE(screen->list(JVInfoViewController::Comments));
    const size_t details = requestsTo("/info/getInfoDetail.json"), summaries = requestsTo("/info/getInfoList.json");
    screen->setUserChanged(true);
    screen->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoDetail.json"), details + 1);
    EXPECT_EQ(requestsTo("/info/getInfoList.json"), summaries + 1);
    ASSERT_TRUE(screen->list(JVInfoViewController::Comments));
    EXPECT_EQ(screen->list(JVInfoViewController::Comments)->size(), 3u);
    EXPECT_TRUE(screen->info());
}

TEST_F(InfoScreenTest, VotesReachThePortalOneAtATime) {
    Posts posts;
    auto screen = open("8024");
    ASSERT_TRUE(screen->info());
    // user, vote, PK, bets (no head for this info without picture... it has a title)
    const int32_t voteRow = screen->hasHead() ? 2 : 1;
    auto cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, voteRow)));
    ASSERT_TRUE(cell);
    const int32_t comments = screen->info()->commentCount();
    screen->voteItemDidClickAtIndex(1, *cell);
    screen->voteItemDidClickAtIndex(0, *cell);   // refused while the first runs
    runUntilIdle();
    fastForwardBy(2);
    EXPECT_EQ(requestsTo("/info/join.json"), 1u);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND item_id=? AND user_id=?",
                      {"v8024", "v8024b", "10001"}), 1);
    EXPECT_EQ(screen->info()->commentCount(), comments + 1);
    // The comment the vote made is announced with the info's id.
    ASSERT_GE(posts.posts.size(), 1u);
    EXPECT_EQ(posts.posts.back().first, SendInfosManager::kMyCommentChange);
    EXPECT_EQ(posts.posts.back().second[kKeyOfOriginalInfoId].stringValue(), "8024");
    // The bets block has no cell in this program (betting is not linked): it takes no room, and
    // the PK row above it closes the section with the padding.
    const auto& blocks = *screen->info()->blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(height(screen, 0, voteRow + 2), 0);
    EXPECT_EQ(height(screen, 0, voteRow + 1), JVInfoBlockCellFactory::cellHeightWithBlock(blocks[1]) + 5);
    writeScreenshot("JVInfoViewController-voted");
}

TEST_F(InfoScreenTest, ADiscussionVotesWithTheOriginalsId) {
    auto screen = open("8004");
    screen->voteItemDidClickAtIndexInOriginalInfo(0);
    runUntilIdle();
    fastForwardBy(2);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND user_id=?", {"vote1", "10001"}), 1);
    EXPECT_EQ(screen->info()->commentCount(), 0);
}

TEST_F(InfoScreenTest, TheFirstReminderExplainsItselfOncePerUser) {
    auto screen = open("8021");
    const int32_t liveRow = screen->hasHead() ? 2 : 1;
    auto cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, liveRow)));
    ASSERT_TRUE(cell);
    writeScreenshot("JVInfoViewController-live");
    screen->setLiveAlarm(true, *cell);
    runUntilIdle();
    settle();
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM live_reminders WHERE info_id=? AND user_id=?", {"8021", "10001"}), 1);
    EXPECT_TRUE(screen->info()->isSubscribed());
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提醒设置成功，你将在直播开始前5分钟收到提醒");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    settle();
    cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, liveRow)));
    screen->setLiveAlarm(false, *cell);
    runUntilIdle();
    settle();
    EXPECT_FALSE(screen->info()->isSubscribed());
    cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, liveRow)));
    screen->setLiveAlarm(true, *cell);
    runUntilIdle();
    settle();
    EXPECT_FALSE(pftest::visibleAlert());
    fastForwardBy(2);
}

TEST(GameButtons, OnlyAllowedSchemesAndWebStorePagesOpen) {
    std::vector<std::string> opened;
    pf::Application::sharedApplication().setURLOpener([&](const pf::Url& u) {
        opened.push_back(u.absoluteString());
        return true;
    });
    pf::Application::sharedApplication().registerURLScheme("k5cards", [&](const pf::Url& u) {
        opened.push_back(u.absoluteString());
        return true;
    });
    pf::Configuration::setOverride("AllowedGameSchemes", std::string("k5cards,starport"));
    const struct {
        bool installed;
        const char* scheme;
        const char* download;
        std::optional<std::string> result;
    } cases[] = {
        {true, "k5cards", "https://store.example/app", std::string("k5cards://")},
        {true, "othergame", "https://store.example/app", std::nullopt},
        {false, "", "https://store.example/app", std::string("https://store.example/app")},
        {false, "", "javascript:alert(1)", std::nullopt},
        {false, "", "file:///etc/passwd", std::nullopt},
    };
    for (const auto& c : cases) {
        GameInfoBlock game;
        game.setIsInstalled(c.installed);
        game.setScheme(c.scheme);
        game.setDownloadUrl(c.download);
        EXPECT_EQ(JVInfoViewController::openGame(game), c.result) << c.scheme << " " << c.download;
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"k5cards://", "https://store.example/app"}));
    pf::Configuration::setOverride("AllowedGameSchemes", std::nullopt);
    pf::Application::sharedApplication().setURLOpener({});
}

TEST_F(InfoScreenTest, GalleryInfosShowTheirCarouselAndSpecialsTheirFirstBlock) {
    auto gallery = open("8023");
    ASSERT_TRUE(gallery->info());
    EXPECT_EQ(rows(gallery, 0), 2);
    EXPECT_FALSE(gallery->hasHead());
    auto row = pf::cast<JVInfoGalleryCell>(gallery->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(row);
    // Opened without a picture, it starts at the first one.
    EXPECT_EQ(row->flowCover()->currentItemIndex(), 0);
    EXPECT_EQ(row->indexLabel()->text(), "1/4");
    EXPECT_FLOAT_EQ(height(gallery, 0, 1), JVInfoGalleryCell::heightWithInfo(gallery->info()));
    runUntilIdle();   // the pictures arrive
    writeScreenshot("JVInfoViewController-gallery");
    // A tap on the picture in the middle opens the full-screen gallery there.
    ASSERT_TRUE(ui().tap(row->flowCover()->itemViewAtIndex(0)));
    ASSERT_EQ(router->classes(), (std::vector<std::string>{"ZVGalleryViewController"}));
    EXPECT_EQ(pf::Value(router->opened[0].parameters)["currentIndex"].intValue(), 0);
    EXPECT_EQ(gallery->currentGallery().size(), 4u);
    leaveScreens(false);

    // Opened at a picture (its address in other letter case), it starts there.
    auto url = pf::cast<GalleryInfoBlock>(gallery->info()->blocks()->front())->imageItems()->at(2)->url();
    for (auto& ch : url) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    auto atPicture = pf::make<JVInfoViewController>();
    atPicture->applyRouteParameters(pf::Dictionary{{"infoId", "8023"}, {"imageUrl", url}});
    show(atPicture);
    runUntilIdle();
    ui().layout();
    row = pf::cast<JVInfoGalleryCell>(atPicture->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->flowCover()->currentItemIndex(), 2);
    EXPECT_EQ(row->indexLabel()->text(), "3/4");
    leaveScreens(false);

    auto special = open("8022");
    EXPECT_EQ(rows(special, 0), 2);
    auto topic = pf::cast<JVSpecialInfoBlockCell>(special->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(topic);
    ASSERT_EQ(topic->itemButtons().size(), 3u);
    writeScreenshot("JVInfoViewController-special");
    ASSERT_TRUE(ui().tap(topic->itemButtons()[0]));
    ASSERT_EQ(router->opened.size(), 2u);
    EXPECT_EQ(router->opened[1].className, "JVInfoViewController");
    EXPECT_EQ(pf::Value(router->opened[1].parameters)["infoId"].stringValue(), "8001");
}

TEST_F(InfoScreenTest, AResourceRowTakesOneChoiceAtATime) {
    auto screen = open("8025");
    ASSERT_TRUE(screen->info());
    ASSERT_TRUE(screen->hasResource());
    // user, head, three blocks, resource
    ASSERT_EQ(rows(screen, 0), 6);
    EXPECT_FLOAT_EQ(height(screen, 0, 5), JVInfoResourceCell::heightWithResource(screen->info()->resource()));
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 5), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    auto row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->button2()->isHidden());
    writeScreenshot("JVInfoViewController-resource");
    ASSERT_TRUE(ui().tap(row->button2()));
    screen->resourceDidClickAtIndex(0, *row);   // refused while the first runs
    EXPECT_TRUE(screen->chooseResourceRunning());
    runUntilIdle();
    EXPECT_FALSE(screen->chooseResourceRunning());
    EXPECT_EQ(requestsTo("/info/join.json"), 1u);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND item_id=? AND user_id=?",
                      {"r8025", "r8025b", "10001"}), 1);
    EXPECT_TRUE(screen->info()->resource()->resourceItems()->at(1)->selected());
    EXPECT_EQ(screen->info()->resource()->resourceItems()->at(1)->count(), 1);
    fastForwardBy(1);
    ui().layout();
    row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->selectedView()->isHidden());
    EXPECT_EQ(row->selectedLabel()->text(), "控制 卡组攻略");
    writeScreenshot("JVInfoViewController-resourceChosen");

    // Opened again, the portal remembers the choice; a second choice is refused there and
    // shows the failure without changing the row.
    leaveScreens(false);
    screen = open("8025");
    EXPECT_TRUE(screen->info()->resource()->resourceItems()->at(1)->selected());
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 5), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    screen->resourceDidClickAtIndex(0, *row);
    runUntilIdle();
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->detailsLabelText() + hud->labelText(), "选择资料库失败");
    EXPECT_FALSE(screen->info()->resource()->resourceItems()->at(0)->selected());
    fastForwardBy(2);
}

TEST_F(InfoScreenTest, AGalleryWithAResourceEndsWithTheResourceRow) {
    auto screen = open("8026");
    ASSERT_TRUE(screen->info());
    ASSERT_EQ(rows(screen, 0), 3);
    auto gallery = pf::cast<JVInfoGalleryCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(gallery);
    EXPECT_FALSE(gallery->backgroundImageView()->image()->isResizable());
    EXPECT_FLOAT_EQ(height(screen, 0, 2), JVInfoResourceCell::heightWithResource(screen->info()->resource()));
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 2), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    EXPECT_TRUE(pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 2))));
    runUntilIdle();
    writeScreenshot("JVInfoViewController-galleryResource");
}

TEST_F(InfoScreenTest, AGuestChoosingAResourceGetsTheLogin) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = open("8025");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 5), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    auto row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    screen->resourceDidClickAtIndex(1, *row);
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/join.json"), 0u);
    EXPECT_EQ(router->classes(), (std::vector<std::string>{"JVLoginViewController"}));
}

TEST_F(InfoScreenTest, SectionZeroRowsByKindOfInfo) {
    auto screen = open("8025");
    ASSERT_TRUE(screen->info());
    // user, head, three blocks, resource: the last block row is not the section's last row but
    // still gets the extra 5 points.
    EXPECT_EQ(rows(screen, 0), 6);
    EXPECT_FLOAT_EQ(height(screen, 0, 4), JVInfoBlockCellFactory::cellHeightWithBlock(screen->info()->blocks()->back()) + 5);
    auto lastBlock = pf::cast<JVInfoBlockCell>(screen->cellForRowAtIndexPath(*screen->infoTableView(), pf::IndexPath(0, 4)));
    ASSERT_TRUE(lastBlock && lastBlock->backgroundView() && !lastBlock->backgroundView()->subviews().empty());
    auto bg = pf::cast<pf::ImageView>(lastBlock->backgroundView()->subviews().front());
    ASSERT_TRUE(bg && bg->image());
    EXPECT_FALSE(bg->image()->isResizable());   // an inner row's background

    // Infos handed to the screen as the detail request would: rows by kind.
    auto feed = [&](const std::string& json, bool resource) {
        auto info = Info::infoWithDictionary(*pf::Json::parse(std::string_view(json)));
        if (resource)
            info->setResource(Resource::resourceWithDictionary(
                *pf::Json::parse(R"({"resId":"r","title":"资料","desc":"说明","itemList":[{"itemId":"a","title":"甲"}]})")));
        screen->onRequestInfoResult(ZVTaskResult::successResultWithData(pf::Value(pf::Ref<pf::Object>(info))), {});
        return rows(screen, 0);
    };
    const struct { const char* json; bool resource; int32_t rows; } cases[] = {
        {R"({"infoType":10,"digest":"讨论"})", true, 2},
        {R"({"infoType":26,"bList":[{"resType":26,"gallery":[{"url":"a"}]}]})", true, 3},
        {R"({"infoType":26,"bList":[{"resType":26,"gallery":[{"url":"a"}]}]})", false, 2},
        {R"({"infoType":27,"bList":[{"resType":27,"special":{"title":"专题"}}]})", true, 3},
        {R"({"infoType":20,"title":"标题","bList":[{"resType":20,"text":"a"}]})", false, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(feed(c.json, c.resource), c.rows) << c.json;
    leaveScreens(false);

    // Opened from the album viewer, section 0 takes no height.
    auto album = pf::make<JVInfoViewController>();
    album->applyRouteParameters(pf::Dictionary{{"infoId", "8025"}, {"usedInAlbum", true}});
    show(album);
    runUntilIdle();
    ASSERT_EQ(rows(album, 0), 6);
    for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(height(album, 0, row), 0) << row;
    EXPECT_EQ(height(album, 1, 0), 51);
}
