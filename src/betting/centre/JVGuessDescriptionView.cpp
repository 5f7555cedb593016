/*
 * Shows the betting rules as a web page between a custom 64-high top bar and a 40-high bottom
 * toolbar. Above that layout sit a centred spinner and a hidden failure panel with a retry button.
 * create() builds the view and then wires the web view delegate and the button targets, because
 * these need the shared reference. loadPage requests url_, and the three web view callbacks switch
 * which of the web view, spinner, refresh button and failure panel are visible. The "know" button
 * only forwards to the weak delegete_.
 */
#include "betting/centre/JVGuessDescriptionView.h"

#include "pf/net/HttpRequest.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

namespace {
constexpr float kBarHeight = 64;
constexpr float kToolbarHeight = 40;
}  // namespace

JVGuessDescriptionView::JVGuessDescriptionView(const pf::Rect& frame) : pf::View(frame) {
    // The frame size is read once here. For example, with H = 480 the web view starts at y 64 and
    // is 480 − 64 − 40 = 376 high.
    const float W = frame.size.width, H = frame.size.height;
    customNavigationBar_ = pf::make<pf::View>(pf::Rect(0, 0, W, kBarHeight));
    naviBGImageView_ = pf::make<pf::ImageView>(customNavigationBar_->bounds());
    naviBGImageView_->setTag(kNavigationBackground);
    customNavigationBar_->addSubview(naviBGImageView_);
    auto title = pf::make<pf::Label>(pf::Rect(0, 20, W, 44));
    title->setTag(kTitleLabel);
    title->setText("竞猜说明");
    title->setTextAlignment(pf::TextAlignment::Center);
    title->setBackgroundColor(pf::Color::clear());
    customNavigationBar_->addSubview(title);

    webview_ = pf::make<pf::WebView>(pf::Rect(0, kBarHeight, W, H - kBarHeight - kToolbarHeight));
    addSubview(webview_);
    // The bar is added after the web view, so it draws on top of it.
    addSubview(customNavigationBar_);

    indicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicator_->setFrame(pf::Rect(W / 2 - 10, H / 2 - 10, 20, 20));
    addSubview(indicator_);

    // The 160-high panel is centred vertically (H/2 − 80). It stays hidden until a load fails.
    failedView_ = pf::make<pf::View>(pf::Rect(0, H / 2 - 80, W, 160));
    auto face = pf::make<pf::ImageView>(pf::Rect(W / 2 - 30, 0, 60, 60));
    face->setTag(kFailedImage);
    auto text = pf::make<pf::Label>(pf::Rect(10, 70, W - 20, 22));
    text->setTag(kFailedLabel);
    text->setText("竞猜说明加载失败");
    text->setTextAlignment(pf::TextAlignment::Center);
    text->setBackgroundColor(pf::Color::clear());
    auto retry = pf::make<pf::Button>(pf::Rect(W / 2 - 80, 100, 160, 30));
    retry->setTag(kFailedButton);
    retry->setTitle(std::string("点这里再让我试试"), pf::Control::StateNormal);
    failedView_->addSubview(face);
    failedView_->addSubview(text);
    failedView_->addSubview(retry);
    failedView_->setHidden(true);
    addSubview(failedView_);

    toolbar_ = pf::make<pf::ImageView>(pf::Rect(0, H - kToolbarHeight, W, kToolbarHeight));
    toolbar_->setTag(kToolbarBackground);
    addSubview(toolbar_);
    // The button is centred horizontally and placed 5 below the toolbar's top. At 30 high, it fits
    // inside the 40-high toolbar.
    knowButton_ = pf::make<pf::Button>(pf::Rect(W / 2 - 70, H - kToolbarHeight + 5, 140, 30));
    knowButton_->setTitle(std::string("我知道了"), pf::Control::StateNormal);
    addSubview(knowButton_);
    // The refresh button's right edge is at W − 10. It stays hidden until a load finishes or
    // fails.
    refreshButton_ = pf::make<pf::Button>(pf::Rect(W - 60, H - kToolbarHeight + 5, 50, 30));
    refreshButton_->setTitle(std::string("刷新"), pf::Control::StateNormal);
    refreshButton_->setHidden(true);
    addSubview(refreshButton_);
}

// Delegate and action targets need the view's own shared reference, which the constructor cannot
// hand out. Callers must therefore build through create, not the constructor.
pf::Ref<JVGuessDescriptionView> JVGuessDescriptionView::create(const pf::Rect& frame) {
    auto view = pf::make<JVGuessDescriptionView>(frame);
    view->webview_->setDelegate(std::static_pointer_cast<pf::WebViewDelegate>(view));
    view->knowButton_->addTarget(pf::Action(view, &JVGuessDescriptionView::knowButtonPressed),
                                 pf::Control::TouchUpInside);
    view->refreshButton_->addTarget(pf::Action(view, &JVGuessDescriptionView::refreshButtonPressed),
                                    pf::Control::TouchUpInside);
    // Both the failure panel's retry button and the toolbar's refresh button call
    // refreshButtonPressed, which reloads url_.
    if (auto retry = pf::cast<pf::Button>(view->failedView_->viewWithTag(kFailedButton)))
        retry->addTarget(pf::Action(view, &JVGuessDescriptionView::refreshButtonPressed), pf::Control::TouchUpInside);
    // The nib's look: the page texture, the hidden failure view, the stretched light toolbar button
    // (its dark title needs the light face).
    ThemeManager& theme = view->themeManager();
    view->setBackgroundColor(pf::Color::patternWithImage(theme.themedImageNamed("home_mainBg")));
    view->failedView_->setHidden(true);
    if (auto normal = theme.themedImageNamed("button_toolbar_vice"))
        view->knowButton_->setBackgroundImage(normal->resizable({5, 20, 5, 20}), pf::Control::StateNormal);
    if (auto pressed = theme.themedImageNamed("button_toolbar_vice_highlighted"))
        view->knowButton_->setBackgroundImage(pressed->resizable({5, 20, 5, 20}), pf::Control::StateHighlighted);
    view->configView();
    return view;
}

// Each call issues a fresh request for url_. webViewDidStartLoad then resets the visible state.
void JVGuessDescriptionView::loadPage() { webview_->loadRequest(pf::HttpRequest(url_)); }

void JVGuessDescriptionView::configView() {
    ThemeManager& theme = themeManager();
    if (auto face = pf::cast<pf::ImageView>(failedView_->viewWithTag(kFailedImage)))
        face->setImage(theme.themedImageNamed("msg_smile"));
    if (auto text = pf::cast<pf::Label>(failedView_->viewWithTag(kFailedLabel))) {
        ThemedText::styleLabel(text, "kPublicNotificationTextColor", "kPublicNotificationTextSize");
    }
    if (auto retry = pf::cast<pf::Button>(failedView_->viewWithTag(kFailedButton))) {
        retry->setTitleColor(theme.getColorDicWithKey("kPublicNotificationLinkTextColor"), pf::Control::StateNormal);
        retry->setTitleColor(theme.getColorDicWithKey("kPublicNotificationLinkPrsColor"),
                             pf::Control::StateHighlighted);
        retry->titleLabel()->setFont(
            pf::Font::systemFont(theme.fontsizeWithIdentifier("kPublicNotificationLinkTextSize")));
    }
    if (auto bar = pf::cast<pf::ImageView>(toolbar_))
        bar->setImage(theme.themedImageNamed("home_write_tooBarBackground"));
    knowButton_->setTitleColor(theme.getColorDicWithKey("kPublicBigButtonTextColor"), pf::Control::StateNormal);
    naviBGImageView_->setImage(theme.themedImageNamed("navigation_background_ios7"));
    if (auto title = pf::cast<pf::Label>(customNavigationBar_->viewWithTag(kTitleLabel))) {
        ThemedText::styleLabel(title, "kPublicNavbarTitleColor", "kPublicNavbarTitleSize");
    }
}

void JVGuessDescriptionView::layoutSubviews() {
    pf::View::layoutSubviews();
    // The newest system's bar: at the top, under the status bar, 64 high.
    customNavigationBar_->setFrame(pf::Rect(0, 0, 320, kBarHeight));
    naviBGImageView_->setFrame(customNavigationBar_->bounds());
    // The background image is fetched again on every layout pass, so a theme change shows on the
    // next layout.
    naviBGImageView_->setImage(themeManager().themedImageNamed("navigation_background_ios7"));
    pf::Rect web = webview_->frame();
    // The web view's height comes from the superview when attached, otherwise from this view. For
    // example, a 568-high parent gives 568 − 64 − 40 = 464. The x and width are kept.
    float parentHeight = superview() ? superview()->bounds().size.height : bounds().size.height;
    webview_->setFrame(pf::Rect(web.origin.x, kBarHeight, web.size.width, parentHeight - kBarHeight - kToolbarHeight));
}

void JVGuessDescriptionView::knowButtonPressed() {
    // The delegate is held weakly. If it is gone, the press does nothing.
    if (auto d = delegete_.lock()) d->knowButtonPressed();
}

void JVGuessDescriptionView::refreshButtonPressed() { loadPage(); }

// While loading, only the spinner shows. The web view appears on finish, and hiding refresh and
// the failure panel (with its retry) stops a second reload from being started mid-load.
void JVGuessDescriptionView::webViewDidStartLoad(pf::WebView&) {
    indicator_->startAnimating();
    webview_->setHidden(true);
    refreshButton_->setHidden(true);
    failedView_->setHidden(true);
}

void JVGuessDescriptionView::webViewDidFinishLoad(pf::WebView&) {
    indicator_->stopAnimating();
    webview_->setHidden(false);
    refreshButton_->setHidden(false);
    failedView_->setHidden(true);
}

void JVGuessDescriptionView::webViewDidFailLoadWithError(pf::WebView&, const pf::Error& error) {
    // For this one error domain and code, the failure panel stays hidden and the web view stays
    // hidden, leaving only the toolbar. Any other error shows the failure panel with its retry
    // button.
    if (error.domain() == "WebKitErrorDomain" && error.code() == 204) {
        failedView_->setHidden(true);
        webview_->setHidden(true);
    } else {
        failedView_->setHidden(false);
    }
    indicator_->stopAnimating();
    // In both failure cases the refresh button is shown, so a reload is always offered.
    refreshButton_->setHidden(false);
}
