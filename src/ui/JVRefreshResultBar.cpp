/*
 * Makes a full-size content strip holding a centred label that stretches with the bar's width,
 * then colours both from the current theme.
 */
#include "ui/JVRefreshResultBar.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

JVRefreshResultBar::JVRefreshResultBar(const pf::Rect& frame) : pf::View(frame) {
    // Children are placed in the bar's own coordinates, so only the frame's size is used.
    pf::Rect inner(0, 0, frame.size.width, frame.size.height);
    contentBar_ = pf::make<pf::View>(inner);
    contentBar_->setAutoresizingMask(pf::View::FlexibleWidth);
    addSubview(contentBar_);
    resultLabel_ = pf::make<pf::Label>(inner);
    resultLabel_->setTextAlignment(pf::TextAlignment::Center);
    resultLabel_->setBackgroundColor(pf::Color::clear());
    resultLabel_->setAutoresizingMask(pf::View::FlexibleWidth);
    contentBar_->addSubview(resultLabel_);
    // Called last because it reads both subviews, which must already exist.
    configView();
}

void JVRefreshResultBar::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    contentBar_->setBackgroundColor(theme.getColorDicWithKey("kPublicAudiobarBgColor"));
    resultLabel_->setTextColor(theme.getColorDicWithKey("kPublicAudiobarTextColor"));
    resultLabel_->setFont(theme.getFontWithIdentifier("kPublicAudiobarTextSize"));
}
