// The user detail page: what it shows for gender, place, birthday and subjects, its heights by
// the signature, the gallery for an avatar and the subject page for an icon.
#include <gtest/gtest.h>

#include <cmath>

#include "PeoplePagesTestSupport.h"
#include "people/screens/users/JVUserDetailViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextView.h"

using namespace pptest;

namespace {

// Fixture without a portal server: the user arrives as a model built from JSON in the route, so
// the page needs no request. routed records every route the page opens.
class UserDetailScreenTest : public pftest::ScreenTest {
protected:
    UserDetailScreenTest() : ScreenTest(pftest::ScreenServer::None) {}
    void SetUp() override {
        ScreenTest::SetUp();
        ZVNavigationBarDecorator::decorateNavigationController(navigation().self<pf::NavigationController>());
    }
    pf::Ref<JVUserDetailViewController> open(const std::string& json) {
        auto screen = pf::cast<JVUserDetailViewController>(pf::ClassRegistry::create("JVUserDetailViewController"));
        // The user goes in as an object value under "user", not as an id.
        screen->applyRouteParameters({{"user", pf::Value(pf::Ref<pf::Object>(userFromJson(json)))}});
        return show(screen);
    }
    InstalledRouter routed;
};

TEST_F(UserDetailScreenTest, ShowsTheFieldsAsGiven) {
    // Gender 0 and 3 both show the same label. The place joins province and city with a space,
    // shows either one alone, and is empty with neither.
    const struct {
        const char* json;
        const char* gender;
        const char* place;
        bool birthday;
    } cases[] = {
        {R"({"gender":1,"province":"广东","city":"深圳","birthday":631152000000})", "男", "广东 深圳", true},
        {R"({"gender":2,"city":"成都"})", "女", "成都", false},
        {R"({"gender":0,"province":"上海"})", "保密", "上海", false},
        {R"({"gender":3})", "保密", "", false},
    };
    for (const auto& c : cases) {
        auto screen = open(c.json);
        SCOPED_TRACE(c.json);
        EXPECT_EQ(screen->genderLabel()->text(), c.gender);
        EXPECT_EQ(screen->cityLabel()->text(), c.place);
        // The birthday and zodiac labels are filled only when the JSON has a birthday.
        EXPECT_EQ(!screen->birthLabel()->text().empty(), c.birthday);
        EXPECT_EQ(!screen->xingzuoLabel()->text().empty(), c.birthday);
        leaveScreens(false);
    }
}

// The text's first baseline in window coordinates, where it is drawn.
float baselineInWindow(pf::Label& label) {
    // y of the first line's origin, measured from the label's top through its text rect.
    const float y = label.textRect().minY() + label.currentLayout()->lines().at(0).origin.y;
    // A null target converts to window coordinates, so labels in different superviews can be
    // compared.
    return label.convertPoint({0, y}, nullptr).y;
}

// A TextView exposes no layout here, so the first line is laid out again at the width its
// container gets: bounds minus the left and right insets, minus the line fragment padding on both
// sides. The baseline is the top inset plus that line's origin.
float baselineInWindow(pf::TextView& view) {
    const float width = view.bounds().width() - view.textContainerInset().left - view.textContainerInset().right -
                        2 * pf::TextView::kLineFragmentPadding;
    auto layout = pf::TextLayout::create(pf::AttributedString(view.text(), {.font = view.font()}), width);
    return view.convertPoint({0, view.textContainerInset().top + layout->lines().at(0).origin.y}, nullptr).y;
}

TEST_F(UserDetailScreenTest, CaptionsAndValuesShareTheirLines) {
    auto screen = open(
        R"({"gender":1,"province":"广东","city":"深圳","birthday":631152000000,"signature":"周末开黑，缺一个辅助"})");
    // Captions carry consecutive tags from kFirstTitleTag, in the order gender, birthday, zodiac,
    // place, signature (0 to 4).
    auto caption = [&](int i) {
        return pf::cast<pf::Label>(screen->scrollView()->viewWithTag(JVUserDetailViewController::kFirstTitleTag + i));
    };
    auto signature = screen->statementTextView();
    const struct {
        int caption;
        float valueBaseline;
        float valueX;
        const char* what;
    } cases[] = {
        {0, baselineInWindow(*screen->genderLabel()), screen->genderLabel()->frame().minX(), "性别"},
        {1, baselineInWindow(*screen->birthLabel()), screen->birthLabel()->frame().minX(), "生日"},
        {2, baselineInWindow(*screen->xingzuoLabel()), screen->xingzuoLabel()->frame().minX(), "星座"},
        {3, baselineInWindow(*screen->cityLabel()), screen->cityLabel()->frame().minX(), "所在地"},
        {4, baselineInWindow(*signature),
         signature->frame().minX() + signature->textContainerInset().left + pf::TextView::kLineFragmentPadding, "签名"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(caption(c.caption)) << c.what;
        // A tolerance of half a point.
        EXPECT_NEAR(baselineInWindow(*caption(c.caption)), c.valueBaseline, 0.5)
            << c.what << ": the value stands on its caption's baseline";
        EXPECT_GE(c.valueX, caption(c.caption)->frame().maxX()) << c.what << ": the value starts after its caption";
    }
    // The left column's values start at one x, the signature's text among them.
    EXPECT_FLOAT_EQ(cases[4].valueX, cases[0].valueX);
    EXPECT_FLOAT_EQ(cases[1].valueX, cases[0].valueX);
    writeScreenshot("JVUserDetailViewController-aligned");
}

TEST_F(UserDetailScreenTest, HeightsFollowTheSignature) {
    const struct {
        float signature, page, card;
    } cases[] = {{20, 300, 198}, {47, 300, 198}, {59, 300, 209}, {100, 340, 250}};
    for (const auto& c : cases) {
        EXPECT_EQ(JVUserDetailViewController::pageHeightForSignature(c.signature), c.page) << c.signature;
        EXPECT_EQ(JVUserDetailViewController::cardHeightForSignature(c.signature), c.card) << c.signature;
    }
}

TEST_F(UserDetailScreenTest, SubjectsEnableTheirIconsAndOpenTheSubject) {
    auto screen = open(R"({"userId":"10001","nickname":"云中漫步","userAttr":6,"gender":1,"birthday":631152000000,
        "province":"广东","city":"深圳","signature":"卡牌与咖啡，一样都不能少。周末常驻线下店，欢迎来约一局，输了请喝咖啡。",
        "avatar":"https://127.0.0.1:9/a1.png",
        "subjectList":[{"subjectId":"j1","subjectName":"幻晶奇谭"},{"subjectId":"j2","subjectName":"星港观游志"}]})");
    // Two subjects enable icons 0 and 1; icons 2 to 4 stay disabled.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(screen->gameButton(i)->isEnabled(), i < 2) << i;
    EXPECT_TRUE(screen->verifyIcon()->image());
    EXPECT_EQ(screen->birthLabel()->text(), "1990年01月01日");
    // The birthday ends before the right column's "所在地" begins.
    auto place = screen->view()->viewWithTag(JVUserDetailViewController::kFirstTitleTag + 3);
    ASSERT_TRUE(place);
    // The frame can be wider than the text, so the end is the origin plus the width measured with
    // sizeThatFits in a wide box. It must stop more than 2 points before the place caption.
    const float birthdayEnd =
        screen->birthLabel()->frame().origin.x + screen->birthLabel()->sizeThatFits({1000, 18}).width;
    EXPECT_LT(birthdayEnd, place->frame().origin.x - 2);
    writeScreenshot("JVUserDetailViewController-loaded");
    ui().tap(screen->gameButton(1));
    ASSERT_TRUE(routed.router->last());
    EXPECT_EQ(routed.router->last()->className, "JVSubjectViewController");
    // The second icon opens the subject page by the second subject's name, not by its id.
    EXPECT_EQ(pf::Value(routed.router->last()->parameters)["subjectName"].stringValue(), "星港观游志");
    screen->headImageClicked();
    // With an avatar URL, a tap on the head opens the gallery.
    EXPECT_EQ(routed.router->last()->className, "ZVGalleryViewController");
}

TEST_F(UserDetailScreenTest, NoAvatarOpensNoGallery) {
    auto screen = open(R"({"userId":"10003","nickname":"闪电卡牌手"})");
    screen->headImageClicked();
    // Without an avatar, nothing is routed at all.
    EXPECT_TRUE(routed.router->opened.empty());
}

}  // namespace
