/*
 * Builds the in-app browser screen: a web view over a bottom tool bar with back, forward and
 * refresh buttons, a centred spinner, and a failure panel with a retry button. showWithUrl rejects
 * the URL or context, or wraps a new controller in a portrait navigation controller with a black
 * bar and presents it. viewDidLoad themes the views, makes the controller the web view's delegate
 * and loads whatever rootURL_ holds at that moment. From then on the delegate callbacks decide
 * what shows: a load start hides the page and spins, a finish reveals the page and updates history
 * buttons and title, and a failure shows the panel unless a plug-in took the load. Navigations to
 * the store host are handed to the system and close the browser, and any other non-http(s)
 * navigation is refused.
 */
#include "ui/JVWebViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "pf/ui/Application.h"
#include "pf/ui/BarButtonItem.h"
#include "pf/ui/NavigationBar.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/StoreProductViewController.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Matched as a pair in webViewDidFailLoadWithError to tell a plug-in hand-off apart from a real
// load failure.
constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
constexpr int64_t kPlugInWillHandleLoad = 204;

// Looks the name up in the theme manager current at call time, so an image follows whichever theme
// is active when this runs.
pf::Ref<pf::Image> themed(const std::string& name) {
    return ScreenServices::currentThemeManager().themedImageNamed(name);
}

// Makes a 44×44 button at (x, y) with the normal image, the "_highlighted" variant and, only when
// hasDisabledLook is set, the "_disabled" variant. For "webview_icon_back" that is
// "webview_icon_back_highlighted" and "webview_icon_back_disabled". The flexible top margin keeps
// the button on the bottom edge when the root view's height changes.
pf::Ref<pf::Button> toolbarButton(const std::string& image, bool hasDisabledLook, float x, float y) {
    auto b = pf::make<pf::Button>(pf::Rect(x, y, 44, 44));
    b->setImage(themed(image), pf::Control::StateNormal);
    b->setImage(themed(image + "_highlighted"), pf::Control::StateHighlighted);
    if (hasDisabledLook) b->setImage(themed(image + "_disabled"), pf::Control::StateDisabled);
    b->setAutoresizingMask(pf::View::FlexibleTopMargin);
    return b;
}

}  // namespace

// All three conditions must hold: a "mailto:" link fails on the scheme, and an https URL with an
// empty host fails on the last test.
bool JVWebViewController::isLoadableURL(const pf::Url& url) {
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().empty();
}

// True for the store host itself or any host ending in a dot plus that host. With the store host
// written S, "m.S" matches. A host that is exactly ".S" has the same length as the suffix, so it
// fails the strict size test, and an empty host fails both tests.
bool JVWebViewController::isStoreURL(const pf::Url& url) {
    const std::string store = pf::StoreProductViewController::kStoreWebHost;
    const std::string& host = url.host();
    if (host == store) return true;
    // Only a whole label boundary: "notitunes.apple.com" is somebody else's host.
    const std::string suffix = "." + store;
    // The strict greater-than leaves at least one character before the dot, and compare checks
    // only the trailing suffix.size() characters.
    return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Returns null without building anything when the URL is refused or the context is null. Otherwise
// it returns the presented navigation controller.
pf::Ref<ZVPortraitNavigationController> JVWebViewController::showWithUrl(const pf::Url& url,
                                                                         const pf::Ref<pf::ViewController>& context) {
    if (!isLoadableURL(url)) {
        ZVLogWarning("in-app browser refuses %s", url.scheme().c_str());
        return nullptr;
    }
    if (!context) return nullptr;
    auto browser = pf::make<JVWebViewController>();
    auto nav = ZVPortraitNavigationController::withRootViewController(browser);
    // Paired with viewWillAppear switching the status bar to light content over this dark bar.
    nav->navigationBar()->setBarStyle(pf::NavigationBar::BarStyle::Black);
    // Set before presenting, since viewDidLoad issues the first request from rootURL_.
    browser->setRootURL(url);
    context->presentViewController(nav, true);
    return nav;
}

JVWebViewController::JVWebViewController() = default;

// Stops any load and clears the delegate so a load still in flight cannot report to this
// controller once it is gone.
JVWebViewController::~JVWebViewController() {
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate({});
    }
}

void JVWebViewController::loadView() {
    // What the phone's layout file held: the page over the whole area above the tool bar, the
    // failure panel in the same place, the spinner in the middle, the tool bar at the bottom.
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    // With a 320×568 screen, the page rect is 320×524 and the tool bar starts at y = 524.
    const float W = root->bounds().size.width, H = root->bounds().size.height;
    const pf::Rect page(0, 0, W, H - kToolbarHeight);

    webView_ = pf::make<pf::WebView>(page);
    webView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    root->addSubview(webView_);

    // Given the same rect as the page and added after it, so the panel covers the web view
    // whenever viewDidLoad or the delegate callbacks unhide it.
    failedView_ = pf::make<pf::View>(page);
    failedView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    // The image, label and button stack around the page's vertical middle. With a page height of
    // 524 they sit at y = 192, 242 and 272.
    auto failedImage = pf::make<pf::ImageView>(pf::Rect((W - 40) / 2, page.size.height / 2 - 70, 40, 40));
    failedImage->setTag(kFailedImageTag);
    failedImage->setAutoresizingMask(pf::View::FlexibleLeftMargin | pf::View::FlexibleRightMargin |
                                     pf::View::FlexibleTopMargin | pf::View::FlexibleBottomMargin);
    failedView_->addSubview(failedImage);
    failedLabel_ = pf::make<pf::Label>(pf::Rect(20, page.size.height / 2 - 20, W - 40, 24));
    failedLabel_->setTag(kFailedLabelTag);
    failedLabel_->setText("网页加载失败");
    failedLabel_->setTextAlignment(pf::TextAlignment::Center);
    failedLabel_->setBackgroundColor(pf::Color::clear());
    failedLabel_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleTopMargin |
                                      pf::View::FlexibleBottomMargin);
    failedView_->addSubview(failedLabel_);
    retryButton_ = pf::make<pf::Button>(pf::Rect(60, page.size.height / 2 + 10, W - 120, 30));
    retryButton_->setTag(kRetryButtonTag);
    retryButton_->setTitle("点这里重新加载", pf::Control::StateNormal);
    retryButton_->setAutoresizingMask(pf::View::FlexibleLeftMargin | pf::View::FlexibleRightMargin |
                                      pf::View::FlexibleTopMargin | pf::View::FlexibleBottomMargin);
    // Retry runs the same refresh as the tool bar button, so a failed first load restarts from
    // rootURL_.
    retryButton_->addTarget(pf::Action(self<JVWebViewController>(), &JVWebViewController::refresh),
                            pf::Control::TouchUpInside);
    failedView_->addSubview(retryButton_);
    root->addSubview(failedView_);

    // Added after the failure panel, so the spinner draws above both the page and the panel.
    indicatorView_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicatorView_->setCenter({W / 2, page.size.height / 2});
    indicatorView_->setAutoresizingMask(pf::View::FlexibleLeftMargin | pf::View::FlexibleRightMargin |
                                        pf::View::FlexibleTopMargin | pf::View::FlexibleBottomMargin);
    root->addSubview(indicatorView_);

    auto toolbar = pf::make<pf::ImageView>(pf::Rect(0, H - kToolbarHeight, W, kToolbarHeight));
    // configView finds this view by its tag to give it the themed tool bar image.
    toolbar->setTag(kToolbarBackgroundTag);
    toolbar->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleTopMargin);
    root->addSubview(toolbar);
    // Back sits at x = 10 and forward at x = 64, which is 10 points after back's 44. Refresh sits
    // at W - 54, leaving 10 points before the right edge.
    backButton_ = toolbarButton("webview_icon_back", true, 10, H - kToolbarHeight);
    forwardButton_ = toolbarButton("webview_icon_forward", true, 64, H - kToolbarHeight);
    refreshButton_ = toolbarButton("webview_icon_refresh", false, W - 54, H - kToolbarHeight);
    // Replaces the helper's mask so refresh also keeps its distance from the right edge when the
    // width changes.
    refreshButton_->setAutoresizingMask(pf::View::FlexibleTopMargin | pf::View::FlexibleLeftMargin);
    auto me = self<JVWebViewController>();
    backButton_->addTarget(pf::Action(me, &JVWebViewController::goBack), pf::Control::TouchUpInside);
    forwardButton_->addTarget(pf::Action(me, &JVWebViewController::goFoward), pf::Control::TouchUpInside);
    refreshButton_->addTarget(pf::Action(me, &JVWebViewController::refresh), pf::Control::TouchUpInside);
    for (const auto& b : {backButton_, forwardButton_, refreshButton_}) root->addSubview(b);
    // Both stay disabled until updateHistoryButtons runs after the first finished or failed load.
    backButton_->setEnabled(false);
    forwardButton_->setEnabled(false);
    setView(root);
}

void JVWebViewController::viewDidLoad() {
    // The browser's bar looks like every other bar of the application: the themed background,
    // the standard close button and the themed title.
    ZVNavigationBarDecorator::decorateNavigationController(navigationController());
    JV::setCloseButtonWithTarget(*navigationItem(),
                                 pf::Action(self<JVWebViewController>(), &JVWebViewController::close));
    // The failure panel stays hidden until webViewDidFailLoadWithError shows it.
    failedView_->setBackgroundColor(pf::Color::patternWithImage(themed("home_mainBg")));
    failedView_->setHidden(true);
    // Must run before the next step, which copies the view's background, and configView is what
    // sets that background.
    configView();
    // Only a first subview that is a scroll view gets the colour. A web view with no subviews is
    // skipped.
    if (auto scroller = pf::cast<pf::ScrollView>(webView_->subviews().empty() ? nullptr : webView_->subviews().front()))
        scroller->setBackgroundColor(view()->backgroundColor());
    webView_->setOpaque(false);
    webView_->setBackgroundColor(pf::Color::white());
    webView_->setScalesPageToFit(true);
    // The delegate is set before loadRequest so the first load's start, finish or failure reaches
    // this controller.
    webView_->setDelegate(self<JVWebViewController>());
    webView_->loadRequest(pf::HttpRequest(rootURL_.absoluteString()));
}

// The bar is black: the status bar's text turns light while the browser shows.
void JVWebViewController::viewWillAppear(bool) {
    // Saves the current style so viewWillDisappear can put it back, whatever it was.
    auto& app = pf::Application::sharedApplication();
    previousStatusBarStyle_ = app.statusBarStyle();
    app.setStatusBarStyle(pf::StatusBar::Style::LightContent);
}

void JVWebViewController::viewWillDisappear(bool) {
    pf::Application::sharedApplication().setStatusBarStyle(previousStatusBarStyle_);
}

// Reads the current theme on every call, so calling it again re-themes the background, the panel
// and the tool bar. Tagged views that are missing or of another type are skipped.
void JVWebViewController::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    if (auto image = pf::cast<pf::ImageView>(failedView_->viewWithTag(kFailedImageTag)))
        image->setImage(themed("msg_smile"));
    failedLabel_->setFont(theme.getFontWithIdentifier("kPublicNotificationTextSize"));
    // Through the themed helpers, so a theme's text shadow reaches the panel too.
    ColorIdentifier::customInitLabelWithColorId(*failedLabel_, "kPublicNotificationTextColor");
    TitleLabelInit::customInitTitleLabelWithColorId(*retryButton_, "kPublicNotificationLinkTextColor",
                                                    pf::Control::StateNormal);
    TitleLabelInit::customInitTitleLabelWithColorId(*retryButton_, "kPublicNotificationLinkPrsColor",
                                                    pf::Control::StateHighlighted);
    retryButton_->titleLabel()->setFont(theme.getFontWithIdentifier("kPublicNotificationLinkTextSize"));
    if (auto bar = pf::cast<pf::ImageView>(view()->viewWithTag(kToolbarBackgroundTag)))
        bar->setImage(themed("home_write_tooBarBackground"));
}

// ---- Actions ------------------------------------------------------------------------------------

void JVWebViewController::close() {
    // Dismisses the navigation controller that showWithUrl presented when there is one, or the
    // controller itself otherwise.
    if (auto nav = navigationController()) nav->dismissViewController(true);
    else dismissViewController(true);
}

void JVWebViewController::goBack() { webView_->goBack(); }
void JVWebViewController::goFoward() { webView_->goForward(); }

void JVWebViewController::refresh() {
    // Nothing shown yet (the first load failed): start again from the first page. A backend may
    // already name the failed request, so "shown" is what counts.
    if (!shownPage_ || webView_->request().url().empty()) {
        webView_->stopLoading();
        webView_->loadRequest(pf::HttpRequest(rootURL_.absoluteString()));
    } else {
        webView_->reload();
    }
}

void JVWebViewController::updateHistoryButtons() {
    // Reads the web view's history after each finish or failure, so the buttons match the page now
    // shown.
    backButton_->setEnabled(webView_->canGoBack());
    forwardButton_->setEnabled(webView_->canGoForward());
}

void JVWebViewController::setNavigationTitle(const std::string& title) { JV::setCustomTitle(*navigationItem(), title); }

// ---- Web view -----------------------------------------------------------------------------------

bool JVWebViewController::webViewShouldStartLoadWithRequest(pf::WebView&, const pf::HttpRequest& request,
                                                            pf::WebViewNavigationType) {
    // A store link that is also http(s) goes to the system. The browser is closed without
    // animation and the request is cancelled. A store host under another scheme falls through and
    // is refused below.
    pf::Url url(request.url());
    if (isStoreURL(url) && isLoadableURL(url)) {
        pf::Application::sharedApplication().openURL(url);
        if (auto nav = navigationController()) nav->dismissViewController(false);
        else dismissViewController(false);
        return false;
    }
    // Pages may lead anywhere; the browser itself shows only the web.
    if (!isLoadableURL(url)) {
        ZVLogWarning("in-app browser refuses a %s navigation", url.scheme().c_str());
        return false;
    }
    return true;
}

void JVWebViewController::webViewDidStartLoad(pf::WebView&) {
    // Runs for every load, including links followed inside a page, so the page and the refresh
    // button vanish until the load finishes or fails.
    indicatorView_->startAnimating();
    webView_->setHidden(true);
    refreshButton_->setHidden(true);
    failedView_->setHidden(true);
}

void JVWebViewController::webViewDidFinishLoad(pf::WebView& web) {
    // Set here only. From then on, refresh reloads instead of restarting from rootURL_.
    shownPage_ = true;
    indicatorView_->stopAnimating();
    webView_->setHidden(false);
    refreshButton_->setHidden(false);
    failedView_->setHidden(true);
    updateHistoryButtons();
    // The title comes from the page's own document.title, so a page without one leaves an empty
    // title.
    setNavigationTitle(web.stringByEvaluatingJavaScriptFromString("document.title"));
}

void JVWebViewController::webViewDidFailLoadWithError(pf::WebView&, const pf::Error& error) {
    // In both branches the web view stays hidden, as webViewDidStartLoad left it. A real failure
    // also shows the panel, while a plug-in hand-off keeps the panel hidden.
    if (error.domain() == kWebKitErrorDomain && error.code() == kPlugInWillHandleLoad) {
        // A plug-in took the load over: nothing of ours to show.
        failedView_->setHidden(true);
        webView_->setHidden(true);
    } else {
        failedView_->setHidden(false);
    }
    // Runs in both branches, so the spinner stops and the refresh button returns whatever the
    // error.
    indicatorView_->stopAnimating();
    refreshButton_->setHidden(false);
    updateHistoryButtons();
}
