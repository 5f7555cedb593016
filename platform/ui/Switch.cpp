/*
 * An on/off switch that forces its frame to kSize, tells a tap from a horizontal drag, and draws a
 * rounded track with a shadowed round thumb. Only endTracking sends ValueChanged; setOn and the
 * tint setters only redraw.
 */
#include "pf/ui/Switch.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

Switch::Switch() : Switch(Rect()) {}

// The frame's origin is kept and its size replaced by kSize. The view is not opaque because the
// corners outside the rounded track are left undrawn.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, kSize)) { setOpaque(false); }

void Switch::setFrame(const Rect& frame) { Control::setFrame({frame.origin, kSize}); }

void Switch::setOn(bool on, bool) {
    // Setting the same value does nothing; the animated flag is ignored.
    if (on == on_) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& c) {
    onTint_ = c;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(const Color& c) {
    thumbTint_ = c;
    setNeedsDisplay();
}

bool Switch::beginTracking(const Touch& touch, const Event&) {
    dragged_ = false;
    startX_ = touch.locationInView(this).x;
    return true;
}

bool Switch::continueTracking(const Touch& touch, const Event&) {
    // Moving more than 5 points horizontally from the start makes this a drag for the rest of the
    // touch.
    if (std::fabs(touch.locationInView(this).x - startX_) > 5) dragged_ = true;
    return true;
}

void Switch::endTracking(const Touch& touch, const Event&) {
    // A tap released outside the switch is dropped; a drag counts wherever it ends.
    if (!isTouchInside() && !dragged_) return;
    // A drag decides by side: ending right of centre means on, left means off. A tap flips the
    // state.
    bool next = dragged_ ? touch.locationInView(this).x > bounds().midX() : !on_;
    if (next == on_) return;
    on_ = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ValueChanged);
}

void Switch::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    float r = b.height() / 2;
    ctx.beginPath();
    ctx.addRoundedRect(b.insetBy(0.5f, 0.5f), r - 0.5f);
    if (on_) {
        ctx.setFillColor(onTint_);
        ctx.fillPath();
    } else {
        ctx.setFillColor(Color::white());
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(b.insetBy(1, 1), r - 1);
        ctx.setStrokeColor(Color::white(0.9f));
        ctx.setLineWidth(1.5f);
        ctx.strokePath();
    }
    // The thumb's diameter is the height minus 2-point margins. At 31 high it is 27, sitting at x
    // 2 when off or 51 - 2 - 27 = 22 when on.
    float d = b.height() - 4;
    float x = on_ ? b.maxX() - 2 - d : b.minX() + 2;
    ctx.save();
    ctx.setShadow({0, 2}, 3, Color(0, 0, 0, 0.25f));
    ctx.setFillColor(thumbTint_);
    ctx.fillEllipse({x, b.minY() + 2, d, d});
    ctx.restore();
    // When disabled, a half-transparent white wash covers the whole switch.
    if (!isEnabled()) {
        ctx.setFillColor(Color(1, 1, 1, 0.5f));
        ctx.beginPath();
        ctx.addRoundedRect(b, r);
        ctx.fillPath();
    }
}

}  // namespace pf
