/*
 * Draws a progress bar from the bounds. In the default style a track fills the bounds first; then
 * the done part is drawn as a left-aligned rectangle whose width is the bounds' width times the
 * clamped progress. Every setter asks for a redraw.
 */
#include "pf/ui/ProgressView.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

// Starts two points tall with no width; whoever lays it out gives it its width.
ProgressView::ProgressView(Style style) : View(Rect(0, 0, 0, 2)), style_(style) {
    setOpaque(false);
    setUserInteractionEnabled(false);
}

ProgressView::ProgressView(const Rect& frame) : View(frame) {
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(float p, bool) {
    p = std::clamp(p, 0.f, 1.f);
    // A value that is unchanged after clamping skips the redraw: 1.4 after a progress of 1 clamps
    // to 1 and returns here.
    if (p == progress_) return;
    progress_ = p;
    setNeedsDisplay();
}

void ProgressView::setStyle(Style s) {
    style_ = s;
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const std::optional<Color>& c) {
    progressTint_ = c;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& c) {
    trackTint_ = c;
    setNeedsDisplay();
}

void ProgressView::drawRect(GraphicsContext& ctx, const Rect&) {
    const Rect& b = bounds();
    // The Bar style paints no track, so only the done part shows over what is behind the view,
    // which is not opaque.
    if (style_ == Style::Default) {
        ctx.setFillColor(trackTint_);
        ctx.fillRect(b);
    }
    ctx.setFillColor(progressTintColor());
    ctx.fillRect({b.minX(), b.minY(), b.width() * progress_, b.height()});
}

}  // namespace pf
