/*
 * Stores segments as title, image and enabled entries, plus a selected index that follows its
 * segment as others are inserted or removed. Every segment gets an equal share of the bounds'
 * width. segmentRect computes that share, and both hit testing in segmentAt and drawing in
 * drawRect use it, so taps land on the segment that is drawn there. A touch ending over an enabled
 * segment selects it and sends ValueChanged. A momentary control sends ValueChanged on every such
 * tap and never draws a selection.
 */
#include "pf/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"

namespace pf {

// Starts 29 points tall with zero width until segments give it one.
SegmentedControl::SegmentedControl() : Control(Rect(0, 0, 0, 29)) { setOpaque(false); }

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : SegmentedControl() {
    for (auto& t : titles) segments_.push_back({t, nullptr, true});
    // The width comes from sizeThatFits for the given titles.
    setFrame({0, 0, sizeThatFits({}).width, 29});
}

void SegmentedControl::insertSegment(const std::string& title, int index) {
    // An index past the end appends and a negative one inserts at the front. The selection follows
    // its segment: with 1 selected, inserting at 0 makes it 2, while inserting at 2 leaves it 1.
    // kNoSegment (-1) is never >= a clamped index, so no selection stays none.
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, {title, nullptr, true});
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegment(Ref<const Image> image, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, {"", std::move(image), true});
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection; a selection after the removed one shifts
    // down by one.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].title = title;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegment(int index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[size_t(index)].title : std::string();
}

void SegmentedControl::setImage(Ref<const Image> image, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].image = std::move(image);
    setNeedsDisplay();
}

void SegmentedControl::setEnabledForSegment(bool enabled, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(int index) const {
    return index >= 0 && index < numberOfSegments() && segments_[size_t(index)].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Values out of range, including those below -1, become kNoSegment. No ValueChanged is sent
    // from here.
    if (index < kNoSegment || index >= numberOfSegments()) index = kNoSegment;
    selected_ = index;
    setNeedsDisplay();
}

void SegmentedControl::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int index) const {
    const Rect& b = bounds();
    // For example, 3 segments in 180 points are 60 wide each, and segment 2 starts at minX + 120.
    // With no segments the width is 0.
    float w = numberOfSegments() > 0 ? b.width() / float(numberOfSegments()) : 0;
    return {b.minX() + index * w, b.minY(), w, b.height()};
}

int SegmentedControl::segmentAt(Point p) const {
    if (!bounds().contains(p)) return kNoSegment;
    for (int i = 0; i < numberOfSegments(); ++i)
        if (segmentRect(i).contains(p)) return i;
    return kNoSegment;
}

Size SegmentedControl::sizeThatFits(Size) const {
    float widest = 0;
    for (auto& s : segments_) {
        // The widest content, either an image's width or a one-line title width, is rounded up.
        // Every segment gets that plus 24 points. For example, a widest of 37.2 gives 62, and
        // three segments make the control 186 by 29.
        float w = s.image ? s.image->size().width : TextLayout::singleLineWidth(s.title, font_);
        widest = std::max(widest, std::ceil(w));
    }
    return {(widest + 24) * float(segments_.size()), 29};
}

void SegmentedControl::endTracking(const Touch& touch, const Event&) {
    int i = segmentAt(touch.locationInView(this));
    // A touch that ends outside the control or on a disabled segment does nothing.
    if (i == kNoSegment || !isEnabledForSegment(i)) return;
    if (momentary_) {
        sendActionsForControlEvents(ValueChanged);
        return;
    }
    // Tapping the segment that is already selected sends nothing.
    if (i == selected_) return;
    selected_ = i;
    setNeedsDisplay();
    sendActionsForControlEvents(ValueChanged);
}

void SegmentedControl::drawRect(GraphicsContext& ctx, const Rect&) {
    const Color tint_ = tintColor();
    // The half-point inset keeps the 1-point border inside the bounds. A rect too small to draw in
    // is skipped.
    Rect b = bounds().insetBy(0.5f, 0.5f);
    if (b.isNull()) return;
    ctx.save();
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    // Clipping to the rounded rect makes the fill of a selected end segment follow the corners.
    ctx.clip();
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Segment& s = segments_[size_t(i)];
        Rect r = segmentRect(i);
        bool on = i == selected_ && !momentary_;
        if (on) {
            ctx.setFillColor(tint_);
            ctx.fillRect(r);
        }
        Color ink = on ? Color::white() : tint_;
        // Title ink drops to 30% alpha when the segment or the whole control is disabled.
        if (!s.enabled || !isEnabled()) ink = ink.withAlpha(0.3f);
        if (s.image) {
            ctx.drawImage(*s.image, rectForContentMode(ContentMode::Center, s.image->size(), r));
        } else {
            float h = std::ceil(font_.lineHeight());
            TextLayout::drawString(ctx, s.title, font_, ink, {r.minX(), r.midY() - h / 2, r.width(), h},
                                   LineBreakMode::TruncateTail, TextAlignment::Center);
        }
        // Draws a 1-point divider in the tint, centred on the edge between this segment and the
        // one before it.
        if (i > 0) {
            ctx.setFillColor(tint_);
            ctx.fillRect({r.minX() - 0.5f, r.minY(), 1, r.height()});
        }
    }
    // The clip is removed before the border is stroked, so the outline is not cut in half.
    ctx.restore();
    ctx.setStrokeColor(tint_);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    ctx.strokePath();
}

}  // namespace pf
