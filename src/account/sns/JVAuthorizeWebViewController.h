// The web screen that binds one share platform: runs the share library's authorization in a web
// view, reports the new binding to the server and to its delegate, and leaves. Pushed by the
// share settings, and by the share board, the SNS compose screen and the bet share sheet when
// a platform is not bound. Hub: startSNSAccountSync (the new binding). Posts
// "NotificationOfOPAccountDidChange". Every attempt ends with one report to the delegate:
// success, or cancel (a refusal and an error count as a cancel).
#pragma once

#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/WebView.h"
#include "share/OpenPlatform/JVAuthorizeWebViewControllerDelegate.h"
#include "share/OpenPlatform/OpenPlatformBase.h"
#include "share/OpenPlatform/OpenPlatformObserver.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class JVAuthorizeWebViewController : public ZVViewController,
                                     public pf::WebViewDelegate,
                                     public OpenPlatformObserver,
                                     public pf::AlertViewDelegate,
                                     public JVRoutable,
                                     protected ScreenServices {
public:
    static constexpr int32_t kRefusedCode = -22;

    ~JVAuthorizeWebViewController() override;

    void setPlatformType(int32_t type) { platformType_ = type; }
    int32_t platformType() const { return platformType_; }
    void setDelegate(std::weak_ptr<JVAuthorizeWebViewControllerDelegate> d) { delegate_ = std::move(d); }
    void setShareText(const std::string& text) { shareText_ = text; }
    int32_t presentType() const { return presentType_; }
    bool isAuthorizePageLoaded() const { return isAuthorizePageLoaded_; }
    const pf::Ref<pf::WebView>& authorizeWebView() const { return authorizeWebView_; }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void willPopToPrevious() override;

    void backButtonPressed();
    void closeButtonPressed();

    bool webViewShouldStartLoadWithRequest(pf::WebView&, const pf::HttpRequest& request,
                                           pf::WebViewNavigationType) override;
    void webViewDidFinishLoad(pf::WebView&) override;
    void webViewDidFailLoadWithError(pf::WebView&, const pf::Error&) override;

    void onOPAuthorizeUrl(OpenPlatformBase& platform, const std::string& url) override;
    void onOPLoginSucc(OpenPlatformBase& platform) override;
    void onOPSuccess(OpenPlatformBase&, int32_t, const pf::Value&) override {}
    void onOPError(OpenPlatformBase& platform, int32_t operation, int32_t code, const std::string& desc) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

private:
    void showNetworkAlert();
    // Leaves without the back button's cancel report (after a refusal or an error); the
    // delegate still hears that the attempt ended, as a cancel.
    void leaveAfterFailure();
    void tellCanceled();

    int32_t platformType_ = 0;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
    pf::Weak<OpenPlatformBase> platform_;
    bool isAuthorizePageLoaded_ = false;
    pf::Ref<pf::WebView> authorizeWebView_;
    std::string shareText_;
    int32_t presentType_ = 0;
    std::weak_ptr<JVAuthorizeWebViewControllerDelegate> delegate_;
    pf::Weak<pf::AlertView> alert_;  // the failure alert while it shows
    bool reported_ = false;
};
