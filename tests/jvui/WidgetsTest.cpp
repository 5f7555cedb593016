// The small widgets: the two-way switch, the tab strip, page dots, star ratings, alerts with
// user data, and action sheets that leave the keyboard focus where it is.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "pf/ui/ActionSheet.h"
#include "pf/foundation/Text.h"
#include "pf/ui/TextField.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/CRVNPageControl.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/JVMenuHead.h"
#include "ui/JVStarView.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVAlertView.h"
#include "ui/ZVSegmentedControl.h"

namespace {

// Serves as both the segmented control's and the menu head's delegate, recording each reported
// value and each tapped tab index in order.
struct Listener : pf::Object, ZVSegmentedControlDelegate, MenuDelegate {
    std::vector<uint32_t> values;
    std::vector<int> tabs;
    void valueDidChanged(ZVSegmentedControl& control) override { values.push_back(control.value()); }
    void menuViewClickIndex(JVMenuHead&, int index) override { tabs.push_back(index); }
};

// An item that can act as a tab, because it supplies a column name. Items of other types stop the
// menu head's building, as the mixed case shows.
struct Tab : pf::Object, JVTableHeadColumnDelegate {
    std::string name;
    explicit Tab(std::string n) : name(std::move(n)) {}
    std::string tableHeadColumnName() const override { return name; }
};

std::vector<pf::Ref<pf::Object>> tabs(std::initializer_list<const char*> names) {
    std::vector<pf::Ref<pf::Object>> out;
    for (const char* n : names) out.push_back(pf::make<Tab>(n));
    return out;
}

}  // namespace

TEST(Widgets, SegmentedControlTellsOnlyAChangeOfSide) {
    pftest::UiDriver ui;
    auto listener = pf::make<Listener>();
    auto control = pf::make<ZVSegmentedControl>(pf::Rect(60, 80, 200, 30));
    control->setDelegate(listener);
    control->setLeftItemText("消息");
    control->setRightItemText("通知");
    control->setBackgroundImage(CustomDir::imageWithFileName("navigation_button", pf::EdgeInsets{0, 6, 0, 6}));
    ui.window().addSubview(control);
    // A new control starts with kNoValue until a side is tapped.
    EXPECT_EQ(control->value(), ZVSegmentedControl::kNoValue);
    ui.tapAt({100, 95});
    // The second tap on the same left side is not reported again. Only the change to the right
    // side adds 1, which gives {0, 1}.
    ui.tapAt({100, 95});
    ui.tapAt({220, 95});
    EXPECT_EQ(listener->values, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(control->rightButton()->isSelected());
    EXPECT_FALSE(control->leftButton()->isSelected());
}

TEST(Widgets, MenuHeadOfFiveScrollsAndCentresTheTappedTab) {
    pftest::UiDriver ui;
    auto listener = pf::make<Listener>();
    auto head = JVMenuHead::initWithItems(tabs({"英雄联盟", "刀塔", "炉石", "星际", "守望"}), listener);
    ASSERT_TRUE(head->headView());
    head->headView()->setFrame({0, 64, 320, 35});
    ui.window().addSubview(head->headView());
    // With five tabs, each is 2/7 of 320 wide, so the content is 5w, about 457. That is wider than
    // 320, so the strip scrolls.
    const float w = 320.0f * 2 / 7;
    EXPECT_FLOAT_EQ(head->widthOfTab(0), w);
    EXPECT_FLOAT_EQ(head->originXOfTab(3), 3 * w);
    EXPECT_FLOAT_EQ(head->headView()->contentSize().width, 5 * w);
    EXPECT_TRUE(head->headView()->isScrollEnabled());
    auto buttons = head->tabButtons();
    ASSERT_EQ(buttons.size(), 5u);
    ui.layout();
    ui.writePNG(jvuitest::screenPNG("JVMenuHead", "five"));

    head->clickTab(buttons[4]);
    ui.advance(1);
    // Centring the last tab would scroll past the content. The offset stops at 5w − 320 instead,
    // about 137.
    EXPECT_FLOAT_EQ(head->headView()->contentOffset().x, 5 * w - 320) << "to the end of the content, not beyond";
    EXPECT_FLOAT_EQ(head->highlightView()->frame().origin.x, 4 * w);
    // The tapped tab's normal title colour changes to the hover key's colour.
    EXPECT_EQ(buttons[4]->titleColorForState(pf::Control::StateNormal),
              ScreenServices::currentThemeManager().getColorDicWithKey("kGuessCenterTagHoverTextColor"));
    head->clickTab(buttons[0]);
    ui.advance(1);
    EXPECT_FLOAT_EQ(head->headView()->contentOffset().x, 0);
    EXPECT_EQ(listener->tabs, (std::vector<int>{4, 0}));

    // Two tabs get a fixed strip of two halves; an item that is no tab stops the building.
    auto two = JVMenuHead::initWithItems(tabs({"进行中", "已结束"}), listener);
    ASSERT_TRUE(two->headView());
    // Two tabs split 320 into halves of 160 and do not scroll.
    EXPECT_FLOAT_EQ(two->widthOfTab(1), 160);
    EXPECT_FALSE(two->headView()->isScrollEnabled());
    auto mixed = tabs({"一", "二", "三"});
    // The non-tab object at index 1 stops the building, so only the first tab gets a button.
    mixed.insert(mixed.begin() + 1, pf::make<pf::Object>());
    EXPECT_EQ(JVMenuHead::initWithItems(mixed, listener)->tabButtons().size(), 1u);
}

TEST(Widgets, PageDotsAreLaidOutOnceEachCount) {
    auto dots = pf::make<CRVNPageControl>(pf::Rect(0, 100, 320, 10));
    ASSERT_TRUE(dots->onImage());
    const float side = dots->onImage()->size().width;
    dots->setNumberOfPages(3);
    // Three dots of the on-image's width with two gaps of 10 set the control's width, and it is
    // recentred on its old centre, x 160.
    EXPECT_FLOAT_EQ(dots->frame().size.width, 3 * side + 2 * 10);
    EXPECT_FLOAT_EQ(dots->center().x, 160);
    dots->setCurrentPage(2);
    // After setCurrentPage(2), the third dot shows the on-image and the others the off-image.
    EXPECT_EQ(std::dynamic_pointer_cast<pf::ImageView>(dots->subviews()[2])->image(), dots->onImage());
    EXPECT_EQ(std::dynamic_pointer_cast<pf::ImageView>(dots->subviews()[0])->image(), dots->offImage());
    dots->setNumberOfPages(2);
    // Changing the count rebuilds the dots, leaving only the new count of subviews.
    EXPECT_EQ(dots->subviews().size(), 2u) << "the dots of the earlier count are gone";
}

TEST(Widgets, StarRatingsInHalfSteps) {
    const struct {
        float score;
        int full, half, dark;
    } cases[] = {{3.5f, 3, 1, 1}, {3.005f, 3, 0, 2}, {5, 5, 0, 0}, {0, 0, 0, 5}, {0.5f, 0, 1, 4}};
    auto full = CustomDir::imageWithFileName("home_gameStar");
    auto half = CustomDir::imageWithFileName("home_gameStar_half");
    for (const auto& c : cases) {
        auto stars = pf::make<JVStarView>();
        stars->setScore(c.score);
        stars->layoutIfNeeded();
        int f = 0, h = 0, d = 0;
        for (const auto& v : stars->subviews()) {
            auto image = std::dynamic_pointer_cast<pf::ImageView>(v)->image();
            // Themed images are loaded anew each time; their pixel size tells nothing, so compare pixels.
            auto same = [&](const pf::Ref<pf::Image>& a) {
                // Two pixels at fixed points are enough to tell the full, half and dark images
                // apart.
                return image->pixelAt(3, 5) == a->pixelAt(3, 5) && image->pixelAt(7, 5) == a->pixelAt(7, 5);
            };
            if (same(full)) ++f;
            else if (same(half)) ++h;
            else ++d;
        }
        EXPECT_EQ(f, c.full) << c.score;
        EXPECT_EQ(h, c.half) << c.score;
        EXPECT_EQ(d, c.dark) << c.score;
        // The second star always starts at x 12, whatever the score.
        EXPECT_FLOAT_EQ(stars->subviews()[1]->frame().origin.x, 12);
    }
}

TEST(Widgets, AlertCarriesItsUserInfoToTheDelegate) {
    pftest::UiDriver ui;
    struct Answer : pf::Object, pf::AlertViewDelegate {
        std::string url;
        void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t) override {
            // The delegate receives the base AlertView and casts it back to ZVAlertView to read
            // the dictionary set on 725.
            url = pf::Value(static_cast<ZVAlertView&>(alert).userInfo())["url"].stringValue();
        }
    };
    auto answer = pf::make<Answer>();
    auto alert =
        pf::make<ZVAlertView>("", "打开这个链接？", answer, std::string("取消"), std::vector<std::string>{"打开"});
    alert->setUserInfo(pf::Dictionary{{"url", "https://k5.example/a"}});
    alert->show();
    ASSERT_TRUE(pftest::pressAlertButton(ui, "打开"));
    EXPECT_EQ(answer->url, "https://k5.example/a");
}

TEST(Widgets, ActionSheetLeavesTheKeyboardFocus) {
    pftest::UiDriver ui;
    auto field = pf::make<pf::TextField>(pf::Rect(10, 100, 300, 30));
    ui.window().addSubview(field);
    ui.tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    auto sheet = pf::make<pf::ActionSheet>("", pf::Weak<pf::ActionSheetDelegate>(), std::string("取消"),
                                           std::optional<std::string>(), std::vector<std::string>{"拍照"});
    sheet->showInView(ui.windowRef());
    ui.advance(0.5);
    // The sheet refuses first-responder status, so the text field keeps the keyboard focus while
    // the sheet is up.
    EXPECT_FALSE(sheet->canBecomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    sheet->dismissWithClickedButtonIndex(0, false);  // its window would stay over the next test's
}

TEST(Widgets, PictureOfTheSmallWidgets) {
    pftest::UiDriver ui;
    auto control = pf::make<ZVSegmentedControl>(pf::Rect(60, 80, 200, 30));
    control->setLeftItemText("消息");
    control->setRightItemText("通知");
    control->setBackgroundImage(CustomDir::imageWithFileName("navigation_button", pf::EdgeInsets{0, 6, 0, 6}));
    control->setSelectedItemBackgroundImage(
        CustomDir::imageWithFileName("navigation_button_highlighted", pf::EdgeInsets{0, 6, 0, 6}));
    // Value 0 selects the left side, so the picture shows the selected background on it.
    control->setValue(0);
    for (auto& b : {control->leftButton(), control->rightButton()})
        b->setTitleColor(pf::Color::white(), pf::Control::StateNormal);
    ui.window().addSubview(control);
    const float scores[] = {5, 3.5f, 1};
    for (int i = 0; i < 3; ++i) {
        // Each row of stars is 58 × 10 and sits 20 below the previous one, with a label beside it
        // giving the score to one decimal.
        auto stars = pf::make<JVStarView>(pf::Rect(20, 140 + i * 20, 58, 10));
        stars->setScore(scores[i]);
        auto label = pf::make<pf::Label>(pf::Rect(90, 136 + i * 20, 100, 18));
        label->setFont(pf::Font::systemFont(12));
        label->setText(pf::format("%.1f 分", double(scores[i])));
        ui.window().addSubview(stars);
        ui.window().addSubview(label);
    }
    auto dots = pf::make<CRVNPageControl>(pf::Rect(0, 220, 320, 10));
    dots->setNumberOfPages(4);
    dots->setCurrentPage(1);
    ui.window().addSubview(dots);
    ui.layout();
    ui.writePNG(jvuitest::screenPNG("Widgets", "small"));
    EXPECT_TRUE(ui.isVisible(control->leftButton()));
}
