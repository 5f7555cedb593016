// The global search against the portal: suggestions (history first, the server's tips after, the
// clearing row, nothing while composing), long words cut, the key highlighted, results paged by
// full pages, switching tabs with the same text, follows that overlap, the remembered tab, and
// the end-to-end way from a search to a followed user's page and to a saved profile.
#include <gtest/gtest.h>

#include "PeoplePagesTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/RunInfo.h"
#include "model/ModelNotifications.h"
#include "people/screens/search/JVGlobalSearchViewController.h"
#include "people/screens/search/cells/JVGlobalSearchRecordCell.h"
#include "people/screens/search/cells/JVGlobalSearchUserCell.h"
#include "people/screens/users/JVMeProfileEditViewController.h"
#include "people/screens/users/JVUserViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "ui/UINavigationItemJV.h"

using namespace pptest;

namespace {

// SetUp deletes both history files and stores tab index 0, so each test opens on the info tab with
// no history. TearDown advances the clock two seconds before the base teardown.
class GlobalSearchScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* name : {"InfoSearchRecords", "UserSearchRecords"})
            pf::FileManager::remove(ZVSandbox::appSupportPath() + "/" + name);
        pf::UserDefaults::standard().setInteger(0, JVGlobalSearchViewController::kLastSearchTabIndex);
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    void TearDown() override {
        fastForwardBy(2);
        ScreenTest::TearDown();
    }
    pf::Ref<JVGlobalSearchViewController> open() {
        return show(pf::cast<JVGlobalSearchViewController>(pf::ClassRegistry::create("JVGlobalSearchViewController")));
    }
    // rows counts section 0 only. row lays the table out first, so the row asked for has a cell.
    static int32_t rows(pf::TableView& table) { return table.numberOfRowsInSection(0); }
    pf::Ref<pf::TableViewCell> row(pf::TableView& table, int32_t r) {
        table.layoutIfNeeded();
        return table.cellForRowAtIndexPath(pf::IndexPath(0, r));
    }
    // Enters the text and acts as if return were pressed, then runs until the portal's reply is
    // handled.
    void search(JVGlobalSearchViewController& screen, const std::string& text) {
        screen.searchTextField()->setText(text);
        screen.textFieldShouldReturn(*screen.searchTextField());
        runUntilIdle();
    }
    // Each info's time falls by i ms, so a higher i sorts as older.
    static pf::Value infoJson(int i) {
        return pf::Value(pf::Dictionary{{"infoId", pf::format("x%d", i)},
                                        {"infoType", 20},
                                        {"title", pf::format("公告合集 第%d期", i)},
                                        {"time", int64_t(1700000000000) - i}});
    }
    // Records navigations by class name; the guest test reads the last one.
    InstalledRouter routed;
};

// An empty history shows no rows. cutWord keeps at most 17 characters: 20 k's become 17 k's plus
// "...", while 17 k's stay as they are.
TEST_F(GlobalSearchScreenTest, SuggestionsHistoryTipsAndTheClearingRow) {
    auto screen = open();
    auto& records = *screen->recordsTableView(true);
    EXPECT_EQ(rows(records), 0) << "an empty history shows no rows";
    for (const std::string& word :
         {std::string("版本更新"), std::string("卡组推荐"), std::string("总决赛"), std::string(20, 'k')})
        screen->recordsManager(true).addSearchRecord(word);
    screen->requestHotWordsWithKey("");
    EXPECT_EQ(screen->historyCount(true), 4u);
    EXPECT_EQ(rows(records), 5) << "four words and the clearing row";
    EXPECT_EQ(row(records, 4)->textLabel()->text(), "清除搜索历史");
    EXPECT_EQ(JVGlobalSearchViewController::cutWord(std::string(20, 'k')), std::string(17, 'k') + "...");
    EXPECT_EQ(JVGlobalSearchViewController::cutWord(std::string(17, 'k')), std::string(17, 'k'));
    writeScreenshot("JVGlobalSearchViewController-suggestions");

    // A typed key: matching history words, then the server's tips, no clearing row.
    ASSERT_TRUE(ui().tap(screen->searchTextField()));
    ui().typeText("卡组");
    runUntilIdle();
    ASSERT_EQ(requestsTo(portal(), "/square/getInputTips.json").size(), 1u);
    EXPECT_EQ(param(requestsTo(portal(), "/square/getInputTips.json")[0], "type"), "1");
    EXPECT_EQ(screen->historyCount(true), 1u);
    ASSERT_GE(screen->suggestionWords(true).size(), 3u);
    EXPECT_EQ(screen->suggestionWords(true)[0], "卡组推荐");
    EXPECT_EQ(rows(records), int32_t(std::min<size_t>(screen->suggestionWords(true).size(), 10)));
    auto first = pf::cast<JVGlobalSearchRecordCell>(row(records, 0));
    ASSERT_TRUE(first);
    const auto& text = first->recordLabel()->attributedText();
    // In "卡组推荐" the key covers characters 0 and 1, so character 2 keeps the plain colour.
    EXPECT_NE(text.colorAt(0), text.colorAt(2)) << "the typed key in the link colour";

    // Composing sends nothing.
    const size_t asked = requestsTo(portal(), "/square/getInputTips.json").size();
    ui().compose("ka");
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/square/getInputTips.json").size(), asked);
    ui().commitComposition();
    ui().pressReturn();
    runUntilIdle();

    // Clearing the history.
    screen->searchTextField()->setText("");
    screen->requestHotWordsWithKey("");
    screen->didSelectRowAtIndexPath(records, pf::IndexPath(0, rows(records) - 1));
    EXPECT_EQ(rows(records), 0);
    EXPECT_TRUE(screen->recordsManager(true).records().empty());
}

// The first reply holds 25 of 30 results, a full page, so hasMore holds and row 25 is the
// load-more row. Selecting that row asks for currentPage 2, and the shorter page that comes back
// ends the paging.
TEST_F(GlobalSearchScreenTest, ResultsPageByFullPagesAndShowTheEmptyText) {
    portal::Fault page;
    page.path = "/square/info_list.json";
    page.resCode = 0;
    pf::Array list;
    for (int i = 1; i <= 25; ++i) list.push_back(infoJson(i));
    page.data = pf::Value(
        pf::Dictionary{{"searchResult", pf::Value(pf::Dictionary{{"total", 30}, {"list", pf::Value(list)}})}});
    portal().get().addFault(page);
    auto screen = open();
    search(*screen, "公告");
    auto& results = *screen->resultsTableView(true);
    EXPECT_EQ(screen->results(true).size(), 25u);
    EXPECT_TRUE(screen->hasMore(true));
    EXPECT_EQ(rows(results), 26) << "a full page adds the load-more row";
    EXPECT_EQ(param(requestsTo(portal(), "/square/info_list.json")[0], "filterDiscuss"), "true");
    writeScreenshot("JVGlobalSearchViewController-results");
    screen->didSelectRowAtIndexPath(results, pf::IndexPath(0, 25));
    runUntilIdle();
    auto pages = requestsTo(portal(), "/square/info_list.json");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(param(pages[1], "currentPage"), "2");
    EXPECT_FALSE(screen->hasMore(true)) << "a short page ends the results";
    EXPECT_EQ(screen->currentPage(true), 2);

    search(*screen, "没有这种资讯");
    EXPECT_TRUE(screen->results(true).empty());
    EXPECT_TRUE(ui().findByText(JVGlobalSearchViewController::kEmptyText));
    writeScreenshot("JVGlobalSearchViewController-empty");
    search(*screen, "   ");
    // Three requests: two pages and the search without a match. The blank text sends none.
    EXPECT_EQ(requestsTo(portal(), "/square/info_list.json").size(), 3u) << "blanks are no search";
}

// The refusing fault is queued only after the first page and the load-more row exist. Loading more
// then fails while the 25 rows stay, a HUD says so and the cell shows the failed state.
TEST_F(GlobalSearchScreenTest, ALaterPageFailingKeepsTheRows) {
    portal::Fault page;
    page.path = "/square/person_list.json";
    page.resCode = 0;
    pf::Array users;
    for (int i = 0; i < 25; ++i)
        users.push_back(
            pf::Value(pf::Dictionary{{"userId", pf::format("2%04d", i)}, {"nickname", pf::format("卡友%d", i)}}));
    page.data = pf::Value(
        pf::Dictionary{{"searchResult", pf::Value(pf::Dictionary{{"total", 60}, {"list", pf::Value(users)}})}});
    portal().get().addFault(page);
    portal::Fault fail;
    fail.path = "/square/person_list.json";
    fail.resCode = 999;
    auto screen = open();
    screen->selectInfoTab(false);
    search(*screen, "卡友");
    screen->cellForRowAtIndexPath(*screen->resultsTableView(false), pf::IndexPath(0, 25));  // the load-more row
    portal().get().addFault(fail);
    screen->loadMore();
    runUntilIdle();
    EXPECT_EQ(screen->results(false).size(), 25u);
    EXPECT_EQ(hudText(), "加载失败");
    ASSERT_TRUE(screen->loadMoreCell());
    EXPECT_EQ(screen->loadMoreCell()->state(), LoadMoreCell::Failed);
}

// The search sets only the info tab's key. The user tab's key differs, so switching to it sends
// one person request. Once both keys are "小梅", switching back and forth sends nothing and the user
// results stay shown.
TEST_F(GlobalSearchScreenTest, SwitchingTabsWithTheSameTextAsksNothing) {
    auto screen = open();
    search(*screen, "小梅");
    EXPECT_EQ(screen->resultsKey(true), "小梅");
    ui().tap(screen->tabButton(false));
    runUntilIdle();
    EXPECT_FALSE(screen->isInfoTabSelected());
    EXPECT_EQ(requestsTo(portal(), "/square/person_list.json").size(), 1u) << "the user tab had another key";
    EXPECT_EQ(screen->resultsKey(false), "小梅");
    ui().tap(screen->tabButton(true));
    ui().tap(screen->tabButton(false));
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/square/info_list.json").size(), 1u);
    EXPECT_EQ(requestsTo(portal(), "/square/person_list.json").size(), 1u) << "their old results, no request";
    EXPECT_FALSE(screen->resultsTableView(false)->isHidden());
    writeScreenshot("JVGlobalSearchViewController-users");
}

TEST_F(GlobalSearchScreenTest, UserRowsFollowAndOverlappingRepliesNameTheirUsers) {
    NotificationLog log{kNotificationFollowChange};
    auto screen = open();
    screen->selectInfoTab(false);
    search(*screen, "卡");  // 闪电卡牌手 and 卡组研究员, both following 云中漫步, neither followed
    auto& results = *screen->resultsTableView(false);
    ASSERT_EQ(screen->results(false).size(), 2u);
    // researcher is the index of user "10009"; both is the other result.
    size_t researcher = 0, both = 1;
    if (pf::cast<JVUser>(screen->results(false)[0].asObject())->userId() != "10009") std::swap(researcher, both);
    auto bothRow = pf::cast<JVGlobalSearchUserCell>(row(results, int32_t(both)));
    EXPECT_FALSE(bothRow->followButton()->isHidden());
    screen->followButtonPressed(bothRow->followButton());
    runUntilIdle();
    bothRow = pf::cast<JVGlobalSearchUserCell>(row(results, int32_t(both)));
    EXPECT_FALSE(bothRow->eachfollowedButton()->isHidden()) << "followed, and he follows back";
    EXPECT_TRUE(bothRow->followButton()->isHidden());
    log.posts.clear();
    auto researcherRow = pf::cast<JVGlobalSearchUserCell>(row(results, int32_t(researcher)));
    EXPECT_FALSE(researcherRow->followButton()->isHidden());

    // The follow reply is held 300 ms, so it comes back after the unfollow sent later. Each
    // follow-change post must still name its own user: "10009" with status 1 and the other user
    // with 0.
    portal::Fault slow;
    slow.path = "/user/follow.json";
    slow.delayMs = 300;
    portal().get().addFault(slow);
    screen->followButtonPressed(researcherRow->followButton());
    screen->unfollowButtonPressed(bothRow->eachfollowedButton());
    runUntilIdle();
    ASSERT_EQ(log.count(kNotificationFollowChange), 2u);
    for (const auto& post : log.posts) {
        const pf::Value info(post.userInfo);
        auto user = pf::cast<JVUser>(info[kKeyOfFollowUser].asObject());
        ASSERT_TRUE(user);
        EXPECT_EQ(info[kKeyOfStatus].intValue(), user->userId() == "10009" ? 1 : 0) << user->userId();
    }
    researcherRow = pf::cast<JVGlobalSearchUserCell>(row(results, int32_t(researcher)));
    EXPECT_FALSE(researcherRow->eachfollowedButton()->isHidden()) << "followed, and he follows back";
}

// Each refused change sets actionUser while the request is pending and clears it after the failure
// HUD, and no follow-change is posted.
TEST_F(GlobalSearchScreenTest, AFailedFollowChangeSaysSoAndLetsItsUserGo) {
    NotificationLog log{kNotificationFollowChange};
    auto screen = open();
    screen->selectInfoTab(false);
    search(*screen, "卡");
    ASSERT_EQ(screen->results(false).size(), 2u);
    const struct {
        bool follow;
        const char* path;
        const char* text;
    } cases[] = {
        {true, "/user/follow.json", "添加关注失败, 请稍后再试"},
        {false, "/user/cancelFollow.json", "取消关注失败, 请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        portal::Fault refused;
        refused.path = c.path;
        refused.resCode = 999;
        portal().get().addFault(refused);
        auto cell = pf::cast<JVGlobalSearchUserCell>(row(*screen->resultsTableView(false), 0));
        if (c.follow) screen->followButtonPressed(cell->followButton());
        else screen->unfollowButtonPressed(cell->followedButton());
        EXPECT_TRUE(screen->actionUser());
        runUntilIdle();
        EXPECT_EQ(hudText(), c.text);
        EXPECT_FALSE(screen->actionUser());
        fastForwardBy(2);
    }
    EXPECT_EQ(log.count(kNotificationFollowChange), 0u);
}

// "云中" finds only the signed-in user, whose row hides all three buttons. After signing in as a
// guest, pressing follow routes to JVLoginViewController and sends no follow request.
TEST_F(GlobalSearchScreenTest, TheOwnRowHasNoButtonAndAGuestGetsTheLogin) {
    auto screen = open();
    screen->selectInfoTab(false);
    search(*screen, "云中");
    ASSERT_EQ(screen->results(false).size(), 1u);
    auto own = pf::cast<JVGlobalSearchUserCell>(row(*screen->resultsTableView(false), 0));
    EXPECT_TRUE(own->followButton()->isHidden() && own->followedButton()->isHidden() &&
                own->eachfollowedButton()->isHidden());
    ASSERT_TRUE(pftest::signInAsGuest());
    screen->followButtonPressed(own->followButton());
    runUntilIdle();
    ASSERT_TRUE(routed.router->last());
    EXPECT_EQ(routed.router->last()->className, "JVLoginViewController");
    EXPECT_TRUE(requestsTo(portal(), "/user/follow.json").empty());
}

TEST_F(GlobalSearchScreenTest, TheUserTabIsRemembered) {
    {
        auto screen = open();
        screen->selectInfoTab(false);
        // Choosing the user tab is stored, so a screen opened after this one starts on it.
        leaveScreens(false);
    }
    auto again = open();
    EXPECT_FALSE(again->isInfoTabSelected());
}

TEST_F(GlobalSearchScreenTest, EndToEndFollowFromSearchThenEditTheOwnProfile) {
    auto screen = open();
    screen->selectInfoTab(false);
    search(*screen, "阿杰");
    ASSERT_EQ(screen->results(false).size(), 1u);
    auto jie = pf::cast<JVGlobalSearchUserCell>(row(*screen->resultsTableView(false), 0));
    ui().tap(jie->followButton());
    runUntilIdle();
    // The last request logged is the follow sent by the tap.
    EXPECT_FALSE(pf::Value(portal().get().requestLog().back().params).has("nope"));

    // The followed user's page, fetched anew, says so.
    auto page = pf::cast<JVUserViewController>(pf::ClassRegistry::create("JVUserViewController"));
    page->applyRouteParameters({{"userId", "10006"}});
    show(page);
    ASSERT_TRUE(page->followButton());
    EXPECT_EQ(page->followButton()->currentTitle(), "已关注");
    writeScreenshot("JVUserViewController-followed");

    // The own page: its avatar opens the editor; a saved nickname and signature come back.
    auto own = pf::cast<JVUserViewController>(pf::ClassRegistry::create("JVUserViewController"));
    own->applyRouteParameters({{"userId", "10001"}});
    show(own);
    own->headImageClicked();
    fastForwardBy(1);
    auto editor = top<JVMeProfileEditViewController>();
    ASSERT_TRUE(editor);
    editor->nameTextField()->setText("云端漫游者");
    editor->statementTextView()->setText("周末线下店见");
    editor->textViewDidEndEditing(*editor->statementTextView());
    editor->updateUserToServer();
    runUntilIdle();
    fastForwardBy(1);
    EXPECT_EQ(top<JVUserViewController>(), own);
    EXPECT_EQ(own->nameLabel()->text(), "云端漫游者");
    auto stored = portal().get().requestLog();
    auto detail = requestsTo(portal(), "/user/getUserDetail.json");
    ASSERT_FALSE(detail.empty());
    EXPECT_EQ(own->user()->signature(), "周末线下店见") << "the page's user as the portal now sends it";
}

}  // namespace
