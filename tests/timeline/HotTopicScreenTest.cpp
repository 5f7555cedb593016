// The hot-topic screen against the portal's topics: opened by class name, pages of 25, the
// header of each topic type, the empty and failed states, the user's new discussion of the topic,
// the bar for guests and users; and the end-to-end road through several lists.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "api/RunInfo.h"
#include "compose/SendInfosManager.h"
#include "model/Comment.h"
#include "model/DiscussInfoSummary.h"
#include "model/ModelNotifications.h"
#include "model/PKInfoSummary.h"
#include "model/Topic.h"
#include "model/VoteItem.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Label.h"
#include "support/ui/UiDriverAlerts.h"
#include "timeline/JVSquareHotTopic_InfoListViewController.h"
#include "timeline/lists/JVTable_Comment.h"

using namespace tltest;

namespace {

// Opens JVSquareHotTopic_InfoListViewController the way the router does, creating it from the
// class registry and handing it a topicName parameter, then checks it against the test portal
// while signed in as the demo user. The first page is expected to be present once openTopic
// returns. Tests then drive its table directly through load-more, a retry after an injected portal
// fault, headers built from Topic objects, the discussion-change notification and the join button.
// Routes are checked in the installed router's record. The last test adds a second InfoListScreen
// and a standalone comment list, makes changes in each, and confirms them by loading a fresh list
// from the portal.
class HotTopicScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // As the router opens it: made by class name, given its parameters.
    pf::Ref<JVSquareHotTopic_InfoListViewController> openTopic(const std::string& name) {
        auto screen = pf::cast<JVSquareHotTopic_InfoListViewController>(
            pf::ClassRegistry::create("JVSquareHotTopic_InfoListViewController"));
        screen->applyRouteParameters({{"topicName", name}});
        return show(screen);
    }
    AppTextMeasurer measurer;
    InstalledRouter routing;
};

// The parse result is dereferenced without a check, so the literal must be valid JSON.
pf::Ref<Topic> topic(const std::string& json) {
    return pf::cast<Topic>(JVResponseObject::objectOfClass("Topic", *pf::Json::parse(json)));
}

TEST_F(HotTopicScreenTest, PagesOfTwentyFiveUnderTheTopicsHeader) {
    auto screen = openTopic("周末开黑");
    auto& list = *screen->infoListTable();
    // A full first page of 25 keeps load-more open (state 0), shows the join button, and has
    // already moved currPage to 2.
    ASSERT_EQ(list.dataSource().size(), 25u);
    EXPECT_EQ(list.loadMoreState(), 0);
    EXPECT_TRUE(list.needShowLoadMoreCell());
    EXPECT_FALSE(screen->joinButton()->isHidden());
    EXPECT_EQ(screen->currPage(), 2);
    EXPECT_TRUE(ui().findByText("#周末开黑#"));
    EXPECT_TRUE(ui().findByText("123人参与"));
    writeScreenshot("JVSquareHotTopic_InfoListViewController-loaded");
    // Loading more after row 24 brings 3 more rows, 28 in all. A page that short turns the state
    // to 3 and removes the load-more cell.
    screen->tableLoadMoreTriggered(*list.tableView(), list.dataSource()[24]);
    runUntilIdle();
    EXPECT_EQ(list.dataSource().size(), 28u);
    EXPECT_EQ(list.loadMoreState(), 3);
    EXPECT_FALSE(list.needShowLoadMoreCell());
}

TEST_F(HotTopicScreenTest, ATopicWithoutDiscussions) {
    auto screen = openTopic("没有人聊的话题");
    EXPECT_TRUE(ui().findByText("无该话题相关的讨论"));
    // An empty topic sets currPage to -1 and hides the join button.
    EXPECT_EQ(screen->currPage(), -1);
    EXPECT_TRUE(screen->joinButton()->isHidden());
    writeScreenshot("JVSquareHotTopic_InfoListViewController-empty");
    // The request log is cleared first, so only a request sent by the load-more that follows could
    // appear in it.
    portal().get().clearRequestLog();
    screen->tableLoadMoreTriggered(*screen->infoListTable()->tableView(), pf::Value());
    runUntilIdle();
    EXPECT_TRUE(portal().get().requestLog().empty());
}

TEST_F(HotTopicScreenTest, AFailedPage) {
    // The fault makes the topic list path answer with resCode 999, which leaves the list empty in
    // state 2.
    portal::Fault fault;
    fault.path = "/square/topic_info_list.json";
    fault.resCode = 999;
    portal().get().addFault(fault);
    auto screen = openTopic("周末开黑");
    EXPECT_EQ(screen->infoListTable()->loadMoreState(), 2);
    EXPECT_TRUE(screen->infoListTable()->dataSource().empty());
    writeScreenshot("JVSquareHotTopic_InfoListViewController-failed");
    // A retry fetches again and fills a full page of 25.
    screen->retryLoading();
    runUntilIdle();
    EXPECT_EQ(screen->infoListTable()->dataSource().size(), 25u);
}

TEST_F(HotTopicScreenTest, TheHeaderOfEachTopicType) {
    auto screen = openTopic("新版本前瞻");
    writeScreenshot("JVSquareHotTopic_InfoListViewController-picture");
    // Each case gives the topic JSON, the header height expected, and a screenshot suffix. Topics
    // without an introduction get a 35-point header, and a height of 0 stands for headers that
    // only need to be taller than 62.
    const struct {
        const char* json;
        float height;  // 0: no header change
        const char* state;
    } cases[] = {
        {R"({"topicName":"周末开黑","type":0,"num":5})", 35, "plain"},
        {R"({"topicName":"卡组分享","type":1,"num":5})", 35, "titleOnly"},
        {R"({"topicName":"新版本前瞻","type":1,"num":5,"introduction":"一行介绍"})", 0, "intro"},
        {R"({"topicName":"天梯","type":1,"num":5,"introduction":"一行介绍","imageUrl":"/static/pictures/topic1.png"})",
         0, "pictureIntro"},
    };
    for (const auto& c : cases) {
        auto t = topic(c.json);
        screen->addHeadViewToTableWithTopicData(t);
        runUntilIdle();
        writeScreenshot(std::string("JVSquareHotTopic_InfoListViewController-header-") + c.state);
        auto header = screen->infoListTable()->tableView()->tableHeaderView();
        ASSERT_TRUE(header) << c.json;
        if (c.height) {
            EXPECT_EQ(header->frame().size.height, c.height) << c.json;
        } else {
            EXPECT_GT(header->frame().size.height, 62) << c.json;
        }
        // Every one-line label (the title and the participant count) is as wide and as tall as
        // its text in the font it is drawn in (nothing is cut), the introduction starts below
        // the title's line, the user icon stands centred on the count, and every label lies
        // inside the header, clear of the first row below it.
        pf::Ref<pf::Label> title, count, intro;
        pf::Ref<pf::ImageView> icon;
        // Subviews are sorted by content. The 15 by 15 image is the user icon, the label
        // containing "人参与" is the count, a label starting with "#" is the title, and any other
        // label is the introduction.
        for (const auto& v : header->subviews()) {
            if (auto image = std::dynamic_pointer_cast<pf::ImageView>(v);
                image && image->frame().size == pf::Size(15, 15))
                icon = image;
            auto l = std::dynamic_pointer_cast<pf::Label>(v);
            if (!l) continue;
            if (l->numberOfLines() == 1) {
                // The half-point tolerance allows for rounding of measured widths and line
                // heights.
                EXPECT_GE(l->frame().size.width + 0.5f, pf::TextLayout::singleLineWidth(l->text(), l->font()))
                    << c.json << " " << l->text();
                EXPECT_GE(l->frame().size.height + 0.5f, l->font().lineHeight()) << c.json << " " << l->text();
            }
            if (l->text().find("人参与") != std::string::npos) count = l;
            else if (l->text().rfind("#", 0) == 0) title = l;
            else intro = l;
            EXPECT_LE(l->frame().maxY(), header->frame().size.height) << c.json << " " << l->text();
        }
        ASSERT_TRUE(title && count && icon) << c.json;
        EXPECT_NEAR(icon->frame().midY(), count->frame().midY(), 0.5f) << c.json;
        if (intro) {
            EXPECT_GE(intro->frame().origin.y + 0.5f, title->frame().maxY()) << c.json;
        }
    }
    auto before = screen->infoListTable()->tableView()->tableHeaderView();
    // A topic of type 7 leaves the header unchanged, down to the same view object.
    screen->addHeadViewToTableWithTopicData(topic(R"({"topicName":"戊","type":7})"));
    EXPECT_EQ(screen->infoListTable()->tableView()->tableHeaderView(), before);
}

TEST_F(HotTopicScreenTest, TheUsersNewDiscussionOfTheTopicGoesOnTop) {
    auto screen = openTopic("卡组分享");
    auto mine =
        InfoSummary::infoSummaryWithDictionary(*pf::Json::parse(R"({"infoId":"n1","infoType":10,"digest":"新卡组"})"));
    auto other =
        InfoSummary::infoSummaryWithDictionary(*pf::Json::parse(R"({"infoId":"n2","infoType":10,"digest":"别的"})"));
    // Posts the discussion-change notification with status 1 and the discussion's topic name, as
    // composing a discussion does.
    auto post = [](const pf::Ref<InfoSummary>& d, const char* topicName) {
        pf::NotificationCenter::defaultCenter().post(
            SendInfosManager::kMyDiscussChange, {},
            {{kKeyOfStatus, 1}, {kKeyOfDiscuss, pf::Value(pf::Ref<pf::Object>(d))}, {kKeyOfTopicName, topicName}});
    };
    // The discussion of another topic is ignored, and the one for this topic becomes row 0.
    post(other, "周末开黑");
    post(mine, "卡组分享");
    EXPECT_EQ(rowIndexOf(*screen->infoListTable(), "n1"), 0);
    EXPECT_EQ(rowIndexOf(*screen->infoListTable(), "n2"), -1);
}

TEST_F(HotTopicScreenTest, TheBarOpensTheWriteScreenWithTheTopic) {
    auto screen = openTopic("周末开黑");
    ui().tap(screen->joinButton());
    ASSERT_EQ(routing.router->opened.size(), 1u);
    EXPECT_EQ(routing.router->opened[0].className, "JVWriteViewController");
    // The write screen gets the title as preString with a trailing space, the bare topic name,
    // notDeletePrestr set, and controllerType 0.
    const pf::Value p(routing.router->opened[0].parameters);
    EXPECT_EQ(p["preString"].stringValue(), "#周末开黑# ");
    EXPECT_EQ(p["topicName"].stringValue(), "周末开黑");
    EXPECT_TRUE(p["notDeletePrestr"].boolValue());
    EXPECT_EQ(p["controllerType"].intValue(), 0);
    // A guest is asked to log in instead.
    ASSERT_TRUE(pftest::signInAsGuest());
    ui().tap(screen->joinButton());
    EXPECT_EQ(routing.router->opened.back().className, "JVLoginViewController");
}

// The road through the lists: the topic's screen praises, a second list follows and votes on a
// quoted PK, sets a reminder, the own comment goes; the portal then holds every change.
TEST_F(HotTopicScreenTest, EndToEndThroughSeveralLists) {
    auto topicScreen = openTopic("周末开黑");
    // The second list holds the same info 1200 as the topic list, along with a discussion and a
    // live info.
    auto second = show(pf::make<InfoListScreen>(std::vector<std::string>{"1200", "1109", "2502"}));
    auto& topicList = *topicScreen->infoListTable();
    auto& other = *second->list;
    // The praise count is read before praising so the second list's change can be checked against
    // it.
    int before = rowWithId(other, "1200")->praiseCount();

    topicList.praiseInfo(cellFor(topicList, "1200"), true);
    runUntilIdle();
    EXPECT_TRUE(rowWithId(topicList, "1200")->praised());
    EXPECT_EQ(rowWithId(other, "1200")->praiseCount(), before + 1);  // followed through the notification

    // Votes for item 0 of the PK quoted by 1109 and subscribes to 2502. An alert may follow, and
    // it is dismissed only if shown.
    other.votedInfoItem(cellFor(other, "1109"), 0);
    other.subscribeLive(rowWithId(other, "2502"), true);
    runUntilIdle();
    if (pftest::visibleAlert()) pftest::pressAlertButton(ui(), "确定");

    // The own comment, deleted from the comment list.
    auto comments = JVTable_Base::create<JVTable_Comment>(pf::Rect(0, 0, 320, 400));
    comments->setIsMyComments(true);
    auto mine = pf::cast<Comment>(JVResponseObject::objectOfClass(
        "Comment",
        *pf::Json::parse(R"({"commentId":"5003","digest":"终于更新了","info":{"infoId":"2001","infoType":20}})")));
    comments->setDataSource({pf::Value(pf::Ref<pf::Object>(mine))});
    comments->tableView()->reloadData();
    // The row's button brings up a sheet after a delay, so time is moved forward before its delete
    // button is pressed, followed by the confirming alert.
    comments->cellButtonPressed(*comments->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 0)));
    fastForwardBy(0.5);
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "删除"));
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "删除", false));
    runUntilIdle();
    EXPECT_TRUE(comments->dataSource().empty());

    // A fresh list from the portal shows every change.
    auto reloaded = show(pf::make<InfoListScreen>(std::vector<std::string>{"1200", "1109", "2502", "2001"}));
    EXPECT_TRUE(rowWithId(*reloaded->list, "1200")->praised());
    // Info 1109 is a discussion that quotes a PK, so the vote is read from the PK it quotes.
    auto pk = pf::cast<PKInfoSummary>(pf::cast<DiscussInfoSummary>(rowWithId(*reloaded->list, "1109"))->originInfo());
    EXPECT_TRUE((*pk->pkItems())[0]->selected());
    EXPECT_TRUE(rowWithId(*reloaded->list, "2502")->isSubscribed());
    EXPECT_EQ(rowWithId(*reloaded->list, "2001")->commentCount(), 0);  // its one comment, deleted, no longer counts
}

}  // namespace
