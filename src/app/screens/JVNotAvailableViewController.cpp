/*
 * Shows a placeholder page for a screen class the application lacks. loadView builds a full-screen
 * view with a centred message and, beneath it in smaller grey type, the class name given to the
 * constructor. viewDidLoad sets the fixed title. viewWillAppear picks the navigation button from
 * how the page was shown: back pops the page, close dismisses it.
 */
#include "app/screens/JVNotAvailableViewController.h"

#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// Made by name where a screen builds a page it embeds rather than routes to (the me tab's pages).

JVNotAvailableViewController::JVNotAvailableViewController(std::string className) : className_(std::move(className)) {}

void JVNotAvailableViewController::loadView() {
    pf::Rect bounds = pf::Screen::main().bounds();
    auto view = pf::make<pf::View>(bounds);
    view->setBackgroundColor(ScreenServices::currentThemeManager().getColorDicWithKey("kPublicMainBgColor"));
    // Both labels are inset 20 points on each side, so on a 320-point-wide screen they are 280
    // wide.
    messageLabel_ = pf::make<pf::Label>(pf::Rect(20, 150, bounds.size.width - 40, 24));
    messageLabel_->setText(kMessage);
    messageLabel_->setFont(pf::Font::systemFont(16));
    messageLabel_->setTextColor(pf::Color::rgb(102, 102, 102));
    messageLabel_->setTextAlignment(pf::TextAlignment::Center);
    view->addSubview(messageLabel_);
    // Placed at 182, eight points below the message label's bottom edge at 150 + 24.
    classLabel_ = pf::make<pf::Label>(pf::Rect(20, 182, bounds.size.width - 40, 18));
    classLabel_->setText(className_);
    classLabel_->setFont(pf::Font::systemFont(11));
    classLabel_->setTextColor(pf::Color::rgb(170, 170, 170));
    classLabel_->setTextAlignment(pf::TextAlignment::Center);
    view->addSubview(classLabel_);
    setView(view);
}

void JVNotAvailableViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    JV::setCustomTitle(*navigationItem(), kTitle);
}

void JVNotAvailableViewController::viewWillAppear(bool animated) {
    ZVViewController::viewWillAppear(animated);
    // Pushed, it goes back; the first screen of a presented stack closes it.
    auto nav = navigationController();
    // Outside a navigation controller no button is set.
    if (!nav) return;
    auto me = self<JVNotAvailableViewController>();
    // More than one controller on the stack means this page sits above another. A first page gets
    // the close button only when its stack was presented; otherwise it gets no button.
    if (nav->viewControllers().size() > 1)
        JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVNotAvailableViewController::back));
    else if (nav->presentingViewController())
        JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(me, &JVNotAvailableViewController::close));
}

void JVNotAvailableViewController::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVNotAvailableViewController::close() { dismissViewController(true); }
