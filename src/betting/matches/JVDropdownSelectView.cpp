#include "betting/matches/JVDropdownSelectView.h"

#include <algorithm>

#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"

PF_REGISTER_CLASS(JVDropdownSelectView, pf::View);

JVDropdownSelectView::JVDropdownSelectView(const pf::Rect& frame) : pf::View(frame) {}

pf::Ref<JVDropdownSelectView> JVDropdownSelectView::initWithFrame(const pf::Rect& frame, const std::string& title,
                                                                  const std::vector<std::string>& options,
                                                                  pf::Weak<JVDropdwonSelectViewDelegate> delegate) {
    auto view = pf::make<JVDropdownSelectView>(frame);
    const float W = pf::Screen::main().bounds().size.width, H = pf::Screen::main().bounds().size.height;
    view->delegate_ = std::move(delegate);
    view->dropDownOptionView_ = pf::make<JVGroupSelectView>();
    view->dropDownOptionView_->initWithTitleArray(options);
    view->dropDownOptionView_->setGroupDelegate(std::static_pointer_cast<JVGoupViewDelegate>(view));
    view->dropDownOptionView_->setFrame(pf::Rect(W / 2 - 75, 0, 150, 60));

    const float m = JVUI::isSDKAbove7() ? 160 : 178;
    auto& button = view->groupSelectBtn_;
    button = pf::Button::buttonWithType(pf::Button::Type::Custom);
    button->addTarget(pf::Action(view, &JVDropdownSelectView::clickGroup), pf::Control::TouchUpInside);
    button->setFrame(pf::Rect(0, 0, m, 44));
    button->titleLabel()->setFont(pf::Font::systemFont(21));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->setTitle(title, pf::Control::StateNormal);
    button->setTitleColor(view->themeManager().getColorDicWithKey("kPublicNavbarTitleColor"), pf::Control::StateNormal);
    button->sizeToFit();
    const float w = std::min(button->frame().size.width, m + 20);
    button->setFrame(pf::Rect(frame.size.width / 2 - w / 2, 0, w, frame.size.height));

    view->groupArrow_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    view->groupArrow_->setBackgroundImage(view->themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
    view->groupArrow_->addTarget(pf::Action(view, &JVDropdownSelectView::clickGroup), pf::Control::TouchUpInside);
    view->groupArrow_->setFrame(pf::Rect(button->frame().origin.x + w, 15, 13, 18));

    view->fakeButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    view->fakeButton_->setFrame(pf::Rect(0, 20, W, H - 20));
    view->fakeButton_->addTarget(pf::Action(view, &JVDropdownSelectView::fakeButtonClick), pf::Control::TouchUpInside);

    view->addSubview(button);
    view->addSubview(view->groupArrow_);
    return view;
}

void JVDropdownSelectView::clickGroup() {
    bool wasClosed = !isOpen();
    if (wasClosed) {
        pf::Point origin = convertPoint(pf::Point{0, 0}, nullptr);
        const float W = pf::Screen::main().bounds().size.width;
        dropDownOptionView_->setFrame(pf::Rect(W / 2 - 75, origin.y + groupSelectBtn_->frame().size.height, 150, 60));
        auto window = pf::Application::sharedApplication().keyWindow();
        if (!window) window = this->window();
        if (window) {
            window->addSubview(fakeButton_);
            window->addSubview(dropDownOptionView_);
        }
        groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropup"), pf::Control::StateNormal);
    } else {
        closeGroup();
    }
    if (auto d = delegate_.lock()) d->groupDropdown(wasClosed);
}

void JVDropdownSelectView::closeGroup() {
    fakeButton_->removeFromSuperview();
    dropDownOptionView_->removeFromSuperview();
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
}

void JVDropdownSelectView::fakeButtonClick() { closeGroup(); }

void JVDropdownSelectView::groupViewDidSelectRow(pf::View& view, int32_t row) {
    closeGroup();
    if (auto d = delegate_.lock()) d->groupViewDidSelectRow(view, row);
}
