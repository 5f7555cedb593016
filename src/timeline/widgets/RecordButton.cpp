/*
 * Sizes the clip button from a duration or from a rate, and swaps the image view's animation
 * frames in and out. Every width change goes through setWidth, which also moves the icon. The
 * icon's right inset of width − 35 after a left inset of 15 always leaves it a 20-point strip at
 * the left end.
 */
#include "timeline/widgets/RecordButton.h"

#include <cmath>
#include <numbers>

#include "timeline/TimelineTheme.h"

RecordButton::RecordButton() : RecordButton(pf::Rect()) {}

RecordButton::RecordButton(const pf::Rect& frame) : pf::Button(frame, Type::Custom) {}

RecordButton::~RecordButton() { setBgImageName(std::nullopt); }

float RecordButton::widthForDuration(float milliseconds, float minWidth, float maxWidth) {
    const float seconds = milliseconds / 1000.0f;
    if (seconds >= 120) return maxWidth;
    // The width follows a quarter sine of the fraction of two minutes, so it grows fast at first
    // and flattens towards the limit. With the defaults, 60000 ms gives sin(π/4) ≈ 0.707 and 45 +
    // 0.707 · 205 ≈ 190 points. 0 ms gives 45.
    const auto turn = float(std::sin(double(seconds / 120.0f) * std::numbers::pi / 2));
    return minWidth + turn * (maxWidth - minWidth);
}

void RecordButton::setBgImageName(const std::optional<std::string>& name) {
    setBackgroundImage(name ? TimelineTheme::stretchable(*name, {0, 15, 0, 10}) : nullptr, StateNormal);
}

void RecordButton::setWidth(float width) {
    pf::Rect f = frame();
    f.size.width = width;
    setFrame(f);
    setImageEdgeInsets({5, 15, 5, width - 35});
}

void RecordButton::adjustRecordBtnLenght(float milliseconds) {
    setWidth(widthForDuration(milliseconds, minWidth_, maxWidth_));
}

void RecordButton::setRate(float fraction) {
    rate_ = fraction;
    // The rate is stored as given, but the width is clamped to the limits. With the defaults, 0.1
    // gives 25, which is raised to 45, and 1.5 gives 375, which is cut to 250.
    setWidth(std::min(std::max(maxWidth_ * fraction, minWidth_), maxWidth_));
}

void RecordButton::startAnimation() {
    std::vector<pf::Ref<const pf::Image>> frames;
    if (imagesName_) {
        frames.push_back(TimelineTheme::image(*imagesName_));
        for (int i : {2, 3}) frames.push_back(TimelineTheme::image(*imagesName_ + "_" + std::to_string(i)));
    } else {
        for (int i : {1, 2, 3}) frames.push_back(TimelineTheme::image("icon_speaker_" + std::to_string(i)));
    }
    // Names the theme has no image for are dropped, so the cycle may run with fewer than three
    // frames.
    std::erase(frames, nullptr);
    auto view = imageView();
    view->setAnimationImages(std::move(frames));
    view->setAnimationDuration(1.0);
    view->startAnimating();
}

void RecordButton::stopAnimation() {
    auto view = imageView();
    view->stopAnimating();
    view->setAnimationImages({});
    // The still image left behind is the first frame of the same set, so stopping shows the icon
    // the animation started from.
    setImage(TimelineTheme::image(imagesName_.value_or("icon_speaker_1")), StateNormal);
}

bool RecordButton::isAnimating() { return imageView()->isAnimating(); }
