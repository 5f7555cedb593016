// The source page against the portal: the header by its number of editors, pinned infos once at
// the top followed by the pages of the timeline, the next page asked before the oldest timeline
// row and never before a pinned one, subscribing with its count that never goes below 0, an
// unknown source, and an editor's page.
#include <gtest/gtest.h>

#include <algorithm>

#include "PeoplePagesTestSupport.h"
#include "model/InfoSummary.h"
#include "model/ModelNotifications.h"
#include "people/screens/sources/JVSourceViewController.h"
#include "pf/foundation/ClassRegistry.h"

using namespace pptest;

namespace {

// routed installs a recording router for the life of each test, so taps on editors can be checked
// without opening real screens.
class SourceScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        ZVNavigationBarDecorator::decorateNavigationController(navigation().self<pf::NavigationController>());
    }
    pf::Ref<JVSourceViewController> open(const std::string& sourceId) {
        auto screen = pf::cast<JVSourceViewController>(pf::ClassRegistry::create("JVSourceViewController"));
        screen->applyRouteParameters({{"sourceId", sourceId}});
        return show(screen);
    }
    // Adds 1 for each row whose InfoSummary is pinned; every row is cast to InfoSummary.
    static size_t pinnedRows(const JVSourceViewController& screen) {
        size_t n = 0;
        for (const auto& row : screen.table()->dataSource()) n += pf::cast<InfoSummary>(row.asObject())->isTop();
        return n;
    }
    InstalledRouter routed;
};

// Heights are minimums, since a longer description makes the header taller. Editors stand in rows
// of two with 5 points between the pair, each row below the one before, all inside the header. The
// caption shows only when there are editors. The subscribe button is not in the header.
TEST_F(SourceScreenTest, HeaderByTheNumberOfEditors) {
    const struct {
        const char* id;
        float height;
        int buttons;
        bool caption;
    } cases[] = {
        {"s1", 165, 3, true}, {"s2", 140, 2, true}, {"s3", 140, 0, false}, {"s4", 165, 4, true},  // at least
    };
    for (const auto& c : cases) {
        auto screen = open(c.id);
        SCOPED_TRACE(c.id);
        // The editors stand below the description; a taller description makes the header taller.
        const float descBottom = screen->descLabel()->frame().maxY();
        const float headerHeight = screen->headerView()->frame().size.height;
        EXPECT_GE(headerHeight, c.height);
        for (int i = 0; i < c.buttons; ++i) {
            auto button = screen->author(i);
            EXPECT_GE(button->frame().minY(), descBottom) << i;
            EXPECT_LT(button->frame().maxY(), headerHeight) << i << ": room under the last row";
            // Its title whole inside it, and the second row clear of the first.
            EXPECT_LE(std::ceil(button->titleLabel()->font().lineHeight()), button->frame().height()) << i;
            if (i >= 2) {
                EXPECT_GT(button->frame().minY(), screen->author(i - 2)->frame().maxY()) << i;
            }
        }
        if (c.caption) {
            EXPECT_GE(screen->authorStaticLabel()->frame().minY(), descBottom);
        }
        int shown = 0;
        // Counts the four editor slots that are attached to a view; it must equal the editors the
        // source has.
        for (int i = 0; i < 4; ++i) shown += bool(screen->author(i)->superview());
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(bool(screen->authorStaticLabel()->superview()), c.caption);
        EXPECT_FALSE(screen->subscribeButton()->superview());
        if (c.buttons >= 2) {
            EXPECT_EQ(screen->author(1)->frame().origin.x, screen->author(0)->frame().maxX() + 5);
        }
        if (c.buttons == 4) {
            EXPECT_EQ(screen->author(3)->frame().origin.x, screen->author(2)->frame().maxX() + 5);
            writeScreenshot("JVSourceViewController-loaded");
        }
        leaveScreens(false);
    }
}

// The first page is the 2 pinned infos and 25 timeline rows. Row 26 is the oldest, and its time
// becomes maxTime of the next request. That request adds 5 rows without repeating the pinned ones
// and sets the load-more state to 3. After that, load-more sends nothing, and a refresh goes back
// to 2 + 25.
TEST_F(SourceScreenTest, PinnedInfosLeadTheFirstPageOnly) {
    auto screen = open("s1");
    auto& rows = screen->table()->dataSource();
    ASSERT_EQ(rows.size(), 2u + 25u);
    EXPECT_EQ(pinnedRows(*screen), 2u);
    EXPECT_TRUE(pf::cast<InfoSummary>(rows[0].asObject())->isTop());
    EXPECT_TRUE(pf::cast<InfoSummary>(rows[1].asObject())->isTop());
    EXPECT_EQ(screen->table()->loadMoreState(), 0);
    EXPECT_NE(screen->sourceSubscribCountLabel()->text().find("人订阅"), std::string::npos);
    const int64_t oldest = pf::cast<InfoSummary>(rows[26].asObject())->time();

    screen->tableLoadMoreTriggered(*screen->table()->tableView(), rows[26]);
    runUntilIdle();
    auto pages = requestsTo(portal(), "/source/getSourceInfoList.json");
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(param(pages.back(), "maxTime"), std::to_string(oldest));
    EXPECT_EQ(screen->table()->dataSource().size(), 2u + 30u);
    EXPECT_EQ(pinnedRows(*screen), 2u) << "pinned rows are not repeated after a later page";
    EXPECT_EQ(screen->table()->loadMoreState(), 3);

    const size_t asked = requestsTo(portal(), "/source/getSourceInfoList.json").size();
    screen->tableLoadMoreTriggered(*screen->table()->tableView(), screen->table()->dataSource()[31]);
    runUntilIdle();
    EXPECT_EQ(requestsTo(portal(), "/source/getSourceInfoList.json").size(), asked) << "no page after the last";

    screen->tableRefreshTriggered(*screen->table()->tableView());
    runUntilIdle();
    fastForwardBy(1);
    EXPECT_EQ(screen->table()->dataSource().size(), 2u + 25u);
    EXPECT_EQ(pinnedRows(*screen), 2u);
}

// With only pinned rows in the table and load-more state 0, the one request sent has no maxTime,
// so it asks for the first page. Clearing the log first leaves that request alone to count.
TEST_F(SourceScreenTest, OnlyPinnedRowsAskForTheFirstPage) {
    auto screen = open("s1");
    pf::Array pinnedOnly;
    for (const auto& top : screen->topHotInfos()) pinnedOnly.push_back(pf::Value(pf::Ref<pf::Object>(top)));
    screen->table()->setDataSource(pinnedOnly);
    screen->table()->setLoadMoreState(0);
    portal().get().clearRequestLog();
    screen->loadMoreInfoWithTopInfo(false);
    runUntilIdle();
    auto pages = requestsTo(portal(), "/source/getSourceInfoList.json");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(pf::Value(pages[0].params).has("maxTime"));
}

// Subscribing to s3 raises the count by 1 and posts one notification whose status is 1.
// Unsubscribing with the count at 0 keeps it at 0 and the label reads "0人订阅". A 999 fault on
// subscribe shows the failure HUD and leaves the source unsubscribed.
TEST_F(SourceScreenTest, SubscribingChangesTheCountAndTellsOthers) {
    NotificationLog log{kNotificationSourceSubsStateChange};
    auto screen = open("s3");
    auto source = screen->source();
    ASSERT_FALSE(source->isSubscribed());
    const int before = source->subscribeCount();
    screen->clickSubscribe();
    runUntilIdle();
    EXPECT_TRUE(source->isSubscribed());
    EXPECT_EQ(source->subscribeCount(), before + 1);
    ASSERT_EQ(log.count(kNotificationSourceSubsStateChange), 1u);
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfStatus].intValue(), 1);

    source->setSubscribeCount(0);
    screen->clickSubscribe();
    runUntilIdle();
    EXPECT_FALSE(source->isSubscribed());
    EXPECT_EQ(source->subscribeCount(), 0) << "the count never goes below 0";
    EXPECT_EQ(screen->sourceSubscribCountLabel()->text(), "0人订阅");

    portal::Fault fault;
    fault.path = "/source/subscribe.json";
    fault.resCode = 999;
    portal().get().addFault(fault);
    screen->clickSubscribe();
    runUntilIdle();
    EXPECT_EQ(hudText(), "添加订阅失败, 请稍后再试");
    EXPECT_FALSE(source->isSubscribed());
    fastForwardBy(2);
}

TEST_F(SourceScreenTest, AnUnknownSourceSaysSo) {
    open("s404");
    EXPECT_TRUE(ui().findByText("该资讯源不存在"));
    writeScreenshot("JVSourceViewController-unknown");
}

// Tapping the second editor routes to that editor's user page with userId 10002. A button tagged 4
// is beyond the four editor slots, so editorBtnClicked opens nothing and the router still holds
// one entry.
TEST_F(SourceScreenTest, EditorsOpenTheirPages) {
    auto screen = open("s1");
    ui().tap(screen->author(1));
    ASSERT_TRUE(routed.router->last());
    EXPECT_EQ(routed.router->last()->className, "JVUserViewController");
    EXPECT_EQ(pf::Value(routed.router->last()->parameters)["userId"].stringValue(), "10002");
    auto stray = pf::Button::buttonWithType(pf::Button::Type::Custom);
    stray->setTag(4);
    screen->editorBtnClicked(stray);
    EXPECT_EQ(routed.router->opened.size(), 1u) << "a tag beyond the editors opens nothing";
}

}  // namespace
