// The in-app browser: a modal screen with a web view, a spinner, a bottom tool bar (back,
// forward, refresh) and a failure panel with a retry link, for outside web links (rich texts,
// tool pages, banners, the password-reset page). Store links go to the system instead.
//
//   JVWebViewController::showWithUrl(pf::Url("https://news.example/a.html"), self());
//
// Only http and https pages load; the store's web host matches on a dot boundary.
#pragma once

#include "pf/foundation/Url.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/WebView.h"

class ZVPortraitNavigationController;

class JVWebViewController : public pf::ViewController, public pf::WebViewDelegate {
public:
    // Tags the failure panel's and the view's themed subviews carry.
    enum Tag : int64_t { kFailedImageTag = 10, kFailedLabelTag = 11, kRetryButtonTag = 12, kToolbarBackgroundTag = 20 };
    static constexpr float kToolbarHeight = 44;

    // Wraps the browser in a black-bar portrait navigation controller and presents it, animated,
    // from `context`. Nothing for a URL that is not http or https (logged).
    static pf::Ref<ZVPortraitNavigationController> showWithUrl(const pf::Url& url,
                                                               const pf::Ref<pf::ViewController>& context);
    // Whether the browser shows a URL at all: http and https only.
    static bool isLoadableURL(const pf::Url& url);
    // Whether a URL's host is the store's web host or one of its subdomains.
    static bool isStoreURL(const pf::Url& url);

    JVWebViewController();
    ~JVWebViewController() override;

    const pf::Url& rootURL() const { return rootURL_; }
    void setRootURL(const pf::Url& url) { rootURL_ = url; }

    void close();
    void goBack();
    void goFoward();
    void refresh();
    void configView();

    // ---- Parts, for the screen's tests ----------------------------------------------------------
    const pf::Ref<pf::WebView>& webView() const { return webView_; }
    const pf::Ref<pf::View>& failedView() const { return failedView_; }
    const pf::Ref<pf::Button>& backButton() const { return backButton_; }
    const pf::Ref<pf::Button>& forwardButton() const { return forwardButton_; }
    const pf::Ref<pf::Button>& refreshButton() const { return refreshButton_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const pf::Ref<pf::Label>& failedLabel() const { return failedLabel_; }
    const pf::Ref<pf::Button>& retryButton() const { return retryButton_; }

    // ---- pf::ViewController -------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- pf::WebViewDelegate ------------------------------------------------------------------
    bool webViewShouldStartLoadWithRequest(pf::WebView& webView, const pf::HttpRequest& request,
                                           pf::WebViewNavigationType type) override;
    void webViewDidStartLoad(pf::WebView& webView) override;
    void webViewDidFinishLoad(pf::WebView& webView) override;
    void webViewDidFailLoadWithError(pf::WebView& webView, const pf::Error& error) override;

private:
    void updateHistoryButtons();
    void setNavigationTitle(const std::string& title);

    pf::Url rootURL_;
    bool shownPage_ = false;  // a page has finished loading
    pf::StatusBar::Style previousStatusBarStyle_ = pf::StatusBar::Style::Default;
    pf::Ref<pf::View> failedView_;
    pf::Ref<pf::WebView> webView_;
    pf::Ref<pf::Button> backButton_, forwardButton_, refreshButton_;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
    pf::Ref<pf::Label> failedLabel_;
    pf::Ref<pf::Button> retryButton_;
};
