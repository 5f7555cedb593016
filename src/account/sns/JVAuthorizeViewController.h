// The SNS authorization page of a web login: shows the platform's page, lets the login object
// catch the redirect with the token, then carries the attempt to the server itself (the login
// engine), fetching the profile and pushing the nickname screen when the account is new (101 or
// 102). Pushed by the login screen with its ZVOpenLogin. Hub: the login engine.
#pragma once

#include "account/JVLoginBaseViewController.h"
#include "account/sns/ZVOpenLogin.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/WebView.h"

class JVAuthorizeViewController : public JVLoginBaseViewController,
                                  public ZVOpenLoginDelegate,
                                  public pf::WebViewDelegate {
public:
    static int32_t loginTypeWithPlatform(int32_t platform);

    ~JVAuthorizeViewController() override;

    void setOpenLogin(const pf::Ref<ZVOpenLogin>& login) { openLogin_ = login; }
    pf::Ref<ZVOpenLogin> openLogin() const { return openLogin_.lock(); }
    const pf::Ref<pf::WebView>& webview() const { return webview_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    bool isAuthorizePageLoaded() const { return isAuthorizePageLoaded_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void opLogin(ZVOpenLogin& login);
    void dismiss();

    bool webViewShouldStartLoadWithRequest(pf::WebView&, const pf::HttpRequest& request,
                                           pf::WebViewNavigationType type) override;
    void webViewDidFinishLoad(pf::WebView&) override;
    void webViewDidFailLoadWithError(pf::WebView&, const pf::Error& error) override;

    void openLoginDidSuccess(ZVOpenLogin& login) override { opLogin(login); }
    void openLoginDidFailed(ZVOpenLogin& login, const pf::Error& error) override;
    void userInfoRequestDidSuccess(ZVOpenLogin& login) override;
    void userInfoRequestDidFailed(ZVOpenLogin& login, const pf::Error& error) override;

    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;

private:
    pf::Ref<LoginModel> modelWithProfile(ZVOpenLogin& login) const;
    void pushNickname(const pf::Ref<LoginModel>& model);

    // The login screen owns the attempt; this screen only borrows it.
    pf::Weak<ZVOpenLogin> openLogin_;
    pf::Ref<pf::WebView> webview_;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
    bool isAuthorizePageLoaded_ = false;
};
