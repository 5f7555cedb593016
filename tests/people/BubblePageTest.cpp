// The me tab's bubble page on its own: radii by count, the @me sum with the session's mentions,
// the zone rule reversing a velocity in the frame a bubble crosses its border, contacts dapping
// the bubbles involved, the tap order and the shine's debounce, and a reload building one new
// world.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "pf/ui/KeyframeAnimation.h"

#include "support/timeline/InfoLists.h"
#include "api/RunInfo.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/DisplayLink.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/JVMeViewController.h"
#include "people/screens/messages/MessageNotifications.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

using namespace tltest;

namespace {

class BubblePageTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The bubbles drift, bounce and breathe for as long as their page is shown.
        allowFramesAtRest();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // A bubble page inside a me tab, as the application shows it.
    pf::Ref<JVMeMsgPopoViewController> page() {
        tab = show(pf::make<JVMeViewController>());
        return tab->msgViewC();
    }
    // Every bubble at its start size, still, at its start place, without animations.
    static void still(JVMeMsgPopoViewController& p) {
        ApiServices::currentRunInfo().setUnreadMentionCommentCount(0);
        ApiServices::currentRunInfo().setUnreadMentionDiscussCount(0);
        pf::Dictionary zero{{kKeyOfLetterCount, 0},      {kKeyOfPraiseCount, 0}, {kKeyOfAtmeCommentCount, 0},
                            {kKeyOfAtmeDiscussCount, 0}, {kKeyOfAdviceCount, 0}, {kKeyOfCommentCount, 0},
                            {kKeyOfDynamicCount, 0}};
        p.setPopoUnreadCount(&zero);
        const pf::Point starts[] = {{}, {252, 83}, {45, 301}, {144, 242}, {189, 138}, {263, 301}, {45, 68}};
        for (int32_t t = 1; t <= 6; ++t) {
            p.setBodyState(t, starts[t], {0, 0});
            p.bubble(t)->removeAllAnimations();
        }
    }
    pf::Ref<JVMeViewController> tab;
    InstalledRouter routing;
};

TEST(BubbleRadiusTest, GrowsWithTheCountUpToItsCap) {
    const struct {
        int32_t count;
        float radius;
    } cases[] = {
        {0, 40}, {1, 41.6667f}, {6, 50}, {12, 53}, {18, 56}, {30, 56},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(JVMeMsgPopoViewController::radiusForCount(c.count), c.radius, 0.001) << c.count;
}

TEST_F(BubblePageTest, CountsResizeLightAndKickTheirBubbles) {
    auto p = page();
    ApiServices::currentRunInfo().setUnreadMentionCommentCount(4);
    pf::Dictionary counts{{kKeyOfAtmeDiscussCount, 0}, {kKeyOfPraiseCount, 12}, {kKeyOfCommentCount, 0}};
    p->setPopoUnreadCount(&counts);
    EXPECT_EQ(p->count(JVMePopoView::AtMe), 4);
    EXPECT_EQ(p->bubble(JVMePopoView::AtMe)->countLabel()->text(), "4");
    EXPECT_FLOAT_EQ(p->bubble(JVMePopoView::Praise)->frame().size.width, 106);
    EXPECT_TRUE(p->bubble(JVMePopoView::Praise)->needLightBlue());
    EXPECT_EQ(p->bodyVelocity(JVMePopoView::Praise), pf::Point(-15, -20));
    EXPECT_FALSE(p->bubble(JVMePopoView::Comment)->needLightBlue());
    EXPECT_EQ(p->bubble(JVMePopoView::Comment)->countLabel()->text(), "0");
    int32_t sum = 0;
    for (int32_t t = 1; t <= 6; ++t) sum += p->count(t);
    EXPECT_EQ(tab->unreadViewPopo()->getCount(), sum);
    // Without a userInfo nothing changes, but the badge is set again.
    p->setPopoUnreadCount(nullptr);
    EXPECT_EQ(p->count(JVMePopoView::Praise), 12);
    writeScreenshot("JVMeMsgPopoViewController-counts");
}

TEST_F(BubblePageTest, ABubbleCrossingItsZoneBorderTurnsInThatFrame) {
    auto p = page();
    p->stopPopos();
    still(*p);
    // Friend news lives left of x 180: heading right with its edge (less 10) past the border.
    const struct {
        int32_t type;
        pf::Point center;
        pf::Point velocity;
        bool flipsX, flipsY;
    } cases[] = {
        {JVMePopoView::FriendNews, {160, 60}, {30, 0}, true, false},
        {JVMePopoView::FriendNews, {60, 60}, {30, 0}, false, false},
        {JVMePopoView::Message, {275, 165}, {0, -30}, false, true},
        {JVMePopoView::AtMe, {140, 205}, {0, 30}, false, true},
    };
    for (const auto& c : cases) {
        p->setBodyState(c.type, c.center, c.velocity);
        p->updateDisplay();
        pf::Point v = p->bodyVelocity(c.type);
        EXPECT_NEAR(v.x, c.flipsX ? -c.velocity.x : c.velocity.x, 0.5) << c.type;
        EXPECT_NEAR(v.y, c.flipsY ? -c.velocity.y : c.velocity.y, 0.5) << c.type;
        still(*p);
    }
}

TEST_F(BubblePageTest, AContactDapsTheBubblesInvolved) {
    auto p = page();
    p->stopPopos();
    // Praise and @me driven into each other; the rest kept still and apart.
    still(*p);
    p->setBodyState(JVMePopoView::Praise, {70, 300}, {60, 0});
    p->setBodyState(JVMePopoView::AtMe, {155, 300}, {-60, 0});
    for (int i = 0; i < 60 && !p->bubble(JVMePopoView::AtMe)->animationForKey("dap"); ++i) p->updateDisplay();
    EXPECT_TRUE(p->bubble(JVMePopoView::Praise)->animationForKey("dap"));
    EXPECT_TRUE(p->bubble(JVMePopoView::AtMe)->animationForKey("dap"));
    EXPECT_FALSE(p->bubble(JVMePopoView::Message)->animationForKey("dap"));
    // The wobble's seven values at their own times: quick swings first, slower ones to rest.
    auto dap = p->bubble(JVMePopoView::Praise)->animationForKey("dap");
    const std::vector<double> times{0, 0.12, 0.26, 0.46, 0.7, 0.85, 1.0};
    EXPECT_EQ(dap->keyTimes(), times);
    EXPECT_EQ(dap->valueCount(), times.size());
    EXPECT_DOUBLE_EQ(dap->duration(), 0.6);
    // After the dap the bubble breathes.
    fastForwardBy(0.7);
    EXPECT_TRUE(p->bubble(JVMePopoView::Praise)->animationForKey("breathe"));
}

TEST_F(BubblePageTest, ATapShinesFirstAndOpensOneListOnly) {
    auto p = page();
    p->stopPopos();
    still(*p);
    // The @me bubble is tried before the notices bubble where the two overlap.
    p->setBodyState(JVMePopoView::Notice, {160, 180}, {0, 0});
    p->setBodyState(JVMePopoView::AtMe, {170, 200}, {0, 0});
    p->updateDisplay();
    p->tapAt({165, 190});
    p->tapAt({165, 190});  // within the 0.25 s shine: ignored
    EXPECT_TRUE(p->isPopoClicked());
    EXPECT_TRUE(routing.router->opened.empty());
    fastForwardBy(0.3);
    EXPECT_FALSE(p->isPopoClicked());
    auto top = navigation().topViewController();
    EXPECT_EQ(pf::ClassRegistry::nameOf(typeid(*top)).value_or(""), "JVMeAtMeInfoListViewController");
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
    // A tap outside every bubble does nothing.
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    p->tapAt({2, 2});
    EXPECT_FALSE(p->isPopoClicked());
}

TEST_F(BubblePageTest, AReloadBuildsOneNewWorld) {
    auto p = page();
    const int before = JVMeMsgPopoViewController::liveWorlds();
    EXPECT_EQ(p->bodyCount(), 6u);
    p->viewDidUnload();
    EXPECT_EQ(JVMeMsgPopoViewController::liveWorlds(), before - 1);
    p->setView(nullptr);
    p->loadViewIfNeeded();
    EXPECT_EQ(JVMeMsgPopoViewController::liveWorlds(), before);
    EXPECT_EQ(p->bodyCount(), 6u);
    p->runPopos();
    fastForwardBy(0.5);
    EXPECT_NE(p->bodyPosition(JVMePopoView::Message), pf::Point(252, 504 - 83));
}

}  // namespace
