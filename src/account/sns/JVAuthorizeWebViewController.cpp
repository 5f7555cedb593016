/*
 * Binds one share platform by running its authorization in a web view. viewDidLoad looks up the
 * platform by type in OpenPlatformFactory and observes it, viewDidAppear calls authLogin, and the
 * platform answers through onOPAuthorizeUrl, onOPLoginSucc or onOPError. Each web navigation is
 * offered to the factory first. reported_ limits the delegate to one report: success sets it
 * before leaving, and every leaving method here passes through tellCanceled, which reports only if
 * nothing has been reported yet.
 */
#include "account/sns/JVAuthorizeWebViewController.h"

#include "account/sns/JVOpenPlatformViewController.h"
#include "account/sns/OpenLoginConfiguration.h"
#include "api/DataEngine.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/WebViewBackend.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "ui/UINavigationItemJV.h"

// The platform lives outside this screen, so its observer is cleared to stop calls into a
// destroyed screen.
JVAuthorizeWebViewController::~JVAuthorizeWebViewController() {
    if (auto platform = platform_.lock()) platform->setObserver({});
    if (authorizeWebView_) {
        authorizeWebView_->stopLoading();
        authorizeWebView_->setDelegate({});
    }
}

// Router entry: a delegate is set only when the passed object implements the delegate interface;
// otherwise any earlier delegate stays.
void JVAuthorizeWebViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    setPlatformType(int32_t(p["platformType"].longLongValue()));
    setShareText(p["shareText"].stringValue());
    if (auto d = std::dynamic_pointer_cast<JVAuthorizeWebViewControllerDelegate>(p["delegate"].asObject()))
        setDelegate(d);
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVAuthorizeWebViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    root->setBackgroundColor(pf::Color::white());
    authorizeWebView_ = pf::make<pf::WebView>(root->bounds());
    authorizeWebView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    root->addSubview(authorizeWebView_);
    indicatorView_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicatorView_->setCenter({root->bounds().size.width / 2, 150});
    indicatorView_->startAnimating();
    root->addSubview(indicatorView_);
    setView(root);
}

void JVAuthorizeWebViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVAuthorizeWebViewController>();
    auto nav = navigationController();
    // 1 means the screen was pushed over another in a stack and gets a back button; 0 means it is
    // a root or stands alone and gets a close button.
    presentType_ = nav && nav->viewControllers().size() > 1 ? 1 : 0;
    auto platform = OpenPlatformFactory::instance().getOpenPlatformInstance(platformType_);
    platform_ = platform;
    if (platform) platform->setObserver(std::static_pointer_cast<OpenPlatformObserver>(me));
    JV::setCustomTitle(*navigationItem(), "绑定" + (platform ? platform->platformName() : std::string()));
    if (presentType_ == 1)
        JV::setBackButtonWithTarget(*navigationItem(),
                                    pf::Action(me, &JVAuthorizeWebViewController::backButtonPressed));
    else
        JV::setCloseButtonWithTarget(*navigationItem(),
                                     pf::Action(me, &JVAuthorizeWebViewController::closeButtonPressed));
    authorizeWebView_->setScalesPageToFit(true);
    authorizeWebView_->setDelegate(me);
}

void JVAuthorizeWebViewController::viewDidAppear(bool animated) {
    ZVViewController::viewDidAppear(animated);
    // When offline only the alert shows, and its button leaves the screen; authLogin is never
    // called.
    if (!pf::Reachability::shared().isReachable()) return showNetworkAlert();
    if (auto platform = platform_.lock()) platform->authLogin();
}

// ---- Share library ---------------------------------------------------------------------------------

void JVAuthorizeWebViewController::onOPAuthorizeUrl(OpenPlatformBase&, const std::string& url) {
    // Old cookies for the binding domains are deleted from both the app's store and the web view's
    // jar, and the request itself handles no cookies, so the platform page starts without a
    // session.
    for (const std::string& domain : OpenLoginConfiguration::bindingCookieDomains()) {
        pf::CookieStorage::shared().deleteCookiesWithDomainContaining(domain);
        pf::WebViewCookieJar::shared().deleteCookiesWithDomainContaining(domain);
    }
    pf::HttpRequest request(url);
    request.setHandlesCookies(false);
    authorizeWebView_->loadRequest(request);
}

void JVAuthorizeWebViewController::onOPLoginSucc(OpenPlatformBase& platform) {
    // Tells the server about the new binding and posts the change. reported_ is set before the
    // delegate call so that the tellCanceled inside backButtonPressed stays silent, and the
    // delegate is dropped afterwards.
    dataEngine().startSNSAccountSync(pf::Array{pf::Value(platform.self<OpenPlatformBase>())}, {}, {});
    pf::NotificationCenter::defaultCenter().post(kNotificationOfOPAccountDidChange);
    reported_ = true;
    if (auto d = delegate_.lock()) d->loginSuccessWithPtype(platformType_);
    delegate_.reset();
    backButtonPressed();
}

void JVAuthorizeWebViewController::onOPError(OpenPlatformBase&, int32_t, int32_t code, const std::string&) {
    indicatorView_->stopAnimating();
    indicatorView_->setHidden(true);
    // A refusal leaves at once without an alert; any other error shows the alert, whose only
    // button leaves.
    if (code == kRefusedCode) return leaveAfterFailure();
    showNetworkAlert();
}

void JVAuthorizeWebViewController::alertViewClickedButtonAtIndex(pf::AlertView&, int64_t) { leaveAfterFailure(); }

// ---- Web view --------------------------------------------------------------------------------------

bool JVAuthorizeWebViewController::webViewShouldStartLoadWithRequest(pf::WebView&, const pf::HttpRequest& request,
                                                                     pf::WebViewNavigationType) {
    // A true result means the factory has taken the URL, so the web view does not load it.
    return !OpenPlatformFactory::instance().OnAuthShouldStartNtf(platformType_, request.url());
}

void JVAuthorizeWebViewController::webViewDidFinishLoad(pf::WebView&) {
    indicatorView_->stopAnimating();
    indicatorView_->setHidden(true);
    // Only types 5 and 1 record the loaded page; for them a load failure after that raises no
    // alert, and other types never raise one from the web view.
    if (platformType_ == 5 || platformType_ == 1) isAuthorizePageLoaded_ = true;
}

void JVAuthorizeWebViewController::webViewDidFailLoadWithError(pf::WebView&, const pf::Error&) {
    indicatorView_->stopAnimating();
    indicatorView_->setHidden(true);
    if ((platformType_ == 5 || platformType_ == 1) && !isAuthorizePageLoaded_) showNetworkAlert();
}

// ---- Leaving ---------------------------------------------------------------------------------------

void JVAuthorizeWebViewController::showNetworkAlert() {
    // A platform may report one failure more than once (Tencent Weibo's unreadable profile comes
    // as a reading error and then as a failed profile request): one alert says it, and its one
    // button leaves once.
    if (auto shown = alert_.lock(); shown && shown->isVisible()) return;
    // This screen is the alert's delegate, so its button reaches alertViewClickedButtonAtIndex;
    // alert_ is weak and empties once the alert is gone.
    auto alert = pf::make<pf::AlertView>("网络连接错误", "", self<JVAuthorizeWebViewController>(), std::nullopt,
                                         std::vector<std::string>{"确定"});
    alert_ = alert;
    alert->show();
}

void JVAuthorizeWebViewController::tellCanceled() {
    // After a success or an earlier cancel, later exits report nothing.
    if (reported_) return;
    reported_ = true;
    if (auto d = delegate_.lock()) d->loginCanceledWithPtype(platformType_);
}

void JVAuthorizeWebViewController::willPopToPrevious() { tellCanceled(); }

void JVAuthorizeWebViewController::leaveAfterFailure() {
    tellCanceled();
    auto nav = navigationController();
    // Pops when the screen was pushed onto a stack, dismisses the stack when it is the root, and
    // dismisses itself when it was presented alone.
    if (nav && nav->viewControllers().size() > 1) nav->popViewControllerAnimated(true);
    else if (nav) nav->dismissViewController(true);
    else dismissViewController(true);
}

void JVAuthorizeWebViewController::backButtonPressed() {
    auto nav = navigationController();
    // As a root or a lone screen the cancel must be reported here, because willPopToPrevious is
    // reached only on the pop path below.
    if (!nav || nav->viewControllers().size() < 2) {
        tellCanceled();
        if (nav) nav->dismissViewController(true);
        else dismissViewController(true);
        return;
    }
    willPopToPrevious();
    nav->popViewControllerAnimated(true);
}

void JVAuthorizeWebViewController::closeButtonPressed() {
    auto nav = navigationController();
    auto me = self<JVAuthorizeWebViewController>();
    // The cancel is reported in the dismiss completion, after the screen has gone; the captured
    // strong reference keeps the screen alive until then.
    auto finish = [me] { me->tellCanceled(); };
    if (nav) nav->dismissViewController(true, finish);
    else dismissViewController(true, finish);
}
