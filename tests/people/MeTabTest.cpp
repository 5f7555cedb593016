// The me tab against the portal as 云中漫步: its two badges (sums, the fans cap, zero hidden), the
// counts it fans out to the bubbles and to the own home page (a stand-in page here), one-key
// updates from the lists, the guest sent to login, the store following an account change, the
// segments stopping and restarting the bubbles, and its push helpers.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "support/timeline/InfoLists.h"
#include "api/ApiNotifications.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/screens/messages/JVMeHomePage.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/JVMePopoView.h"
#include "people/screens/messages/JVMeViewController.h"
#include "people/screens/messages/JVUnreadCountView.h"
#include "people/screens/messages/MessageNotifications.h"
#include "support/screens/PortalSession.h"
#include "ui/UINavigationItemJV.h"
#include "support/screens/ScreenTest.h"

using namespace tltest;

// What the own home page will be: it records the counts the me tab hands it.
class MeTabHomePageDouble : public ZVViewController, public JVMeHomePage, public JVRoutable {
public:
    // Stores the route's dictionary whole, so a test can read back the keys the tab set when it
    // built this page, such as isInMeVC and userId.
    void applyRouteParameters(const pf::Dictionary& p) override { parameters = p; }
    // Each call appends rather than overwrites, so fans.back() is the latest pair the tab handed
    // over and the vector's size shows how often it pushed counts.
    void setNewFansCount(int32_t n, int32_t total) override { fans.push_back({n, total}); }
    void setFollowsTotalCount(int32_t total) override { follows.push_back(total); }
    pf::Dictionary parameters;
    std::vector<std::pair<int32_t, int32_t>> fans;
    std::vector<int32_t> follows;
};
// Runs during static initialization, before any test, so the name that SetUp passes to
// setHomePageClassName already resolves to this class when the first tab is made.
const bool kHomePageRegistered = (pf::ClassRegistry::add<MeTabHomePageDouble, pf::Object>(), true);

namespace {

class MeTabTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The bubbles drift, bounce and breathe for as long as their page is shown.
        allowFramesAtRest();
        // Set before any tab is created, so every tab in these tests builds MeTabHomePageDouble as
        // its own home page and home() can cast it.
        JVMeViewController::setHomePageClassName("MeTabHomePageDouble");
        // A fatal failure inside SetUp makes gtest skip the test body, so no test runs against a
        // guest session by accident.
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        JVMeViewController::setHomePageClassName("");
    }
    // Posts the counts as the user info of the unread-count notification on the default center, in
    // the shape of one poll result.
    static void poll(const pf::Dictionary& counts) {
        pf::NotificationCenter::defaultCenter().post(kNotificationOfUnreadMessageCount, {}, counts);
    }
    // A dynamic_cast to a reference throws std::bad_cast if the home page is not the double, so a
    // failed registration stops the test instead of letting it read the wrong object.
    static MeTabHomePageDouble& home(JVMeViewController& tab) {
        return dynamic_cast<MeTabHomePageDouble&>(*tab.userViewC());
    }
    InstalledRouter routing;
};

// Zero and negative counts both hide the image and leave the label empty; a wide count grows the
// label past the badge's 20.
TEST(UnreadCountViewTest, CountsShowAtTheirWidthAndZeroHides) {
    const struct {
        int32_t count;
        const char* text;
        bool shown;
        float width;
    } cases[] = {
        {0, "", false, 20},
        {-3, "", false, 20},
        {7, "7", true, 20},
        {12345, "12345", true, 0},
    };
    // A fresh badge per case, so a width grown by one case cannot carry into the next.
    for (const auto& c : cases) {
        auto badge = pf::make<JVUnreadCountView>(pf::Rect(0, 0, 20, 17));
        badge->setCount(c.count);
        EXPECT_EQ(badge->countLabel()->text(), c.text) << c.count;
        EXPECT_EQ(badge->imgView()->isHidden(), !c.shown) << c.count;
        // A hidden badge reads back 0; for example, -3 reads back as 0, not -3.
        EXPECT_EQ(badge->getCount(), c.shown ? c.count : 0) << c.count;
        // A width of 0 in the table means "wider than 20" rather than an exact width.
        if (c.width > 0) {
            EXPECT_FLOAT_EQ(badge->countLabel()->frame().size.width, c.width) << c.count;
        } else {
            EXPECT_GT(badge->countLabel()->frame().size.width, 20.f) << c.count;
        }
        // The image is sized to follow the label in every case.
        EXPECT_FLOAT_EQ(badge->imgView()->frame().size.width, badge->countLabel()->frame().size.width) << c.count;
    }
}

TEST_F(MeTabTest, APollSetsBothBadgesTheBubblesAndTheHomePage) {
    ApiServices::currentRunInfo().setTotalFollowCount(12);
    auto tab = show(pf::make<JVMeViewController>());
    EXPECT_EQ(home(*tab).parameters["isInMeVC"].boolValue(), true);
    EXPECT_EQ(home(*tab).parameters["userId"].stringValue(), ApiServices::currentRunInfo().user()->userId());
    poll({{kKeyOfLetterCount, 12000},
          {kKeyOfAdviceCount, 300},
          {kKeyOfAtmeCommentCount, 40},
          {kKeyOfAtmeDiscussCount, 5},
          {kKeyOfNewFansCount, 12345},
          {kKeyOfTotalFans, 60}});
    runUntilIdle();
    // The popo badge is the sum of the four message counts, 12000 + 300 + 40 + 5 = 12345, and is
    // shown uncapped.
    EXPECT_EQ(tab->unreadViewPopo()->countLabel()->text(), "12345");
    // The me badge carries the new fans, 12345, capped at 9999.
    EXPECT_EQ(tab->unreadViewMe()->countLabel()->text(), "9999");
    ASSERT_FALSE(home(*tab).fans.empty());
    // The home page gets the raw fans count and the total, 12345 and 60, not the capped badge
    // value.
    EXPECT_EQ(home(*tab).fans.back(), (std::pair<int32_t, int32_t>{12345, 60}));
    // The followees' total is the session's, which the portal's own poll may have set meanwhile.
    EXPECT_EQ(home(*tab).follows.back(), ApiServices::currentRunInfo().totalFollowCount());
    auto bubbles = tab->msgViewC();
    EXPECT_EQ(bubbles->count(JVMePopoView::Message), 12000);
    EXPECT_EQ(bubbles->count(JVMePopoView::Notice), 300);
    // A bubble shows its count in full, so 12000 is not capped.
    EXPECT_EQ(bubbles->bubble(JVMePopoView::Message)->countLabel()->text(), "12000");
    writeScreenshot("JVMeViewController-loaded");

    // A list that was read sends one key: only that bubble changes, the badge is the bubbles' sum.
    pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {}, {{kKeyOfLetterCount, 0}});
    EXPECT_EQ(bubbles->count(JVMePopoView::Message), 0);
    EXPECT_EQ(bubbles->count(JVMePopoView::Notice), 300);
    int32_t sum = 0;
    // Ids 1 to 6 cover the bubbles the loop reads. After the reset the sum is 300 + 40 + 5 plus
    // any count the other bubbles hold, and the badge must match it.
    for (int32_t t = 1; t <= 6; ++t) sum += bubbles->count(t);
    EXPECT_EQ(tab->unreadViewPopo()->getCount(), sum);
    EXPECT_FALSE(bubbles->bubble(JVMePopoView::Message)->needLightBlue());

    // A poll of zeros hides both badges.
    ApiServices::currentRunInfo().setUnreadFansCount(0);
    poll({{kKeyOfLetterCount, 0},
          {kKeyOfAdviceCount, 0},
          {kKeyOfAtmeCommentCount, 0},
          {kKeyOfAtmeDiscussCount, 0},
          {kKeyOfNewFansCount, 0}});
    EXPECT_TRUE(tab->unreadViewPopo()->imgView()->isHidden());
    EXPECT_TRUE(tab->unreadViewMe()->imgView()->isHidden());
    // A hidden badge reads 0, matching the badge rule tested above.
    EXPECT_EQ(tab->unreadViewMe()->getCount(), 0);
}

TEST_F(MeTabTest, TheFansListClearingItsCounterClearsTheBadge) {
    auto tab = show(pf::make<JVMeViewController>());
    ApiServices::currentRunInfo().setUnreadFansCount(4);
    // A post with no user info makes the tab re-read the session's fans counter.
    pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount);
    EXPECT_EQ(tab->unreadViewMe()->getCount(), 4);
    ApiServices::currentRunInfo().setUnreadFansCount(0);
    pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount);
    EXPECT_EQ(tab->unreadViewMe()->getCount(), 0);
    // When the post carries no total, the home page is handed -1 as the total.
    EXPECT_EQ(home(*tab).fans.back(), (std::pair<int32_t, int32_t>{0, -1}));
}

TEST_F(MeTabTest, SegmentsStopAndRestartTheBubbles) {
    auto tab = show(pf::make<JVMeViewController>());
    auto page = tab->msgViewC();
    // The bubbles page runs while its segment is shown.
    EXPECT_TRUE(page->isRunning());
    // The praise bubble breathes after a bump; the others have not been bumped yet.
    for (int32_t t = 1; t <= 6; ++t) {
        page->bubble(t)->removeAllAnimations();
        page->bubble(t)->removeAllAnimations();  // the breathe a dap's end brings back
    }
    // Only Praise is made to breathe, so afterwards the test can tell a restored animation from
    // one that was never started.
    page->startBreathe(page->bubble(JVMePopoView::Praise), 0);
    ui().tap(tab->tabSegmentControl()->rightButton());
    runUntilIdle();
    // Tapping the right segment stops the bubbles at once, before the scroll settles.
    EXPECT_FALSE(page->isRunning());
    EXPECT_FALSE(page->bubble(JVMePopoView::Praise)->animationForKey("breathe")) << "nothing moves off screen";
    // Lets the scroll animation finish, so the offset reads its final value: the second page
    // starts at x 320.
    fastForwardBy(1);
    EXPECT_FLOAT_EQ(tab->scrollView()->contentOffset().x, 320);
    writeScreenshot("JVMeViewController-home");
    ui().tap(tab->tabSegmentControl()->leftButton());
    // Tapping back restarts the bubbles without running the loop, so the restart happens
    // synchronously on the tap.
    EXPECT_TRUE(page->isRunning());
    EXPECT_TRUE(page->bubble(JVMePopoView::Praise)->animationForKey("breathe")) << "it breathes again on its page";
    // Only a bubble that was breathing when the page stopped breathes again; Message was never
    // bumped.
    EXPECT_FALSE(page->bubble(JVMePopoView::Message)->animationForKey("breathe"));
}

TEST_F(MeTabTest, AGuestIsSentToLogin) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto tab = show(pf::make<JVMeViewController>());
    // A guest causes exactly one route, to login, and the tab gets no settings button.
    EXPECT_EQ(routing.router->classes(), std::vector<std::string>{"JVLoginViewController"});
    EXPECT_FALSE(JV::rightButton(*tab->navigationItem()));
}

TEST_F(MeTabTest, AnAccountChangeResetsTheStoreAndRedrawsFromTheSession) {
    auto tab = show(pf::make<JVMeViewController>());
    auto other = pf::make<JVUser>();
    other->setUserId("10002");
    ApiServices::currentRunInfo().setUser(other);
    ApiServices::currentRunInfo().setUnreadCommentCount(3);
    // Together with the viewWillAppear call below, the flag makes the tab reopen the store for the
    // new user id and redraw the bubbles from the session, so Comment reads 3 from
    // setUnreadCommentCount.
    tab->setUserChanged(true);
    tab->viewWillAppear(false);
    // The flag is consumed by the appearance, so a later appearance does not reset the store
    // again.
    EXPECT_FALSE(tab->userChanged());
    EXPECT_EQ(JVDB_PrivateMessage::instance()->userId(), "10002");
    EXPECT_EQ(tab->msgViewC()->count(JVMePopoView::Comment), 3);
}

TEST_F(MeTabTest, PushHelpersAndSettings) {
    EXPECT_FALSE(JVMeViewController::currentInstance());
    // With no tab shown, the helper must return without pushing and without crashing.
    JVMeViewController::customPushViewController(pf::make<ZVViewController>(), false);  // nothing to push on
    auto tab = show(pf::make<JVMeViewController>());
    EXPECT_EQ(JVMeViewController::currentInstance(), tab);
    auto pushed = pf::make<ZVViewController>();
    JVMeViewController::customPushViewController(pushed, false);
    runUntilIdle();
    EXPECT_EQ(navigation().topViewController(), pushed);
    // The helper hides the bottom bar on what it pushes.
    EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
    // Popping back puts the tab on top again, so its own right button can be tapped.
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    ui().tap(JV::rightButton(*tab->navigationItem()));
    EXPECT_EQ(routing.router->classes(), std::vector<std::string>{"JVSettingsViewController"});
}

}  // namespace
