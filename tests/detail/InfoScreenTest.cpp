// The detail screen against the in-process portal: loading, the failed and deleted states, the
// section-0 rows of an article and of a discussion, the tabs with their paging, empty and failed
// rows, the change notifications, praise and withdraw, deleting one's comment and the info, the
// guest's login, an account change, and an account refused on its silent sign-in. Pictures of the main states go to the
// screens folder.
#include <string_view>

#include "InfoScreenFixture.h"
#include "api/ApiServices.h"
#include "pf/foundation/Crypto.h"
#include "pf/ui/ActivityIndicatorView.h"

using detailtest::InfoScreenTest;
using detailtest::Posts;

// Uses push rather than open, so the loading state can be checked before any reply arrives.
TEST_F(InfoScreenTest, LoadsAnArticleWithItsRowsAndFirstCommentPage) {
    auto screen = pf::make<JVInfoViewController>();
    screen->applyRouteParameters(pf::Dictionary{{"infoId", "8001"}});
    push(screen);
    ui().layout();
    // No reply has been processed yet, so the loading view shows and the toolbar stays hidden.
    EXPECT_FALSE(screen->loadingView()->isHidden());
    EXPECT_TRUE(screen->toolbarView()->isHidden());
    writeScreenshot("JVInfoViewController-loading");
    // Lets the detail reply arrive. From here on the info, the toolbar and the rows exist.
    runUntilIdle();
    ui().layout();

    ASSERT_TRUE(screen->info());
    // Loading an article marks it as entered for the score invitor.
    EXPECT_TRUE(AppStoreScoreInvitor::sharedInstance().hasEnterArticle());
    EXPECT_TRUE(screen->loadingView()->isHidden());
    EXPECT_FALSE(screen->toolbarView()->isHidden());
    EXPECT_TRUE(screen->contentRows()->hasHead());
    // user, head, four blocks
    EXPECT_EQ(rows(screen, 0), 6);
    // The user row has a fixed height of 45.
    EXPECT_EQ(height(screen, 0, 0), 45);
    // The last block's row is its block's own height plus 5.
    EXPECT_EQ(height(screen, 0, 5), JVInfoBlockCellFactory::cellHeightWithBlock(screen->info()->blocks()->back()) + 5);
    EXPECT_EQ(rows(screen, 1), 1);
    // Section 1 holds a single row of height 51 at this point.
    EXPECT_EQ(height(screen, 1, 0), 51);
    EXPECT_TRUE(screen->toolbarView()->commentButton()->isEnabled());
    writeScreenshot("JVInfoViewController-text");

    // The comments come with their load-more row; three of them end the list.
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    // Bringing section 1 to the top starts the lists. The idle run lets the first comment page
    // answer.
    runUntilIdle();
    ui().layout();
    ASSERT_TRUE(screen->lists()->list(JVInfoListHandler::Comments));
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Comments)->size(), 3u);
    // With these three comments the list ends, so there is no load-more row.
    EXPECT_FALSE(screen->lists()->more(JVInfoListHandler::Comments));
    // The three comments plus the padding row make 4 rows.
    EXPECT_EQ(rows(screen, 2), 4);
    EXPECT_EQ(height(screen, 2, 3), 5);  // the padding row
    EXPECT_TRUE(ui().findByText("评论(3)"));
    EXPECT_TRUE(ui().findByText("闪电卡牌手"));  // the newest comment's writer
    ui().advance(0.5);                           // the lists' section has faded in
    ui().layout();
    writeScreenshot("JVInfoViewController-comments");
    // The whole list: each comment's text in its bubble.
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(2, 3), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    writeScreenshot("JVInfoViewController-commentList");
}

// Four cases run in turn. Each ends with leaveScreens(false), so the next open starts with no
// screen left from the case before.
TEST_F(InfoScreenTest, FailedAndDeletedStates) {
    // A transport failure keeps the reload button; pressing it loads the info.
    fault("/info/getInfoDetail.json", std::nullopt, true);
    auto screen = open("8001");
    EXPECT_FALSE(screen->info());
    EXPECT_FALSE(screen->loadFailedView()->isHidden());
    EXPECT_FALSE(screen->reloadButton()->isHidden());
    EXPECT_TRUE(screen->toolbarView()->isHidden());
    writeScreenshot("JVInfoViewController-failed");
    // Counted just before the tap, so the reload is shown to send exactly one more detail request.
    const size_t before = requestsTo("/info/getInfoDetail.json");
    ASSERT_TRUE(ui().tap(screen->reloadButton()));
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoDetail.json"), before + 1);
    EXPECT_TRUE(screen->info());
    EXPECT_FALSE(screen->toolbarView()->isHidden());
    // Closes the first case's screen before the next fault is added.
    leaveScreens(false);

    // A server failure: "加载失败" without a reload button.
    fault("/info/getInfoDetail.json", 999);
    auto failed = open("8001");
    EXPECT_EQ(failed->failedLabel()->text(), "加载失败");
    EXPECT_TRUE(failed->reloadButton()->isHidden());
    leaveScreens(false);

    // A success whose "data" holds no info fails as a server failure does: the spinner stops,
    // and the back button still leaves the screen.
    portal::Fault empty;
    empty.path = "/info/getInfoDetail.json";
    empty.resCode = 0;
    empty.data = pf::Value(pf::Dictionary{});
    portal().get().addFault(empty);
    // A plain controller shown first gives the back button a screen to return to.
    auto under = show(pf::make<pf::ViewController>());  // the screen it was opened from
    auto hollow = open("8001");
    EXPECT_FALSE(hollow->info());
    EXPECT_TRUE(hollow->loadingView()->isHidden());
    // The spinner is found by its tag inside the loading view. A missing view or a different class
    // gives a null cast.
    auto spinner = pf::cast<pf::ActivityIndicatorView>(hollow->loadingView()->viewWithTag(449));
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(hollow->loadFailedView()->isHidden());
    EXPECT_EQ(hollow->failedLabel()->text(), "加载失败");
    EXPECT_TRUE(hollow->reloadButton()->isHidden());
    EXPECT_TRUE(hollow->toolbarView()->isHidden());
    writeScreenshot("JVInfoViewController-emptyReply");
    ASSERT_TRUE(ui().tapText("返回"));
    // Waits the slide duration plus a margin, so the pop has finished before top() is read.
    fastForwardBy(ZVViewController::kSlideDuration + 0.1);  // the slide-out, then the pop
    EXPECT_EQ(top(), under);
    leaveScreens(false);

    // A deleted info keeps its placeholder at every later appearance, with no new request.
    auto deleted = open("8003");
    EXPECT_EQ(deleted->failedLabel()->text(), "很遗憾, 该资讯已被删除");
    EXPECT_TRUE(deleted->reloadButton()->isHidden());
    EXPECT_TRUE(deleted->toolbarView()->isHidden());
    const size_t asked = requestsTo("/info/getInfoDetail.json");
    // Calling viewWillAppear directly stands for a later appearance. The request count must not
    // move.
    deleted->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoDetail.json"), asked);
    EXPECT_FALSE(deleted->loadFailedView()->isHidden());
    // The table stays hidden, and section 0 has no rows.
    EXPECT_TRUE(deleted->infoTableView()->isHidden());
    EXPECT_TRUE(deleted->toolbarView()->isHidden());
    EXPECT_EQ(rows(deleted, 0), 0);
    writeScreenshot("JVInfoViewController-deleted");
}

// Info 8004 is a discussion (type 10) that quotes a vote. Section 0 has two rows, and the second
// row is taller than 100.
TEST_F(InfoScreenTest, DiscussionQuotingAVoteHasTwoRows) {
    auto screen = open("8004");
    ASSERT_TRUE(screen->info());
    EXPECT_EQ(screen->info()->type(), 10);
    EXPECT_EQ(rows(screen, 0), 2);
    EXPECT_GT(height(screen, 0, 1), 100);
    // The cast is null when the row's cell is not a discussion cell, which the ASSERT catches.
    auto row = pf::cast<JVInfoDiscussCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(row);
    // The rich text of the discussion (the builder pads its end).
    EXPECT_EQ(pf::text::trimWhitespaceAndNewlines(row->contentLabel()->attributedText().string()),
              "快来投票，我选控制法师！");
    EXPECT_TRUE(ui().isVisible(row->contentLabel()));
    ASSERT_TRUE(row->originalView());
    EXPECT_TRUE(ui().isVisible(row->originalView()));
    writeScreenshot("JVInfoViewController-discussion");
}

// Each tab is reached as a user reaches it, by a tap on its title in the header, which then
// shows that tab selected.
TEST_F(InfoScreenTest, TabsPageOnceAndShowEmptyRows) {
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ui().layout();
    // Counted before the tabs: opening reposts and then praises should each add one cfp request.
    const size_t cfp = requestsTo("/info/getInfoCfp.json");
    showTab(screen, "转发(2)", JVInfoListHandler::Reposts);
    ASSERT_TRUE(screen->lists()->list(JVInfoListHandler::Reposts));
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Reposts)->size(), 2u);
    writeScreenshot("JVInfoViewController-reposts");
    showTab(screen, "赞(2)", JVInfoListHandler::Praises);
    ASSERT_TRUE(screen->lists()->list(JVInfoListHandler::Praises));
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Praises)->size(), 2u);
    // A praise row has a fixed height of 50.
    EXPECT_EQ(height(screen, 2, 0), 50);
    writeScreenshot("JVInfoViewController-praises");
    showTab(screen, "评论(3)", JVInfoListHandler::Comments);
    // Returning to comments reuses the list loaded before, so only the two new tabs' requests are
    // counted.
    EXPECT_EQ(requestsTo("/info/getInfoCfp.json"), cfp + 2);  // comments were not asked again
    leaveScreens(false);

    // Info 8002 has no reposts. Its empty tab shows one placeholder row and the empty text.
    auto quiet = open("8002");
    quiet->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ui().layout();
    showTab(quiet, "转发(0)", JVInfoListHandler::Reposts);
    ASSERT_TRUE(quiet->lists()->list(JVInfoListHandler::Reposts));
    EXPECT_TRUE(quiet->lists()->list(JVInfoListHandler::Reposts)->empty());
    EXPECT_EQ(rows(quiet, 2), 1);
    // The empty row is 123 high, the same height as the failed row in the next test.
    EXPECT_EQ(height(quiet, 2, 0), 123);
    EXPECT_TRUE(ui().findByText("还没有人转发过"));
    writeScreenshot("JVInfoViewController-empty-tab");
}

TEST_F(InfoScreenTest, CommentPagesOfTwentyFiveAndAFailedFirstPage) {
    // Only the first cfp request meets this fault: the retry below gets a full page.
    fault("/info/getInfoCfp.json", 999);
    auto screen = open("8040");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ui().layout();
    // A failed first page is flagged as failed, and the list stays absent rather than empty.
    EXPECT_TRUE(screen->lists()->failed(JVInfoListHandler::Comments));
    EXPECT_FALSE(screen->lists()->list(JVInfoListHandler::Comments));
    EXPECT_EQ(height(screen, 2, 0), 123);
    // Retrying the loads asks for the comments again.
    screen->lists()->retryLoadingCFP();
    runUntilIdle();
    ASSERT_TRUE(screen->lists()->list(JVInfoListHandler::Comments));
    // Info 8040 has enough comments to fill the page of 25, so more is true.
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Comments)->size(), 25u);
    EXPECT_TRUE(screen->lists()->more(JVInfoListHandler::Comments));
    // The row after the 25 comments is the load-more row, 44 high.
    EXPECT_EQ(height(screen, 2, 25), 44);
    // While a page runs, another load asks nothing.
    screen->lists()->loadMore(JVInfoListHandler::Comments);
    screen->lists()->loadMore(JVInfoListHandler::Comments);
    runUntilIdle();
    // Two calls give 25 + 25 = 50. The second call added no third page, since it came while the
    // first was still running.
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Comments)->size(), 50u);
    auto last = pf::cast<Comment>(screen->lists()->list(JVInfoListHandler::Comments)->back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), "第151条评论：说得好，支持一下！");
}

// Each case is posted as a comment change. The cases run in order and build on each other: "added"
// inserts comment 777, and "removed" takes it out again.
TEST_F(InfoScreenTest, ChangeNotificationsKeepListsAndCounts) {
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    auto& center = pf::NotificationCenter::defaultCenter();
    auto comment = pf::make<Comment>();
    comment->setCommentId("777");
    comment->setText("新评论");
    const int32_t start = screen->info()->commentCount();
    // For each case: its trace name, the posting object, the user info, the expected comment
    // count, and the expected comment list size.
    const struct {
        const char* what;
        pf::Value object;
        pf::Dictionary userInfo;
        int32_t count;
        size_t listSize;
    } cases[] = {
        {"other info",
         {},
         {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}, {kKeyOfOriginalInfoId, "2001"}},
         start,
         3},
        {"own post",
         pf::Value(pf::Ref<pf::Object>(screen)),
         {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}, {kKeyOfOriginalInfoId, "8001"}},
         start,
         3},
        {"no comment", {}, {{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, "8001"}}, start, 3},
        {"added",
         {},
         {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}, {kKeyOfOriginalInfoId, "8001"}},
         start + 1,
         4},
        {"removed", {}, {{kKeyOfStatus, 0}, {kKeyOfCommentId, "777"}, {kKeyOfOriginalInfoId, "8001"}}, start, 3},
        {"removed unknown",
         {},
         {{kKeyOfStatus, 0}, {kKeyOfCommentId, "999999"}, {kKeyOfOriginalInfoId, "8001"}},
         start,
         3},
    };
    // SCOPED_TRACE adds the case's name to any failure inside the loop. The cases expect no change
    // when the info id is another, when the poster is the screen itself, when a status of 1
    // carries no comment, and when the id to remove is unknown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        center.post(SendInfosManager::kMyCommentChange, c.object, c.userInfo);
        EXPECT_EQ(screen->info()->commentCount(), c.count);
        EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Comments)->size(), c.listSize);
    }
    // Counts never go below 0: a repost removal of a known repost with a count of 0.
    showTab(screen, "转发(2)", JVInfoListHandler::Reposts);
    // Set to 0 first, so a removal would take the count below 0 if it were not held at 0.
    screen->info()->setForwardCount(0);
    auto first = pf::cast<InfoSummary>(screen->lists()->list(JVInfoListHandler::Reposts)->front());
    center.post(SendInfosManager::kMyDiscussChange, {},
                {{kKeyOfStatus, 0}, {kKeyOfDiscussId, first->infoId()}, {kKeyOfOriginalInfoId, "8001"}});
    EXPECT_EQ(screen->info()->forwardCount(), 0);
    // The repost still leaves the list, even though the count stays at 0.
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Reposts)->size(), 1u);
    // A praise of the current user already listed marks the info praised and changes nothing else.
    showTab(screen, "赞(2)", JVInfoListHandler::Praises);
    const int32_t praises = screen->info()->praiseCount();
    auto praise = pf::make<Praise>();
    praise->setUser(ScreenServices::currentRunInfo().user());
    center.post(
        kNotificationMyPraiseChange, {},
        {{kKeyOfStatus, 1}, {kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise))}, {kKeyOfOriginalInfoId, "8001"}});
    EXPECT_TRUE(screen->info()->praised());
    // The first post adds one to the count.
    EXPECT_EQ(screen->info()->praiseCount(), praises + 1);
    center.post(
        kNotificationMyPraiseChange, {},
        {{kKeyOfStatus, 1}, {kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise))}, {kKeyOfOriginalInfoId, "8001"}});
    // Posting the same praise again leaves the count at praises + 1, so the repeat is not counted
    // a second time.
    EXPECT_EQ(screen->info()->praiseCount(), praises + 1);
}

TEST_F(InfoScreenTest, PraiseAndWithdrawReachThePortal) {
    // Built before open, so it catches the praise notifications sent by the presses below.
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
    // The portal's store holds exactly one praise row for info 8001 by user 10001.
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM praises WHERE info_id=? AND user_id=?", {"8001", "10001"}), 1);
    ASSERT_FALSE(posts.posts.empty());
    // The notification for a praise carries status 1. The one for a withdrawal below carries 0.
    EXPECT_EQ(posts.posts.back().second[kKeyOfStatus].intValue(), 1);

    // A press on an info that is already praised withdraws the praise. The count falls back and
    // the row leaves the store.
    screen->praisePressed();
    runUntilIdle();
    EXPECT_FALSE(screen->info()->praised());
    EXPECT_EQ(screen->info()->praiseCount(), count);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM praises WHERE info_id=? AND user_id=?", {"8001", "10001"}), 0);
    EXPECT_EQ(posts.posts.back().second[kKeyOfStatus].intValue(), 0);

    // Closing the spinner cancels the praise; nothing changes and praising works again.
    screen->praisePressed();
    // Hides the HUD and then reports it as canceled with the "praise" value, as a user closing the
    // spinner would.
    ZVSimpleHUD::hideAnimated(false);
    screen->hudWasCanceled(pf::Value("praise"));
    runUntilIdle();
    // No praise is left running, so the next press sends a new request.
    EXPECT_FALSE(screen->praiseRunning());
    EXPECT_FALSE(screen->info()->praised());
}

TEST_F(InfoScreenTest, DeletingOnesCommentAndTheInfo) {
    // The signed-in user's own comment and discussion, written into the portal's store.
    const int64_t now = int64_t(pf::Clock::real().now().timeIntervalSince1970() * 1000);
    // Comment 6100 on info 8001 by user 10001, so the signed-in user may delete it.
    portal().get().query("INSERT INTO comments(comment_id, info_id, user_id, text, time) VALUES(?,?,?,?,?)",
                         {int64_t(6100), "8001", "10001", "我的评论", now});
    // Discussion 8100 (type 10) by the same user. It is opened further down and deleted through
    // the more sheet.
    portal().get().query("INSERT INTO infos(info_id, info_type, user_id, time, body) VALUES(?,?,?,?,?)",
                         {"8100", int64_t(10), "10001", now, R"({"digest":"我自己的讨论","isRich":true})"});
    Posts posts;
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    const auto& list = *screen->lists()->list(JVInfoListHandler::Comments);
    // Stays -1 when comment 6100 is not in the first page, which makes the ASSERT stop the test.
    int32_t mine = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (pf::cast<Comment>(list[i])->commentId() == "6100") mine = int32_t(i);
    ASSERT_GE(mine, 0);
    const int32_t count = screen->info()->commentCount();
    // Selecting one's own comment opens a sheet with a delete button.
    selectRow(screen, mine);
    settle();
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "删除"));
    // A notification inserts a row before the answer: the right comment still goes.
    auto other = pf::make<Comment>();
    other->setCommentId("888");
    // Posted between the sheet's delete and the confirmation, so the rows shift under the pending
    // deletion.
    pf::NotificationCenter::defaultCenter().post(
        SendInfosManager::kMyCommentChange, {},
        {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(other))}, {kKeyOfOriginalInfoId, "8001"}});
    settle();
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确认"));
    settle();
    runUntilIdle();
    // The store no longer has comment 6100.
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM comments WHERE comment_id=?", {int64_t(6100)}), 0);
    bool stillThere = false;
    for (const auto& c : *screen->lists()->list(JVInfoListHandler::Comments))
        stillThere |= pf::cast<Comment>(c)->commentId() == "6100";
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Comments)->size(), 4u);  // 4 + 1 inserted - 1 deleted
    EXPECT_EQ(screen->info()->commentCount(), count);                           // +1 by the notification, -1
    // The last comment-change post names the deleted comment.
    EXPECT_EQ(posts.posts.back().second[kKeyOfCommentId].stringValue(), "6100");
    // Lets the timed UI left by the deletion run out before the screens are left.
    fastForwardBy(2);
    leaveScreens(false);

    // One's own discussion: the more sheet deletes it and the screen goes.
    auto own = open("8100");
    screen.reset();
    ASSERT_TRUE(ui().tap(own->toolbarView()->moreButton()));
    pftest::layoutAllWindows();
    settle();
    ASSERT_TRUE(deleteThroughTheSheet());
    fastForwardBy(2);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM infos WHERE info_id=?", {"8100"}), 0);
    // After the deletion the top detail screen is no longer the one for 8100.
    EXPECT_NE(top<JVInfoViewController>(), own);
    // The last post is a discussion change that names 8100.
    EXPECT_EQ(posts.posts.back().second[kKeyOfDiscussId].stringValue(), "8100");
}

TEST_F(InfoScreenTest, AMeasuredRowHeightLeavesWithItsItem) {
    // Row heights are kept by item; an item made later may take the place in memory of one that
    // left, so an item's height goes with it: removed elsewhere, or deleted here.
    const int64_t now = int64_t(pf::Clock::real().now().timeIntervalSince1970() * 1000);
    portal().get().query("INSERT INTO comments(comment_id, info_id, user_id, text, time) VALUES(?,?,?,?,?)",
                         {int64_t(6100), "8001", "10001", "我的评论", now});
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    auto lists = screen->lists();
    // Every row of the tab shown is measured, as the table does.
    auto measured = [&](JVInfoListHandler::Tab tab) {
        // A copy of the list. Its references keep each item alive, so the addresses checked later
        // still belong to these items.
        auto items = *lists->list(tab);
        for (int32_t row = 0; row < int32_t(items.size()); ++row) EXPECT_GT(height(screen, 2, row), 0);
        for (const auto& item : items) EXPECT_TRUE(lists->keepsHeightOf(item.get()));
        return items;
    };
    // Returns the index of the comment with this id, or items.size() when it is absent, much like
    // an end position.
    auto itemWithId = [&](const std::vector<pf::Ref<pf::Object>>& items, const std::string& id) {
        for (size_t i = 0; i < items.size(); ++i)
            if (auto c = pf::cast<Comment>(items[i]); c && c->commentId() == id) return i;
        return items.size();
    };
    auto& center = pf::NotificationCenter::defaultCenter();

    auto comments = measured(JVInfoListHandler::Comments);
    ASSERT_EQ(comments.size(), 4u);
    const size_t mine = itemWithId(comments, "6100");
    ASSERT_LT(mine, comments.size());
    // Any comment other than one's own: index 1 when one's own is first, otherwise index 0.
    const size_t other = mine == 0 ? 1 : 0;
    center.post(SendInfosManager::kMyCommentChange, {},
                {{kKeyOfStatus, 0},
                 {kKeyOfCommentId, pf::cast<Comment>(comments[other])->commentId()},
                 {kKeyOfOriginalInfoId, "8001"}});
    EXPECT_FALSE(lists->keepsHeightOf(comments[other].get())) << "a comment removed elsewhere";
    EXPECT_TRUE(lists->keepsHeightOf(comments[mine].get())) << "the others keep theirs";

    // Read again after the removal, because the rows have shifted and one's own comment's row may
    // have moved.
    auto left = *lists->list(JVInfoListHandler::Comments);
    selectRow(screen, int32_t(itemWithId(left, "6100")));
    settle();
    ASSERT_TRUE(deleteThroughTheSheet());
    const auto after = *lists->list(JVInfoListHandler::Comments);
    ASSERT_EQ(after.size(), left.size() - 1);
    ASSERT_EQ(itemWithId(after, "6100"), after.size()) << "deleted";
    // comments still holds a reference to the deleted item, so this checks that item and not an
    // unrelated later one.
    EXPECT_FALSE(lists->keepsHeightOf(comments[mine].get())) << "one's own comment deleted here";

    showTab(screen, "转发(2)", JVInfoListHandler::Reposts);
    auto reposts = measured(JVInfoListHandler::Reposts);
    ASSERT_EQ(reposts.size(), 2u);
    center.post(SendInfosManager::kMyDiscussChange, {},
                {{kKeyOfStatus, 0},
                 {kKeyOfDiscussId, pf::cast<InfoSummary>(reposts[0])->infoId()},
                 {kKeyOfOriginalInfoId, "8001"}});
    // Only the removed repost loses its height. The other one keeps its height.
    EXPECT_FALSE(lists->keepsHeightOf(reposts[0].get())) << "a repost removed elsewhere";
    EXPECT_TRUE(lists->keepsHeightOf(reposts[1].get()));
    // Lets the timed UI left by the deletion run out before the test ends.
    fastForwardBy(2);
}

TEST_F(InfoScreenTest, GuestGetsTheLoginAndSendsNothing) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = open("8001");
    // Each of the four toolbar actions is called in turn through a member pointer.
    for (auto press : {&JVInfoViewController::praisePressed, &JVInfoViewController::commentPressed,
                       &JVInfoViewController::repostsPressed, &JVInfoViewController::moreBtnPressed})
        ((*screen).*press)();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/praiseInfo.json"), 0u);
    // The router recorded one login screen for each press, and no praise reached the portal.
    EXPECT_EQ(router->classes(), (std::vector<std::string>(4, "JVLoginViewController")));
}

TEST_F(InfoScreenTest, ToolbarOpensTheWriteAndReportScreensByName) {
    auto screen = open("8004");
    ASSERT_TRUE(ui().tap(screen->toolbarView()->commentButton()));
    ASSERT_TRUE(ui().tap(screen->toolbarView()->repostButton()));
    ASSERT_TRUE(ui().tap(screen->toolbarView()->moreButton()));
    pftest::layoutAllWindows();
    settle();
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "举报"));
    // The router records openings in order, by class name and with their parameters.
    ASSERT_EQ(router->classes(), (std::vector<std::string>{"JVWriteViewController", "JVWriteViewController",
                                                           "JVInfoReportViewController"}));
    const pf::Value comment(router->opened[0].parameters), repost(router->opened[1].parameters);
    // A comment is write type 1, and a repost is write type 2. Both name 8004 as the original.
    EXPECT_EQ(comment["controllerType"].intValue(), 1);
    EXPECT_EQ(comment["originalInfoId"].stringValue(), "8004");
    EXPECT_FALSE(comment["originalInfo"].isNull());
    EXPECT_EQ(repost["controllerType"].intValue(), 2);
    // The repost's text starts with a quote of the discussion's writer and its text.
    EXPECT_EQ(repost["preString"].stringValue(), " //@小梅同学 : 快来投票，我选控制法师！");
    // The report screen is opened with the info's id.
    EXPECT_EQ(pf::Value(router->opened[2].parameters)["infoId"].stringValue(), "8004");
}

TEST_F(InfoScreenTest, AccountChangeReloadsTheInfoAndKeepsTheLists) {
    auto screen = open("8001");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(1, 0), pf::TableView::ScrollPosition::Top, false);
    runUntilIdle();
    ASSERT_TRUE(screen->lists()->list(JVInfoListHandler::Comments));
    // Counts of the detail and summary-list requests, taken before the change.
    const size_t details = requestsTo("/info/getInfoDetail.json"), summaries = requestsTo("/info/getInfoList.json");
    // Marking the user as changed makes the next appearance reload.
    screen->setUserChanged(true);
    screen->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/getInfoDetail.json"), details + 1);
    // Exactly one more detail request and one more summary-list request.
    EXPECT_EQ(requestsTo("/info/getInfoList.json"), summaries + 1);
    ASSERT_TRUE(screen->lists()->list(JVInfoListHandler::Comments));
    // The comment list is not cleared by the reload and still holds its three comments.
    EXPECT_EQ(screen->lists()->list(JVInfoListHandler::Comments)->size(), 3u);
    EXPECT_TRUE(screen->info());
}

TEST_F(InfoScreenTest, AnAccountRefusedOnItsSilentSignInLeavesTheScreenFailed) {
    // The password changed elsewhere and the session ran out: the detail's request signs in again
    // with the stored password, is refused, and ends with no result to give. The screen fails
    // as for any failure, without a message (the forced login says why).
    portal().get().query("UPDATE passports SET password_md5=? WHERE username='yunzhong'",
                         {pf::Value(pf::Crypto::md5Hex(std::string_view("k5changed9")))});
    // The user's sessions end, so the detail request must sign in again first.
    portal().get().expireSessions("10001");
    auto screen = open("8001");
    EXPECT_FALSE(screen->info());
    EXPECT_FALSE(screen->loadFailedView()->isHidden());
    EXPECT_EQ(screen->failedLabel()->text(), "加载失败");
    EXPECT_TRUE(screen->reloadButton()->isHidden());
    // The refusal left a force-login reason on the run info.
    EXPECT_FALSE(ApiServices::currentRunInfo().forceLoginReason().empty()) << "the refusal was met";
}
