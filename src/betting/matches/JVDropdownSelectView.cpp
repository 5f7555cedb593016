/*
 * Shows a centred title button with an arrow that opens a list of options. Either button toggles
 * the list through clickGroup. Opening adds the option list and a screen-wide invisible button to
 * the key window. A tap on that button, a second toggle or a chosen row calls closeGroup, which
 * takes both away again. The delegate is told on each toggle whether the list opened, and after
 * closing which row was picked.
 */
#include "betting/matches/JVDropdownSelectView.h"

#include <algorithm>

#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"

pf::Ref<JVDropdownSelectView> JVDropdownSelectView::dropdownWithFrame(const pf::Rect& frame, const std::string& title,
                                                                      const std::vector<std::string>& options,
                                                                      pf::Weak<JVDropdwonSelectViewDelegate> delegate) {
    auto view = pf::make<JVDropdownSelectView>();
    view->initWithFrame(frame, title, options, std::move(delegate));
    return view;
}

void JVDropdownSelectView::initWithFrame(const pf::Rect& frame, const std::string& title,
                                         const std::vector<std::string>& options,
                                         pf::Weak<JVDropdwonSelectViewDelegate> delegate) {
    setFrame(frame);
    auto me = self<JVDropdownSelectView>();
    const float W = pf::Screen::main().bounds().size.width, H = pf::Screen::main().bounds().size.height;
    delegate_ = std::move(delegate);
    dropDownOptionView_ = pf::make<JVGroupSelectView>();
    dropDownOptionView_->initWithTitleArray(options);
    dropDownOptionView_->setGroupDelegate(std::static_pointer_cast<JVGoupViewDelegate>(me));
    // A starting frame only; clickGroup moves the list below the title each time it opens.
    dropDownOptionView_->setFrame(pf::Rect(W / 2 - 75, 0, 150, 60));

    // m bounds the title width (at most m+20) and depends on the SDK check.
    const float m = JVUI::isSDKAbove7() ? 160 : 178;
    groupSelectBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    groupSelectBtn_->addTarget(pf::Action(me, &JVDropdownSelectView::clickGroup), pf::Control::TouchUpInside);
    groupSelectBtn_->setFrame(pf::Rect(0, 0, m, 44));
    groupSelectBtn_->titleLabel()->setFont(pf::Font::systemFont(21));
    groupSelectBtn_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    groupSelectBtn_->setTitle(title, pf::Control::StateNormal);
    groupSelectBtn_->setTitleColor(themeManager().getColorDicWithKey("kPublicNavbarTitleColor"),
                                   pf::Control::StateNormal);
    // sizeToFit measures the title, which is then capped at m+20 and centred at full height. A
    // title 100 wide in a 320-wide view starts at x 110.
    groupSelectBtn_->sizeToFit();
    const float w = std::min(groupSelectBtn_->frame().size.width, m + 20);
    groupSelectBtn_->setFrame(pf::Rect(frame.size.width / 2 - w / 2, 0, w, frame.size.height));

    groupArrow_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
    groupArrow_->addTarget(pf::Action(me, &JVDropdownSelectView::clickGroup), pf::Control::TouchUpInside);
    groupArrow_->setFrame(pf::Rect(groupSelectBtn_->frame().origin.x + w, 15, 13, 18));

    fakeButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    // Covers the screen below the top 20 points, so a tap outside the list closes it. Like the
    // list, it is added to a window only when the list opens.
    fakeButton_->setFrame(pf::Rect(0, 20, W, H - 20));
    fakeButton_->addTarget(pf::Action(me, &JVDropdownSelectView::fakeButtonClick), pf::Control::TouchUpInside);

    addSubview(groupSelectBtn_);
    addSubview(groupArrow_);
}

void JVDropdownSelectView::clickGroup() {
    bool wasClosed = !isOpen();
    if (wasClosed) {
        // The view's origin in window coordinates places the list right under the title button.
        pf::Point origin = convertPoint(pf::Point{0, 0}, nullptr);
        const float W = pf::Screen::main().bounds().size.width;
        dropDownOptionView_->setFrame(pf::Rect(W / 2 - 75, origin.y + groupSelectBtn_->frame().size.height, 150, 60));
        auto window = pf::Application::sharedApplication().keyWindow();
        if (!window) window = this->window();
        // With no window the list stays hidden, yet the arrow still flips and the delegate is told
        // the list opened.
        if (window) {
            window->addSubview(fakeButton_);
            window->addSubview(dropDownOptionView_);
        }
        groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropup"), pf::Control::StateNormal);
    } else {
        closeGroup();
    }
    // The delegate gets true after opening and false after closing.
    if (auto d = delegate_.lock()) d->groupDropdown(wasClosed);
}

void JVDropdownSelectView::closeGroup() {
    fakeButton_->removeFromSuperview();
    dropDownOptionView_->removeFromSuperview();
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
}

void JVDropdownSelectView::fakeButtonClick() { closeGroup(); }

void JVDropdownSelectView::groupViewDidSelectRow(pf::View& view, int32_t row) {
    // The list is closed before the delegate sees the row.
    closeGroup();
    if (auto d = delegate_.lock()) d->groupViewDidSelectRow(view, row);
}
