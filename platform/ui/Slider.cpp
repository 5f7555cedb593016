/*
 * Keeps value_ within min_ and max_ and maps it linearly to the thumb's x, leaving kThumbSize of
 * the width for the thumb. valueAt is the inverse, used while tracking. A drag must start near the
 * thumb. When continuous_ it sends ValueChanged on each change, otherwise once at the end if the
 * value moved. Drawing uses the same thumbRect, so the filled track ends at the thumb's centre.
 */
#include "pf/ui/Slider.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

// The value is clamped first; an unchanged value skips the redraw.
void Slider::setValue(float v, bool) {
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay();
}

void Slider::setMinimumValue(float v) {
    min_ = v;
    // A minimum raised above the maximum pulls the maximum up with it, and setValue then clamps
    // the current value into the new range.
    if (max_ < min_) max_ = min_;
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(float v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(const std::optional<Color>& c) {
    minTint_ = c;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(const Color& c) {
    maxTint_ = c;
    setNeedsDisplay();
}

void Slider::setThumbImage(Ref<const Image> image) {
    thumbImage_ = std::move(image);
    setNeedsDisplay();
}

Rect Slider::thumbRect() const {
    const Rect& b = bounds();
    // t is the value's fraction of the range, or 0 for an empty range. For example, 5 in 0..10
    // gives t 0.5 and x = minX + 0.5 * (width - kThumbSize).
    float t = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    float x = b.minX() + t * (b.width() - kThumbSize);
    return {x, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize};
}

float Slider::valueAt(float x) const {
    const Rect& b = bounds();
    float span = b.width() - kThumbSize;
    // This is the inverse of thumbRect for the thumb's centre. A centre at minX + kThumbSize/2
    // gives min_, and points beyond either end clamp to that end.
    float t = span > 0 ? (x - b.minX() - kThumbSize / 2) / span : 0;
    return min_ + std::clamp(t, 0.f, 1.f) * (max_ - min_);
}

bool Slider::beginTracking(const Touch& touch, const Event&) {
    // Only the thumb (with some room around it) can be grabbed.
    Point p = touch.locationInView(this);
    Rect grab = thumbRect().insetBy(-10, -10);
    if (!grab.contains(p)) return false;
    // Remembers where the finger sits relative to the thumb's centre, so the thumb does not jump
    // under the finger.
    grabOffset_ = p.x - thumbRect().midX();
    moved_ = false;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event&) {
    float v = valueAt(touch.locationInView(this).x - grabOffset_);
    if (v != value_) {
        value_ = v;
        moved_ = true;
        setNeedsDisplay();
        if (continuous_) sendActionsForControlEvents(ValueChanged);
    }
    return true;
}

void Slider::endTracking(const Touch&, const Event&) {
    // A non-continuous slider reports once, only if the drag changed the value.
    if (moved_ && !continuous_) sendActionsForControlEvents(ValueChanged);
}

void Slider::drawRect(GraphicsContext& ctx, const Rect&) {
    const Rect& b = bounds();
    Rect thumb = thumbRect();
    float y = b.midY() - 1;
    ctx.setFillColor(maxTint_);
    ctx.beginPath();
    ctx.addRoundedRect({b.minX() + 2, y, b.width() - 4, 2}, 1);
    ctx.fillPath();
    ctx.setFillColor(minimumTrackTintColor());
    ctx.beginPath();
    // The minimum-side track runs from the left to the thumb's centre, never negative in width.
    ctx.addRoundedRect({b.minX() + 2, y, std::max(0.f, thumb.midX() - b.minX() - 2), 2}, 1);
    ctx.fillPath();
    if (thumbImage_) {
        ctx.drawImage(*thumbImage_, rectForContentMode(ContentMode::Center, thumbImage_->size(), thumb));
        return;
    }
    ctx.save();
    ctx.setShadow({0, 2}, 3, Color(0, 0, 0, 0.25f));
    ctx.setFillColor(Color::white());
    ctx.fillEllipse(thumb.insetBy(0.5f, 0.5f));
    ctx.restore();
}

}  // namespace pf
