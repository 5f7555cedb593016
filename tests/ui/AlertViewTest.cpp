// Alerts and action sheets: button indexes, the delegate calls in order, their own window above
// the others with the key window handed back, text input, and pressing buttons with the driver.
#include <gtest/gtest.h>

#include "support/ui/UiDriverAlerts.h"
#include "pf/ui/Window.h"

namespace {

using Log = std::vector<std::string>;

// Records every delegate call as "name:tag/index" so the tests can compare the whole sequence in
// one assertion; the -9 default marks calls that carry no button index, and for those the "/index"
// part is left out.
class AlertLog : public pf::AlertViewDelegate, public pf::ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(pf::AlertView& a, int64_t i) override { add("clicked", a.tag(), i); }
    void willPresentAlertView(pf::AlertView& a) override { add("willPresent", a.tag()); }
    void didPresentAlertView(pf::AlertView& a) override { add("didPresent", a.tag()); }
    void alertViewWillDismissWithButtonIndex(pf::AlertView& a, int64_t i) override { add("willDismiss", a.tag(), i); }
    void alertViewDidDismissWithButtonIndex(pf::AlertView& a, int64_t i) override { add("didDismiss", a.tag(), i); }
    // Enables the first other button only once the first text field has text, which is the gate
    // the text input test checks.
    bool alertViewShouldEnableFirstOtherButton(pf::AlertView& a) override {
        return !a.textFieldAtIndex(0)->text().empty();
    }
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& s, int64_t i) override { add("sheetClicked", s.tag(), i); }
    void actionSheetWillDismissWithButtonIndex(pf::ActionSheet& s, int64_t i) override {
        add("sheetWillDismiss", s.tag(), i);
    }
    void actionSheetDidDismissWithButtonIndex(pf::ActionSheet& s, int64_t i) override {
        add("sheetDidDismiss", s.tag(), i);
    }

    // Public so that a test can clear it between steps and compare it directly.
    Log log;

private:
    void add(const std::string& what, int64_t tag, int64_t index = -9) {
        log.push_back(what + ":" + std::to_string(tag) + (index == -9 ? "" : "/" + std::to_string(index)));
    }
};

// The cancel button takes index 0 and the other titles follow in order; an added button gets the
// next index, an index out of range gives an empty title, and without a cancel button the cancel
// index is -1 and the others start at 0.
TEST(AlertView, ButtonIndexesFollowTheOrderOfAdding) {
    auto alert = pf::make<pf::AlertView>("t", "m", pf::Weak<pf::AlertViewDelegate>(), "取消",
                                         std::vector<std::string>{"删除", "举报"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "举报");
    EXPECT_EQ(alert->addButtonWithTitle("更多"), 3);
    EXPECT_EQ(alert->buttonTitleAtIndex(9), "");
    auto noCancel = pf::make<pf::AlertView>("t", "", pf::Weak<pf::AlertViewDelegate>(), std::nullopt,
                                            std::vector<std::string>{"好"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->firstOtherButtonIndex(), 0);
}

// Showing the alert gives it its own window at alert level, made key and placed last among the
// windows; the delegate hears willPresent and didPresent only after the 0.3 second advance.
TEST(AlertView, ButtonReachesDelegateAndKeyWindowIsRestored) {
    pftest::UiDriver ui;
    auto delegate = std::make_shared<AlertLog>();
    auto alert =
        pf::make<pf::AlertView>("提示", "确定删除这条评论吗？", delegate, "取消", std::vector<std::string>{"删除"});
    alert->setTag(7);
    EXPECT_FALSE(pftest::visibleAlert());
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(pftest::visibleAlert(), alert);
    EXPECT_EQ(pf::Window::keyWindow(), alert->alertWindow());
    EXPECT_EQ(pf::Window::windows().back(), alert->alertWindow());
    EXPECT_EQ(alert->alertWindow()->windowLevel(), pf::Window::LevelAlert);
    ui.advance(0.3);
    EXPECT_EQ(delegate->log, (Log{"willPresent:7", "didPresent:7"}));
    // Two buttons side by side, cancel on the left.
    EXPECT_LT(alert->buttonAtIndex(0)->frame().minX(), alert->buttonAtIndex(1)->frame().minX());
    EXPECT_FALSE(pftest::writeScreenPNG("alert.png").empty());

    // A tap on the driver's own window does not reach under the alert.
    int under = 0;
    auto behind = pf::Button::buttonWithType(pf::Button::Type::Custom);
    behind->setFrame(ui.window().bounds());
    behind->addTarget(pf::Action::withoutTarget([&] { ++under; }), pf::Control::TouchUpInside);
    ui.window().addSubview(behind);
    pftest::tapOnScreen(ui, pf::Point{5, 5});
    EXPECT_EQ(under, 0);

    delegate->log.clear();
    // With settle false the log is read before the fade ends: clicked and willDismiss arrive at
    // once, didDismiss only after the next 0.3 seconds.
    ASSERT_TRUE(pftest::pressAlertButton(ui, "删除", /*settle*/ false));
    EXPECT_EQ(delegate->log, (Log{"clicked:7/1", "willDismiss:7/1"}));
    EXPECT_TRUE(alert->isVisible());  // still fading
    ui.advance(0.3);
    EXPECT_EQ(delegate->log, (Log{"clicked:7/1", "willDismiss:7/1", "didDismiss:7/1"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(pftest::visibleAlert());
    EXPECT_EQ(pf::Window::keyWindow(), ui.windowRef());
    pftest::tapOnScreen(ui, pf::Point{5, 5});
    EXPECT_EQ(under, 1);
    // Once the alert has gone, pressing its button finds nothing.
    EXPECT_FALSE(pftest::pressAlertButton(ui, "删除"));
}

// Dismissing from code reports willDismiss and didDismiss but no clicked; with the tag left unset
// the entries read "0/0".
TEST(AlertView, ProgrammaticDismissSkipsClicked) {
    pftest::UiDriver ui;
    auto delegate = std::make_shared<AlertLog>();
    auto alert = pf::make<pf::AlertView>("", "正在加载", delegate, std::nullopt);
    alert->show();
    delegate->log.clear();
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(delegate->log, (Log{"willDismiss:0/0", "didDismiss:0/0"}));
    EXPECT_FALSE(alert->isVisible());
}

// Button titles start in rgb(0, 122, 255) and take a new tint colour at once while shown; the
// alert is dismissed at the end so that its window does not outlive the test.
TEST(AlertView, ButtonTitlesFollowTheAlertsTint) {
    pftest::UiDriver ui;
    auto alert = pf::make<pf::AlertView>("", "提示", pf::Weak<pf::AlertViewDelegate>(), "好");
    alert->show();
    EXPECT_EQ(alert->buttonAtIndex(0)->currentTitleColor(), pf::Color::rgb(0, 122, 255));
    alert->setTintColor(pf::Color::rgb(255, 0, 0));
    EXPECT_EQ(alert->buttonAtIndex(0)->currentTitleColor(), pf::Color::rgb(255, 0, 0));
    alert->dismissWithClickedButtonIndex(0, false);
}

// Showing a second alert hides the first one's window; dismissing the second shows the first again
// and makes it key, and dismissing that one hands the key window back to the driver.
TEST(AlertView, NewerAlertCoversOlderUntilItGoes) {
    pftest::UiDriver ui;
    auto delegate = std::make_shared<AlertLog>();
    auto first = pf::make<pf::AlertView>("1", "", delegate, "OK");
    first->setTag(1);
    auto second = pf::make<pf::AlertView>("2", "", delegate, "OK");
    second->setTag(2);
    first->show();
    second->show();
    ui.advance(0.3);
    EXPECT_TRUE(first->alertWindow()->isHidden());
    EXPECT_EQ(pftest::visibleAlert(), second);
    delegate->log.clear();
    // Index 0 presses the cancel button of the visible alert, which is the second one.
    ASSERT_TRUE(pftest::pressAlertButtonAt(ui, 0));
    EXPECT_EQ(delegate->log, (Log{"clicked:2/0", "willDismiss:2/0", "didDismiss:2/0"}));
    EXPECT_EQ(pftest::visibleAlert(), first);
    EXPECT_FALSE(first->alertWindow()->isHidden());
    EXPECT_EQ(pf::Window::keyWindow(), first->alertWindow());
    ASSERT_TRUE(pftest::pressAlertButton(ui, "OK"));
    EXPECT_EQ(pf::Window::keyWindow(), ui.windowRef());
}

// The plain text style gives exactly one field, which becomes first responder on show; "确定" stays
// disabled until the delegate sees text in the field, and the typed text survives the dismissal.
TEST(AlertView, TextInputStyleTypesIntoTheFieldAndGatesTheButton) {
    pftest::UiDriver ui;
    auto delegate = std::make_shared<AlertLog>();
    auto alert = pf::make<pf::AlertView>("昵称", "", delegate, "取消", std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(pf::AlertView::Style::PlainTextInput);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    EXPECT_FALSE(alert->textFieldAtIndex(1));
    alert->show();
    ui.advance(0.3);
    auto field = alert->textFieldAtIndex(0);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(alert->buttonAtIndex(1)->isEnabled());
    field->insertText("老王");
    EXPECT_EQ(field->text(), "老王");
    EXPECT_TRUE(alert->buttonAtIndex(1)->isEnabled());
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    // The "确定" button is index 1 and the tag was never set, hence "0/1".
    EXPECT_EQ(delegate->log.back(), "didDismiss:0/1");
    EXPECT_EQ(field->text(), "老王");

    // In the login style only the second field hides its text.
    auto login = pf::make<pf::AlertView>("登录", "", delegate, "取消");
    login->setAlertViewStyle(pf::AlertView::Style::LoginAndPasswordInput);
    EXPECT_FALSE(login->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_TRUE(login->textFieldAtIndex(1)->isSecureTextEntry());
}

// The destructive button takes index 0, the other titles 1 and 2, and the cancel button comes last
// at 3, so "微博" is reported as index 2.
TEST(ActionSheet, DestructiveFirstCancelLastAndTheDelegateHearsTheTap) {
    pftest::UiDriver ui;
    auto delegate = std::make_shared<AlertLog>();
    auto sheet =
        pf::make<pf::ActionSheet>("分享到", delegate, "取消", "删除", std::vector<std::string>{"微信", "微博"});
    sheet->setTag(3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->numberOfButtons(), 4);
    sheet->showInView(ui.windowRef());
    ui.advance(0.4);
    EXPECT_EQ(pftest::visibleActionSheet(), sheet);
    // The sheet sits at the bottom, the cancel button lowest.
    EXPECT_FLOAT_EQ(sheet->frame().maxY(), 568);
    auto cancel = sheet->buttonAtIndex(3);
    for (int64_t i = 0; i < 3; ++i) EXPECT_LT(sheet->buttonAtIndex(i)->frame().maxY(), cancel->frame().minY());
    EXPECT_FALSE(pftest::writeScreenPNG("action-sheet.png").empty());
    ASSERT_TRUE(pftest::pressSheetButton(ui, "微博"));
    EXPECT_EQ(delegate->log, (Log{"sheetClicked:3/2", "sheetWillDismiss:3/2", "sheetDidDismiss:3/2"}));
    EXPECT_FALSE(pftest::visibleActionSheet());
    EXPECT_EQ(pf::Window::keyWindow(), ui.windowRef());
}

}  // namespace
