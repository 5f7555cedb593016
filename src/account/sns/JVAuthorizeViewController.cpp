/*
 * Runs an SNS login inside a web page: the view loads the open-login object's authorize URL, lets
 * that object decide each navigation, and turns its callbacks into login attempts through the base
 * class. The ZVOpenLogin is held weakly, so most steps fetch it again with openLogin() and do
 * nothing once it is gone. A received token starts a login with the mapped login type. When
 * loginNeedsRegister or loginNeedsChangeNickname is called, the profile is either fetched first or
 * used directly, and the nickname screen is pushed.
 */
#include "account/sns/JVAuthorizeViewController.h"

#include "account/JVUpdateNicknameViewController.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/UINavigationItemJV.h"

// Maps the open-login platform number to the LoginModel type used by opLogin, modelWithProfile and
// loginNeedsRegister: platforms 1, 2, 3 and 4 give 6, 2, 1 and 3, and any other platform gives 2.
int32_t JVAuthorizeViewController::loginTypeWithPlatform(int32_t platform) {
    switch (platform) {
        case 1: return 6;
        case 2: return 2;
        case 3: return 1;
        case 4: return 3;
    }
    return 2;
}

// Stops the load and clears the delegate so that no later web-view callback reaches this destroyed
// screen.
JVAuthorizeViewController::~JVAuthorizeViewController() {
    if (webview_) {
        webview_->stopLoading();
        webview_->setDelegate({});
    }
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVAuthorizeViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    root->setBackgroundColor(pf::Color::white());
    auto page = JVUI::addWebPage(*root);
    webview_ = page.webView;
    indicatorView_ = page.spinner;
    setView(root);
}

void JVAuthorizeViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    JV::setCustomTitle(*navigationItem(), "登录");
    JV::setBackButtonWithTarget(*navigationItem(),
                                pf::Action(self<JVAuthorizeViewController>(), &JVAuthorizeViewController::dismiss));
    webview_->setDelegate(self<JVAuthorizeViewController>());
    // Registers this screen for the open-login object's token and profile callbacks; if the object
    // is already gone, none will arrive.
    if (auto login = openLogin())
        login->setDelegate(std::static_pointer_cast<ZVOpenLoginDelegate>(self<JVAuthorizeViewController>()));
}

void JVAuthorizeViewController::viewDidAppear(bool animated) {
    JVLoginBaseViewController::viewDidAppear(animated);
    // This runs on every appearance, so coming back from the nickname screen also clears the
    // cookie and reloads the authorize page.
    ZVOpenLogin::removeCookie();
    if (auto login = openLogin()) webview_->loadRequest(pf::HttpRequest(login->authorizeURL()));
}

// ---- Web view --------------------------------------------------------------------------------------

bool JVAuthorizeViewController::webViewShouldStartLoadWithRequest(pf::WebView&, const pf::HttpRequest& request,
                                                                  pf::WebViewNavigationType) {
    auto login = openLogin();
    // With the login object gone, every navigation is refused.
    return login && login->handleWebViewRequest(request);
}

void JVAuthorizeViewController::webViewDidFinishLoad(pf::WebView&) {
    JVUI::stopSpinner(*indicatorView_);
    auto login = openLogin();
    // Only platforms 2 and 4 record that their page has loaded; webViewDidFailLoadWithError reads
    // this flag to stay silent for them afterwards.
    if (login && (login->platform() == 2 || login->platform() == 4)) isAuthorizePageLoaded_ = true;
}

void JVAuthorizeViewController::webViewDidFailLoadWithError(pf::WebView&, const pf::Error&) {
    JVUI::stopSpinner(*indicatorView_);
    auto login = openLogin();
    if (!login) return;
    int32_t platform = login->platform();
    // Platform 3 shows the network alert on every failed load. Platforms 2 and 4 show it only
    // until their page has first finished loading, and other platforms never show it.
    bool show = platform == 3 || ((platform == 2 || platform == 4) && !isAuthorizePageLoaded_);
    if (show) ZVSimpleHUD::showWithTitle("网络不给力, 请稍后再试", "");
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVAuthorizeViewController::dismiss() {
    // With no navigation controller the screen was presented on its own; as the root of a stack
    // the whole stack is dismissed; otherwise the screen pops after the willPopToPrevious hook has
    // run.
    auto nav = navigationController();
    if (!nav) {
        dismissViewController(true, [] {});
    } else if (nav->viewControllers().size() == 1) {
        nav->dismissViewController(true, [] {});
    } else {
        willPopToPrevious();
        nav->popViewControllerAnimated(true);
    }
}

void JVAuthorizeViewController::opLogin(ZVOpenLogin& login) {
    // The open user id and the access token go in as the model's user name and password, and
    // startLogin hands the attempt to the base class.
    auto model = LoginModel::modelWithType(uint32_t(loginTypeWithPlatform(login.platform())));
    model->setUsername(login.openUID());
    model->setPassword(login.accessToken());
    startLogin(model, false);
}

void JVAuthorizeViewController::openLoginDidFailed(ZVOpenLogin&, const pf::Error& error) {
    ZVSimpleHUD::showError(error, "登录失败");
}

// Carries the same credentials as opLogin plus the platform profile; the platform nickname fills
// both the open nickname and the nickname fields.
pf::Ref<LoginModel> JVAuthorizeViewController::modelWithProfile(ZVOpenLogin& login) const {
    auto model = LoginModel::modelWithType(uint32_t(loginTypeWithPlatform(login.platform())));
    model->setUsername(login.openUID());
    model->setPassword(login.accessToken());
    model->setOpenNickname(login.nickname());
    model->setNickname(login.nickname());
    model->setHeadImageUrl(login.headImageUrl());
    model->setSignature(login.signature());
    model->setHomepage(login.homepage());
    return model;
}

void JVAuthorizeViewController::pushNickname(const pf::Ref<LoginModel>& model) {
    auto screen = pf::make<JVUpdateNicknameViewController>();
    screen->setLoginModel(model);
    navigationController()->pushViewController(screen, true);
}

void JVAuthorizeViewController::userInfoRequestDidSuccess(ZVOpenLogin& login) {
    // A profile that arrives after the user moved on is not acted upon.
    auto nav = navigationController();
    // Compared by identity with this screen: if another screen is on top, or there is no stack,
    // the profile is dropped.
    if (!nav || nav->topViewController() != self<pf::ViewController>()) return;
    pushNickname(modelWithProfile(login));
}

void JVAuthorizeViewController::userInfoRequestDidFailed(ZVOpenLogin&, const pf::Error&) {
    ZVSimpleHUD::showWithTitle("登录失败", "");
}

void JVAuthorizeViewController::loginNeedsRegister() {
    auto login = openLogin();
    if (!login) return;
    // Login types 1, 2 and 6 need the profile first, and userInfoRequestDidSuccess pushes the
    // nickname screen once it arrives. Type 3 pushes at once with what the login object already
    // holds, and other types do nothing.
    switch (loginTypeWithPlatform(login->platform())) {
        case 1:
        case 2:
        case 6: login->requestUserInfo(); break;
        case 3: pushNickname(modelWithProfile(*login)); break;
        default: break;
    }
}

// A taken or missing nickname needs the same screen as a new account.
void JVAuthorizeViewController::loginNeedsChangeNickname() { loginNeedsRegister(); }
