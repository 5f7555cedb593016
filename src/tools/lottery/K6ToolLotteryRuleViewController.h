// The lottery's rules page: the home information's rule page under a fixed notice, shown once it
// has loaded, with a loading placeholder and a failure panel whose button loads it again. Only an
// http(s) address is loaded; any other shows the failure panel. Pushed by the lottery screen's
// rules button. Calls no hub operation.
#pragma once

#include <string>

#include "pf/ui/Button.h"
#include "pf/ui/WebView.h"
#include "ui/JVLoadingView.h"
#include "ui/JovaBaseViewController.h"

class K6ToolLotteryRuleViewController : public JovaBaseViewController, public pf::WebViewDelegate {
public:
    static constexpr const char* kNotice =
        "抽奖功能是由《玩家百宝箱》推出的一个虚拟玩法，仅供娱乐之用，具体奖励不与现实流通的任何一种货币挂钩。"
        "抽奖玩法与苹果公司无关。";

    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void retryLoad();
    void reloadButtonPressed();
    void backButtonPressed();
    void webViewDidFinishLoad(pf::WebView& webView) override;
    void webViewDidFailLoadWithError(pf::WebView& webView, const pf::Error& error) override;

    const pf::Ref<pf::WebView>& webView() const { return webView_; }
    const pf::Ref<JVLoadingView>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::View>& loadingFailView() const { return loadingFailView_; }
    const pf::Ref<pf::Button>& reloadButton() const { return reloadButton_; }

private:
    void load();
    void showLoadFailure();

    std::string url_;
    pf::Ref<pf::WebView> webView_;
    pf::Ref<JVLoadingView> loadingView_;
    pf::Ref<pf::View> loadingFailView_;
    pf::Ref<pf::Button> reloadButton_;
    pf::Ref<pf::View> noticeView_;
};
