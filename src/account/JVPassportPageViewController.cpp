/*
 * Builds the shared web-page screen and wires the navigation of its two pages. loadView keeps the
 * web view and spinner from JVUI::addWebPage over a tagged background view; viewDidLoad themes
 * both views, hides the web view, makes this screen its delegate and loads the subclass's
 * pagePath. A finished load stops the spinner and reveals the page, while a failed one stops it
 * and shows an alert whose dismissal calls leave(), which each page maps to popping or dismissing.
 */
#include "account/JVPassportPageViewController.h"

#include "account/PassportConfiguration.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// Stopping the load and clearing the delegate keeps later web view callbacks from reaching this
// screen once it is destroyed.
JVPassportPageViewController::~JVPassportPageViewController() {
    if (webview_) {
        webview_->stopLoading();
        webview_->setDelegate({});
    }
}

void JVPassportPageViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto background = pf::make<pf::View>(root->bounds());
    // Both pages use the register page's tag; viewDidLoad looks the view up by it to apply the
    // theme colour.
    background->setTag(JVPGVRegisterViewController::kBackgroundTag);
    background->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    root->addSubview(background);
    auto page = JVUI::addWebPage(*root);
    webview_ = page.webView;
    indicatorView_ = page.spinner;
    setView(root);
}

void JVPassportPageViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    JV::setCustomTitle(*navigationItem(), pageTitle());
    setUpNavigationButtons();
    auto bg = themeManager().getColorDicWithKey("kPublicMainBgColor");
    view()->setBackgroundColor(bg);
    if (auto v = view()->viewWithTag(JVPGVRegisterViewController::kBackgroundTag)) v->setBackgroundColor(bg);
    // The page stays hidden behind the spinner until webViewDidFinishLoad, so a half-loaded page
    // is never shown.
    webview_->setHidden(true);
    webview_->setBackgroundColor(pf::Color::clear());
    // The delegate is set before the request starts so that neither the finish nor the fail
    // callback is missed.
    webview_->setDelegate(self<JVPassportPageViewController>());
    webview_->loadRequest(pf::HttpRequest(PassportConfiguration::pageURL(pagePath())));
}

void JVPassportPageViewController::webViewDidFinishLoad(pf::WebView&) {
    JVUI::stopSpinner(*indicatorView_);
    webview_->setHidden(false);
}

void JVPassportPageViewController::webViewDidFailLoadWithError(pf::WebView&, const pf::Error&) {
    JVUI::stopSpinner(*indicatorView_);
    auto alert = pf::make<pf::AlertView>("注册页面加载失败", "请检查网络连接", self<JVPassportPageViewController>(),
                                         std::nullopt, std::vector<std::string>{"确定"});
    alert->show();
}

// The alert has only the one "确定" button, so the index is ignored and any dismissal leaves.
void JVPassportPageViewController::alertViewDidDismissWithButtonIndex(pf::AlertView&, int64_t) { leave(); }

// ---- The two pages ---------------------------------------------------------------------------------

void JVPGVRegisterViewController::setUpNavigationButtons() {
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVPGVRegisterViewController>(),
                                                              &JVPGVRegisterViewController::backButtonPressed));
}

void JVPGVRegisterViewController::backButtonPressed() {
    // willPopToPrevious runs before the pop; without a navigation controller nothing is popped.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVRegisterPolicyViewController::setUpNavigationButtons() {
    JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(self<JVRegisterPolicyViewController>(),
                                                               &JVRegisterPolicyViewController::closeButtonPressed));
}

void JVRegisterPolicyViewController::closeButtonPressed() {
    // The terms page is shown in its own navigation stack, so that stack is dismissed; otherwise
    // the screen dismisses itself.
    if (auto nav = navigationController()) nav->dismissViewController(true);
    else dismissViewController(true);
}
