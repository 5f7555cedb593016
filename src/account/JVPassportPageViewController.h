// The base of the two screens that show a page of the passport system in a web view (the
// registration page and the terms page): the page loads hidden behind a spinner and shows when
// it has loaded; a page that cannot load reports "注册页面加载失败" and the screen leaves when
// the alert is dismissed.
#pragma once

#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/WebView.h"
#include "ui/ScreenServices.h"

class JVPassportPageViewController : public ZVViewController,
                                     public pf::WebViewDelegate,
                                     public pf::AlertViewDelegate,
                                     protected ScreenServices {
public:
    ~JVPassportPageViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void webViewDidFinishLoad(pf::WebView& webView) override;
    void webViewDidFailLoadWithError(pf::WebView& webView, const pf::Error& error) override;
    void alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) override;

    const pf::Ref<pf::WebView>& webview() const { return webview_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }

protected:
    virtual std::string pagePath() const = 0;
    virtual std::string pageTitle() const = 0;
    virtual void setUpNavigationButtons() = 0;
    virtual void leave() = 0;

private:
    pf::Ref<pf::WebView> webview_;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
};

// The passport system's mobile registration page. Pushed by the registration choice and the
// passport login.
class JVPGVRegisterViewController : public JVPassportPageViewController {
public:
    static constexpr int64_t kBackgroundTag = 10;
    void backButtonPressed();

protected:
    std::string pagePath() const override { return "/reg/reg_mob.jsp"; }
    std::string pageTitle() const override { return "注册星港通行证"; }
    void setUpNavigationButtons() override;
    void leave() override { backButtonPressed(); }
};

// The passport system's user terms. Presented modally by the number input's terms link.
class JVRegisterPolicyViewController : public JVPassportPageViewController {
public:
    void closeButtonPressed();

protected:
    std::string pagePath() const override { return "/agreement_wap.shtml"; }
    std::string pageTitle() const override { return "星港通行证服务条款"; }
    void setUpNavigationButtons() override;
    void leave() override { closeButtonPressed(); }
};
