/*
 * initSubviews builds the two-way switch: a background image view, two display buttons for the
 * halves, and two tap buttons stacked above them on the same frames. wire binds the tap buttons to
 * leftButtonPressed and rightButtonPressed. It runs from didMoveToSuperview because self needs the
 * control to be owned by a Ref. The pressed handlers change value_ through setValue and then tell
 * the delegate.
 */
#include "ui/ZVSegmentedControl.h"

ZVSegmentedControl::ZVSegmentedControl(const pf::Rect& frame) : pf::View(frame) { initSubviews(); }

void ZVSegmentedControl::initSubviews() {
    const float W = bounds().size.width, H = bounds().size.height;
    // kNoValue lets the first setValue, even setValue(0), go through and select a half.
    value_ = kNoValue;
    backgroundImageView_ = pf::make<pf::ImageView>(bounds());
    backgroundImageView_->setBackgroundColor(pf::Color::clear());
    addSubview(backgroundImageView_);
    auto half = [](const pf::Rect& r) {
        auto b = pf::make<pf::Button>(r);
        b->setBackgroundColor(pf::Color::clear());
        b->titleLabel()->setFont(pf::Font::systemFont(14));
        b->titleLabel()->setTextAlignment(pf::TextAlignment::Center);
        b->setUserInteractionEnabled(false);  // the clear buttons above take the taps
        return b;
    };
    leftButton_ = half({0, 0, W / 2, H});
    rightButton_ = half({W / 2, 0, W / 2, H});
    addSubview(leftButton_);
    addSubview(rightButton_);
    // Added after the display buttons, so they lie on top and receive the touches.
    leftTap_ = pf::make<pf::Button>(leftButton_->frame());
    rightTap_ = pf::make<pf::Button>(rightButton_->frame());
    addSubview(leftTap_);
    addSubview(rightTap_);
}

// The taps are bound once the control is owned by a Ref (it may be built before that).
void ZVSegmentedControl::wire() {
    // Moving the control to another superview calls this again; the flag keeps the taps from being
    // bound twice.
    if (wired_) return;
    wired_ = true;
    auto me = self<ZVSegmentedControl>();
    leftTap_->addTarget(pf::Action(me, &ZVSegmentedControl::leftButtonPressed), pf::Control::TouchUpInside);
    rightTap_->addTarget(pf::Action(me, &ZVSegmentedControl::rightButtonPressed), pf::Control::TouchUpInside);
}

void ZVSegmentedControl::didMoveToSuperview() {
    pf::View::didMoveToSuperview();
    wire();
}

void ZVSegmentedControl::setBackgroundImage(const pf::Ref<const pf::Image>& image) {
    backgroundImage_ = image;
    backgroundImageView_->setImage(image);
}

void ZVSegmentedControl::setSelectedItemBackgroundImage(const pf::Ref<const pf::Image>& image) {
    selectedBackground_ = image;
    leftButton_->setBackgroundImage(image, pf::Control::StateSelected);
    rightButton_->setBackgroundImage(image, pf::Control::StateSelected);
}

void ZVSegmentedControl::setLeftItemText(const std::string& text) {
    leftItemText_ = text;
    leftButton_->setTitle(text, pf::Control::StateNormal);
}

void ZVSegmentedControl::setRightItemText(const std::string& text) {
    rightItemText_ = text;
    rightButton_->setTitle(text, pf::Control::StateNormal);
}

void ZVSegmentedControl::setValue(uint32_t value) {
    if (value == value_) return;
    value_ = value;
    // Any non-zero value selects the right half: setValue(7) shows the right side and value() then
    // returns 7.
    leftButton_->setSelected(value == 0);
    rightButton_->setSelected(value != 0);
}

void ZVSegmentedControl::leftButtonPressed() {
    if (value_ == 0) return;
    setValue(0);
    // The delegate is held weakly and is told only after value() already holds the new side.
    if (auto d = delegate()) d->valueDidChanged(*this);
}

void ZVSegmentedControl::rightButtonPressed() {
    if (value_ == 1) return;
    setValue(1);
    if (auto d = delegate()) d->valueDidChanged(*this);
}
