// The guessing rules page the guess centre lays over the whole window once per installation: the
// portal's rules page in a web view under a custom bar, a spinner while it loads, a failure view
// and a refresh button when it fails, and a confirm button that tells the guess centre.
#pragma once

#include <string>

#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/WebView.h"
#include "ui/ScreenServices.h"

class JVGuessDescriptionViewDelegate {
public:
    virtual ~JVGuessDescriptionViewDelegate() = default;
    virtual void knowButtonPressed() {}
};

class JVGuessDescriptionView : public pf::View, public pf::WebViewDelegate, protected ScreenServices {
public:
    enum Tag : int64_t {
        kFailedImage = 10,
        kFailedLabel = 11,
        kFailedButton = 12,
        kToolbarBackground = 13,
        kNavigationBackground = 15,
        kTitleLabel = 16
    };

    // Made with its subviews and wired; use this rather than the constructor.
    static pf::Ref<JVGuessDescriptionView> create(const pf::Rect& frame);
    explicit JVGuessDescriptionView(const pf::Rect& frame);

    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }
    void setDelegete(pf::Weak<JVGuessDescriptionViewDelegate> d) { delegete_ = std::move(d); }
    // Starts loading the rules page.
    void loadPage();

    void configView();
    void layoutSubviews() override;
    void knowButtonPressed();
    void refreshButtonPressed();

    void webViewDidStartLoad(pf::WebView&) override;
    void webViewDidFinishLoad(pf::WebView&) override;
    void webViewDidFailLoadWithError(pf::WebView&, const pf::Error& error) override;

    const pf::Ref<pf::WebView>& webview() const { return webview_; }
    const pf::Ref<pf::Button>& knowButton() const { return knowButton_; }
    const pf::Ref<pf::View>& failedView() const { return failedView_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicator() const { return indicator_; }
    const pf::Ref<pf::Button>& refreshButton() const { return refreshButton_; }
    const pf::Ref<pf::View>& customNavigationBar() const { return customNavigationBar_; }

private:
    std::string url_;
    pf::Weak<JVGuessDescriptionViewDelegate> delegete_;
    pf::Ref<pf::WebView> webview_;
    pf::Ref<pf::Button> knowButton_, refreshButton_;
    pf::Ref<pf::View> failedView_, customNavigationBar_, toolbar_;
    pf::Ref<pf::ActivityIndicatorView> indicator_;
    pf::Ref<pf::ImageView> naviBGImageView_;
};
