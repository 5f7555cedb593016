/*
 * Shows the lottery rules as a web page under a fixed notice panel, with a loading placeholder and
 * a failure panel. viewDidLoad builds the failure panel hidden. The first viewWillAppear creates
 * the placeholder and the web view and calls load, which checks the address before requesting it.
 * The web view's callbacks then either insert the page below the notice or raise the failure
 * panel. The reload button and the placeholder's retry both run load again against the same web
 * view.
 */
#include "tools/lottery/K6ToolLotteryRuleViewController.h"

#include "api/HTTPRequestTask.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolLotteryRuleViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    // A shared reference to this controller, which the button and placeholder actions hold as
    // their target.
    auto me = self<K6ToolLotteryRuleViewController>();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    JV::setCustomTitle(*navigationItem(), "摇奖规则");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &K6ToolLotteryRuleViewController::backButtonPressed),
                                "返回");
    const pf::Size screen = pf::Screen::main().bounds().size;
    // Index 0 puts the textured backdrop below every view added later.
    view()->insertSubview(JVUI::textureBackgroundView({0, 0, screen.width, screen.height - 64}), 0);

    // The failure panel: a sad face, a line and the reload button, over the page's place.
    ThemeManager& theme = themeManager();
    // The page area, and this panel with it, is the screen height minus 159 high, so it ends 5
    // points above the notice panel placed at the screen height minus 154.
    loadingFailView_ = pf::make<pf::View>(pf::Rect(0, 0, screen.width, screen.height - 159));
    loadingFailView_->setBackgroundColor(pf::Color::clear());
    const float mid = (screen.height - 159) / 2;
    auto face = pf::make<pf::ImageView>(pf::Rect(screen.width / 2 - 18, mid - 60, 36, 36));
    face->setImage(CustomDir::imageWithFileName("msg_sad"));
    loadingFailView_->addSubview(face);
    auto text = pf::make<pf::Label>(pf::Rect(0, mid - 16, screen.width, 22));
    text->setText("规则页面加载失败");
    text->setTextAlignment(pf::TextAlignment::Center);
    text->setBackgroundColor(pf::Color::clear());
    text->setTextColor(theme.getColorDicWithKey("kLotteryMinorTextColor"));
    text->setFont(theme.getFontWithIdentifier("kLotteryContentTextSize"));
    loadingFailView_->addSubview(text);
    reloadButton_ = pf::make<pf::Button>(pf::Rect(screen.width / 2 - 60, mid + 16, 120, 36));
    reloadButton_->setBackgroundImage(CustomDir::imageWithFileName("lotteryButtonBig", pf::EdgeInsets{5, 5, 5, 5}),
                                      pf::Control::StateNormal);
    reloadButton_->setTitle("重新加载", pf::Control::StateNormal);
    reloadButton_->titleLabel()->setFont(theme.getFontWithIdentifier("kLotteryMainTextSize"));
    reloadButton_->addTarget(pf::Action(me, &K6ToolLotteryRuleViewController::reloadButtonPressed),
                             pf::Control::TouchUpInside);
    loadingFailView_->addSubview(reloadButton_);
    // The panel stays hidden until a load fails; adding it now means showLoadFailure only has to
    // show and raise it.
    loadingFailView_->setHidden(true);
    view()->addSubview(loadingFailView_);
}

void K6ToolLotteryRuleViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    auto me = self<K6ToolLotteryRuleViewController>();
    const pf::Size screen = pf::Screen::main().bounds().size;
    // The placeholder and the web view are made together, so a missing placeholder marks the first
    // appearance. Later appearances keep the page already loaded instead of loading it again.
    const bool first = !loadingView_;
    if (first) {
        loadingView_ = JVLoadingView::loadingHardBgView(pf::Rect(0, 0, screen.width, screen.height - 64),
                                                        pf::Action(me, &K6ToolLotteryRuleViewController::retryLoad));
        loadingView_->startLoading();
        view()->addSubview(loadingView_);
        loadingFailView_->setHidden(true);
    }
    if (!noticeView_) {
        // The notice panel is built once but added again on every appearance below.
        noticeView_ = pf::make<pf::ImageView>(pf::Rect(10, screen.height - 154, 300, 80));
        std::static_pointer_cast<pf::ImageView>(noticeView_)
            ->setImage(CustomDir::imageWithFileName("lotteryTextBg", pf::EdgeInsets{5, 5, 5, 5}));
        auto notice = pf::make<pf::Label>(pf::Rect(10, 5, 280, 70));
        notice->setNumberOfLines(0);
        notice->setText(kNotice);
        notice->setTextAlignment(pf::TextAlignment::Left);
        notice->setBackgroundColor(pf::Color::clear());
        notice->setTextColor(themeManager().getColorDicWithKey("kLotteryMinorTextColor"));
        // The whole notice must be read: a theme size too large for the panel steps down until
        // every line fits.
        pf::Font font = themeManager().getFontWithIdentifier("kLotteryContentTextSize");
        // The loop stops at 10 points even if the text still overflows. A 14-point theme font is
        // tried at 14, 13.5, 13 and so on, until its wrapped height at 280 wide is 70 or less.
        while (font.pointSize > 10 && pf::TextLayout::sizeOfString(kNotice, font, 280).height > 70)
            font = font.withSize(font.pointSize - 0.5f);
        notice->setFont(font);
        noticeView_->addSubview(notice);
    }
    view()->addSubview(noticeView_);
    if (first) {
        webView_ = pf::make<pf::WebView>(pf::Rect(0, 0, screen.width, screen.height - 159));
        webView_->setBackgroundColor(pf::Color::clear());
        // The web view is not placed in the view tree yet; it joins only when a load finishes.
        webView_->setDelegate(std::static_pointer_cast<pf::WebViewDelegate>(me));
        load();
    }
}

void K6ToolLotteryRuleViewController::load() {
    // webView_ exists only after the first viewWillAppear, so an earlier call does nothing.
    if (!webView_) return;
    // The address comes from the server: a web page only, never a file, data or script address.
    if (!HTTPRequestTask::isWebURL(url_)) return showLoadFailure();
    webView_->loadRequest(pf::HttpRequest(url_));
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolLotteryRuleViewController::webViewDidFinishLoad(pf::WebView&) {
    loadingView_->stopLoading();
    loadingView_->setHidden(true);
    loadingFailView_->setHidden(true);
    // The superview check inserts the page only once, so a reload that finishes leaves it in
    // place. Keeping it below the notice keeps the notice readable over it.
    if (!webView_->superview()) view()->insertSubviewBelow(webView_, noticeView_);
}

void K6ToolLotteryRuleViewController::webViewDidFailLoadWithError(pf::WebView&, const pf::Error&) { showLoadFailure(); }

// This serves both the web view's error and an address refused by load.
void K6ToolLotteryRuleViewController::showLoadFailure() {
    loadingView_->stopLoading();
    loadingView_->setHidden(true);
    loadingFailView_->setHidden(false);
    view()->addSubview(loadingFailView_);  // on top
}

void K6ToolLotteryRuleViewController::reloadButtonPressed() {
    // The panel hides and the placeholder shows before load. For a refused address, load shows the
    // panel again straight away.
    loadingFailView_->setHidden(true);
    loadingView_->setHidden(false);
    loadingView_->startLoading();
    load();
}

void K6ToolLotteryRuleViewController::retryLoad() {
    // The placeholder's own retry calls this, so its visibility is left as it is and only the
    // spinner restarts.
    loadingView_->startLoading();
    load();
}

void K6ToolLotteryRuleViewController::backButtonPressed() {
    // Runs the base controller's leaving step before the navigation controller pops this screen,
    // in the same order as the lottery screen's back button.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
