// The subject page against the portal: the header alone for a subject without sources, the
// source row and its header for three, asking by id or by name, an unknown subject, the page's
// own rows' notifications told from other screens' by the owner the rows report, and subscribing
// the whole subject.
#include <gtest/gtest.h>

#include "PeoplePagesTestSupport.h"
#include "model/ModelNotifications.h"
#include "model/Source.h"
#include "people/screens/sources/JVSubjectViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVSubscribeCellView.h"

using namespace pptest;

namespace {

// Fixture for the subject page: each test starts signed in as the demo user, with the navigation
// bar decorated, before any screen is shown.
class SubjectScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // An ASSERT in SetUp ends the test when sign-in fails, so no portal expectation runs
        // without a user.
        ASSERT_TRUE(pftest::signInAsDemoUser());
        ZVNavigationBarDecorator::decorateNavigationController(navigation().self<pf::NavigationController>());
    }
    pf::Ref<JVSubjectViewController> open(const pf::Dictionary& parameters) {
        // The screen is created by class name through the registry and given its parameters before
        // show, so its first load already sees the id or name.
        auto screen = pf::cast<JVSubjectViewController>(pf::ClassRegistry::create("JVSubjectViewController"));
        screen->applyRouteParameters(parameters);
        return show(screen);
    }
    // Stands in for a row posting a subscription change: the object is the sender (the page's
    // owner for its own rows, empty for another screen), with the status and the source in
    // userInfo.
    void post(const pf::Value& object, const pf::Ref<Source>& source, int status) {
        pf::NotificationCenter::defaultCenter().post(
            kNotificationSourceSubsStateChange, object,
            pf::Dictionary{{kKeyOfStatus, status}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(source))}});
    }
};

TEST_F(SubjectScreenTest, SectionsByTheSubjectsSources) {
    // Each case gives the route parameters, the one key the detail request must carry, the
    // expected section count and, for two sections, the source row's height.
    const struct {
        pf::Dictionary parameters;
        const char* sentKey;
        int sections;
        float sourceRow;
    } cases[] = {
        {{{"subjectId", "j1"}}, "subjectId", 2, 150},
        {{{"subjectId", "j1"}, {"navTitle", "新闻"}}, "subjectId", 2, 150},
        {{{"subjectName", "旧日回响"}}, "subjectName", 1, 0},
    };
    for (const auto& c : cases) {
        // Clearing the log first makes the single-request check count only this case's fetch.
        portal().get().clearRequestLog();
        auto screen = open(c.parameters);
        auto asked = requestsTo(portal(), "/source/getSubjectDetail.json");
        ASSERT_EQ(asked.size(), 1u);
        const pf::Value params(asked[0].params);
        EXPECT_TRUE(params.has(c.sentKey));
        EXPECT_EQ(params.asDictionary()->size(), 1u) << "by id the id only, by name the name only";
        EXPECT_EQ(screen->tableView()->numberOfSections(), c.sections);
        // A second section holds the embedded source list at row (1,0); its own scrolling is off,
        // so the page scrolls as one.
        if (c.sections == 2) {
            EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), pf::IndexPath(1, 0)), c.sourceRow);
            EXPECT_TRUE(ui().findByText("本主题有以下3个资讯源"));
            ASSERT_TRUE(screen->sourceList());
            EXPECT_FALSE(screen->sourceList()->tableView()->isScrollEnabled());
            writeScreenshot("JVSubjectViewController-loaded");
        } else {
            writeScreenshot("JVSubjectViewController-noSources");
        }
        EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
        // The case's screen is left before the next case opens its own.
        leaveScreens(false);
    }
}

TEST_F(SubjectScreenTest, TheHeadersDescriptionShowsWholeLinesOnItsPlate) {
    auto screen = open({{"subjectId", "j1"}});
    const std::string text = "幻晶奇谭是一款以卡牌对战为核心的策略游戏，每个赛季都有新卡加入。";
    auto desc = pf::cast<pf::Label>(ui().findByText(text));
    ASSERT_TRUE(desc);
    // Three whole lines, the whole text, all inside the picture, the first under the heat's words.
    auto layout = desc->currentLayout();
    EXPECT_EQ(layout->lines().size(), 3u);
    EXPECT_EQ(layout->visibleRange().length, pf::text::utf16Length(text));
    EXPECT_LE(layout->suggestedSize().height, desc->bounds().height());
    EXPECT_LE(desc->frame().maxY(), JVSubjectViewController::kHeaderHeight);
    pf::Ref<pf::Label> heat;
    for (const auto& v : desc->superview()->subviews())
        if (auto l = pf::cast<pf::Label>(v); l && l->text().starts_with("热度: ")) heat = l;
    ASSERT_TRUE(heat);
    // First baseline of the heat label in the picture's coordinates: frame top, plus the text
    // rect's offset, plus the first line's origin.
    const float heatBaseline =
        heat->frame().minY() + heat->textRect().minY() + heat->currentLayout()->lines()[0].origin.y;
    EXPECT_GE(desc->frame().minY() + desc->textRect().minY(), heatBaseline);
    // A light plate lies under the texts, between them and the picture.
    auto picture = desc->superview();
    bool plated = false;
    // Subviews before the description lie behind it, so the loop stops there. A plate counts only
    // if it has an image, is not the full-picture background and encloses the description's frame.
    for (const auto& v : picture->subviews()) {
        if (v == desc) break;
        if (auto plate = pf::cast<pf::ImageView>(v);
            plate && plate->image() && plate->frame() != picture->bounds() && plate->frame().contains(desc->frame()))
            plated = true;
    }
    EXPECT_TRUE(plated);
    writeScreenshot("JVSubjectViewController-header");
}

TEST_F(SubjectScreenTest, AnUnknownSubjectSaysSo) {
    open({{"subjectName", "不存在的主题"}});
    EXPECT_TRUE(ui().findByText("该游戏主题不存在"));
}

TEST_F(SubjectScreenTest, OwnRowsAndOtherScreensChangeASourceOnce) {
    auto screen = open({{"subjectId", "j1"}});
    // s3 is the third source of j1 and starts unsubscribed, so each post below flips it in a
    // visible way.
    auto s3 = (*screen->subject()->sources())[2];
    ASSERT_EQ(s3->sourceId(), "s3");
    ASSERT_FALSE(s3->isSubscribed());
    const int before = s3->subscribeCount();

    // The page's own row changed the shared source before it posted.
    s3->setIsSubscribed(true);
    s3->setSubscribeCount(before + 1);
    // The sender is the page's own owner, so the page takes the change as already made: the state
    // stays subscribed and the count stays before + 1, not + 2.
    post(pf::Value(pf::Ref<pf::Object>(screen->sourceListOwner())), s3, 1);
    EXPECT_TRUE(s3->isSubscribed());
    EXPECT_EQ(s3->subscribeCount(), before + 1);

    // Another screen's model of the same source.
    auto other = pf::make<Source>();
    other->setSourceId("s3");
    // An empty sender marks another screen's post. Its Source is a different object with the same
    // id, and status 0 unsubscribes the page's s3 and returns its count to before.
    post(pf::Value(), other, 0);
    EXPECT_FALSE(s3->isSubscribed());
    EXPECT_EQ(s3->subscribeCount(), before);
}

TEST_F(SubjectScreenTest, OwnRowsReportThePagesOwner) {
    auto screen = open({{"subjectId", "j1"}});
    // Layout first, so the cell at (0,0) exists.
    screen->sourceList()->tableView()->layoutIfNeeded();
    auto row = screen->sourceList()->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 0));
    auto subscribe = std::dynamic_pointer_cast<JVSubscribeCellView>(row);
    ASSERT_TRUE(subscribe);
    // belongTo must be the same owner object the page compares senders against.
    EXPECT_EQ(subscribe->belongTo(), screen->sourceListOwner());
}

TEST_F(SubjectScreenTest, SubscribingTheSubjectMarksEverySource) {
    // The log starts before open, so posts made while loading would be counted as well.
    NotificationLog log{kNotificationSourceSubsStateChange};
    auto screen = open({{"subjectId", "j1"}});
    screen->subscribeAll();
    // Lets the subscribe request and its reply complete.
    runUntilIdle();
    EXPECT_EQ(log.count(kNotificationSourceSubsStateChange), 1u) << "s3 only; s1 and s2 were subscribed";
    EXPECT_TRUE(screen->isAllSubscribed());
    auto subscribeCalls = requestsTo(portal(), "/source/subscribe.json");
    ASSERT_EQ(subscribeCalls.size(), 1u);
    EXPECT_EQ(param(subscribeCalls[0], "subjectId"), "j1");
}

}  // namespace
