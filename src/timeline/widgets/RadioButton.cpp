/*
 * Draws a radio bar with a stretchable background, a clipped title area holding a label that a
 * repeating timer can scroll, and a switch button whose selected state reflects the playing flag.
 * placeParts sets the layout both at construction and on every layoutSubviews.
 */
#include "timeline/widgets/RadioButton.h"

#include "timeline/TimelineTheme.h"
#include "ui/UIColorAdditions.h"

RadioButton::RadioButton() : RadioButton(pf::Rect()) {}

RadioButton::RadioButton(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void RadioButton::customInit() {
    bgView_ = pf::make<pf::ImageView>(bounds());
    // The bar is as wide as its row: only the plain middle stretches, the wave mark on the left
    // and the rounded ends keep their shape.
    bgView_->setImage(TimelineTheme::stretchable("home_radioBg", kBackgroundCaps));
    addSubview(bgView_);
    titleView_ = pf::make<pf::View>();
    titleView_->setClipsToBounds(true);
    radioTitle_ = pf::make<pf::Label>();
    radioTitle_->setTextColor(RGB::colorWithRGB(0x16A7E8, 0.8f));
    radioTitle_->setFont(pf::Font::systemFont(11));
    radioTitle_->setTextAlignment(pf::TextAlignment::Center);
    radioTitle_->setBackgroundColor(pf::Color::clear());
    titleView_->addSubview(radioTitle_);
    addSubview(titleView_);
    swithButton_ = pf::make<pf::Button>();
    swithButton_->setImage(TimelineTheme::image("home_radioSwitcher_off"), pf::Control::StateNormal);
    swithButton_->setImage(TimelineTheme::image("home_radioSwitcher_on"), pf::Control::StateSelected);
    addSubview(swithButton_);
    placeParts();
    radioTitle_->setFrame(titleView_->frame());
}

void RadioButton::placeParts() {
    const float w = bounds().size.width, h = bounds().size.height;
    bgView_->setFrame(bounds());
    // The title area starts 30 in and leaves 90 of the width for the margins and the switch, and
    // both the title area and the switch are centred vertically. For example, a 300 by 40 bar
    // gives a title area of (30, 9.5, 210, 21) and a switch at (264, 5, 31, 30).
    titleView_->setFrame(pf::Rect(30, (h - 21) / 2, w - 90, 21));
    swithButton_->setFrame(pf::Rect(w - 36, (h - 30) / 2, 31, 30));
}

void RadioButton::layoutSubviews() {
    placeParts();
    radioTitle_->setFrame(titleView_->bounds());
}

void RadioButton::stopTimer() {
    // Invalidates the timer before dropping the reference, so a repeating timer stops firing.
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void RadioButton::startAnimation() {
    stopTimer();
    if (!isPlaying_) return;
    timer_ = lifetime_.add(
        pf::Timer::scheduled(kScrollInterval, true, pf::Action(self<RadioButton>(), &RadioButton::radioTitleScroll)));
    isPlaying_ = true;
    swithButton_->setSelected(true);
}

void RadioButton::stopAnimation() {
    if (isPlaying_) return;
    stopTimer();
    radioTitle_->setFrame(pf::Rect(0, 0, radioTitle_->frame().size.width, 21));
    isPlaying_ = false;
    swithButton_->setSelected(false);
}

void RadioButton::radioTitleScroll() {
    const pf::Rect f = radioTitle_->frame();
    // Moves the label right by kScrollStep on each tick, and jumps it back to 0 once its x passes
    // its own width. The clipping title area hides whatever moves out of view.
    const float x = f.origin.x > f.size.width ? 0 : f.origin.x + kScrollStep;
    radioTitle_->setFrame(pf::Rect(x, 0, f.size.width, 21));
}
