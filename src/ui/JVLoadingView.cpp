/*
 * Lays a centred band (face, text, spinner, retry link) over a themed background and swaps its
 * contents as a load starts, fails, comes back empty or needs a custom tip. startLoading restores
 * the happy face, the loading text, the spinner and the stored retry action. The failure paths
 * share sadLook and differ only in the text and in whether the link shows: failLoading shows it
 * only for a transport error, and customLoadTip repoints it at another action. retry_ is kept so
 * that startLoading can re-attach it after customLoadTip has taken the link over.
 */
#include "ui/JVLoadingView.h"

#include "pf/ui/Screen.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ZVSimpleHUD.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"

namespace {
// Errors in the HTTP connection's domain count as transport failures, both for the text and for
// showing the retry link.
constexpr const char* kTransportDomain = ZVHTTPConnection::kErrorDomain;
}

JVLoadingView::JVLoadingView(const pf::Rect& frame) : pf::View(frame) {
    auto& theme = ScreenServices::currentThemeManager();
    if (auto bg = theme.themedImageNamed("home_mainBg")) setBackgroundColor(pf::Color::patternWithImage(bg));
    const float w = frame.size.width, h = frame.size.height;
    const float screenW = pf::Screen::main().bounds().size.width;

    // The band is as wide as the screen and vertically centred in the frame: with a height of 400
    // its top is 200 - 95 / 2 = 152.5.
    theView_ = pf::make<pf::View>(pf::Rect(0, h / 2 - kBandHeight / 2, screenW, kBandHeight));
    theView_->setBackgroundColor(pf::Color::clear());
    addSubview(theView_);

    auto smile = theme.themedImageNamed("msg_smile");
    pf::Size imgSize = smile ? smile->size() : pf::Size{0, 0};
    face_ = pf::make<pf::ImageView>(smile);
    face_->setTag(102);
    face_->setBackgroundColor(pf::Color::clear());
    face_->setFrame(pf::Rect(screenW / 2 - imgSize.width / 2, 0, imgSize.width, imgSize.height));
    theView_->addSubview(face_);

    // The text sits 9 below the face, or 9 from the band's top when the face picture is missing;
    // its 100×100 frame is only a start for sizeToFit.
    tips_ = pf::make<pf::Label>(pf::Rect(0, smile ? imgSize.height + 9 : 9, 100, 100));
    tips_->setBackgroundColor(pf::Color::clear());
    tips_->setFont(theme.getFontWithIdentifier("kPublicNotificationTextSize"));
    tips_->setTextColor(theme.getColorDicWithKey("kPublicNotificationTextColor"));
    tips_->setTag(100);
    tips_->setText(kLoadingText);
    tips_->sizeToFit();
    auto lf = tips_->frame();
    tips_->setFrame(pf::Rect(w / 2 - lf.size.width / 2, lf.origin.y, lf.size.width, lf.size.height));
    theView_->addSubview(tips_);
    lf = tips_->frame();

    indicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    // The spinner is 20 wide and sits just left of the text, as tall as the text.
    indicator_->setFrame(pf::Rect(lf.origin.x - 20, lf.origin.y, 20, lf.size.height));
    indicator_->setColor(theme.getColorDicWithKey("kLoaderColor"));
    indicator_->setTag(101);
    theView_->addSubview(indicator_);

    retryBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    retryBtn_->setHidden(true);
    styleRetry();
    retryBtn_->setTitle(std::string(kRetryTitle), pf::Control::StateNormal);
    retryBtn_->sizeToFit();
    retryBtn_->setTag(103);
    float bw = retryBtn_->frame().size.width;
    // The link goes 5 below the text, as tall as the text and as wide as its own title.
    retryBtn_->setFrame(pf::Rect(w / 2 - bw / 2, lf.origin.y + lf.size.height + 5, bw, lf.size.height));
    theView_->addSubview(retryBtn_);
}

pf::Ref<JVLoadingView> JVLoadingView::loadingHardBgView(const pf::Rect& frame, const pf::Action& retry) {
    auto v = pf::make<JVLoadingView>(frame);
    // Kept so that startLoading can re-attach the retry after customLoadTip has removed it; an
    // empty action leaves the link with no target.
    v->retry_ = retry;
    if (retry) v->retryBtn_->addTarget(retry, pf::Control::TouchUpInside);
    return v;
}

void JVLoadingView::styleRetry() {
    auto& theme = ScreenServices::currentThemeManager();
    retryBtn_->setTitleColor(theme.getColorDicWithKey("kPublicNotificationLinkTextColor"), pf::Control::StateNormal);
    retryBtn_->setTitleColor(theme.getColorDicWithKey("kPublicNotificationLinkPrsColor"),
                             pf::Control::StateHighlighted);
    retryBtn_->titleLabel()->setFont(theme.getFontWithIdentifier("kPublicNotificationLinkTextSize"));
}

void JVLoadingView::setTheFrame(const pf::Rect& frame, pf::Size margin) {
    setFrame(frame);
    auto bf = theView_->frame();
    // The same centring as the constructor, using theViewHeight_, with the band pushed down by
    // margin.height; margin.width is ignored.
    bf.origin.y = frame.size.height / 2 - theViewHeight_ / 2 + margin.height;
    theView_->setFrame(bf);
}

void JVLoadingView::setFace(const std::string& imageName) {
    face_->setImage(ScreenServices::currentThemeManager().themedImageNamed(imageName));
}

void JVLoadingView::setText(const std::string& text, float extraX) {
    auto old = tips_->frame();
    tips_->setText(text);
    tips_->sizeToFit();
    float lw = tips_->frame().size.width;
    // Centred on this view's width plus extraX, keeping the old y and height so the band's layout
    // stays put.
    tips_->setFrame(pf::Rect(frame().size.width / 2 - lw / 2 + extraX, old.origin.y, lw, old.size.height));
}

void JVLoadingView::startLoading() {
    isLoading_ = true;
    setFace("msg_smile");
    // The loading text is shifted 10 to the right of centre.
    setText(kLoadingText, 10);
    indicator_->startAnimating();
    retryBtn_->setHidden(true);
    styleRetry();
    // A tip's action may have taken the link over; a new load gives it back to the retry.
    retryBtn_->removeTarget(nullptr, pf::Control::TouchUpInside);
    if (retry_) retryBtn_->addTarget(retry_, pf::Control::TouchUpInside);
    retryBtn_->setTitle(std::string(kRetryTitle), pf::Control::StateNormal);
}

void JVLoadingView::stopLoading() {
    isLoading_ = false;
    indicator_->stopAnimating();
}

void JVLoadingView::sadLook(const std::string& text) {
    setFace("msg_sad");
    setText(text, 0);
    indicator_->stopAnimating();
}

std::string JVLoadingView::errorStringWithError(const std::optional<pf::Error>& error,
                                                const std::string& defaultString) {
    // With no error the operation name gets the failure suffix, except for the one default string,
    // which is returned as it is.
    if (!error) return defaultString == "通讯录为空" ? defaultString : defaultString + "失败";
    if (error->domain() == kTransportDomain) return "网络不给力";
    // A side effect: any error outside the transport domain hides every button in the band before
    // its code is mapped.
    hideRetryButton();
    // The codes map to fixed texts; any other code, say 500, gets the generic load-failure text.
    switch (error->code()) {
        case 1001: return "该资源不存在";
        case 11: return "用户未登录";
        case 12: return "用户访问资源受限";
        case 13: return "服务器异常";
        default: return "加载失败";
    }
}

void JVLoadingView::failLoading(const std::optional<pf::Error>& error, const std::string& operation) {
    sadLook(errorStringWithError(error, operation));
    // Only a transport failure is worth retrying at once.
    bool transport = error && error->domain() == kTransportDomain;
    // A non-transport error, or none at all, leaves the link hidden.
    retryBtn_->setHidden(!transport);
    // Off screen the placeholder cannot speak for itself, so the failure goes to a box.
    if (transport && !superview()) ZVSimpleHUD::showWithTitle("网络不给力,请稍后再试", "");
}

void JVLoadingView::failLoadingWithErrorDescription(const std::string& text) {
    sadLook(text);
    retryBtn_->setHidden(true);
}

void JVLoadingView::emptyMessage(const std::string& text) { failLoadingWithErrorDescription(text); }

void JVLoadingView::customLoadTip(const std::string& tip, const std::string& actionTitle, const pf::Action& action) {
    sadLook(tip);
    // With no action title only the look changes: the link keeps its target, title and visibility.
    if (actionTitle.empty()) return;
    // The link now stands for this action alone: a press must not also fire the reload.
    retryBtn_->removeTarget(nullptr, pf::Control::TouchUpInside);
    if (action) retryBtn_->addTarget(action, pf::Control::TouchUpInside);
    retryBtn_->setTitle(actionTitle, pf::Control::StateNormal);
    retryBtn_->setHidden(false);
}

void JVLoadingView::hideRetryButton() {
    // Hides every button among the band's subviews; the constructor puts only the retry link
    // there.
    for (auto& v : theView_->subviews())
        if (dynamic_cast<pf::Button*>(v.get())) v->setHidden(true);
}
