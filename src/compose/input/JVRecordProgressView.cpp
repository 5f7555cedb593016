/*
 * Draws a circular progress ring: a full track circle in one colour and, over it, an arc in a
 * second colour that starts at the top and grows with progress. initWithPosition sizes the view as
 * a square of twice the outer radius. setProgress stores the value and requests a redraw.
 */
#include "compose/input/JVRecordProgressView.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"

pf::Ref<JVRecordProgressView> JVRecordProgressView::initWithPosition(pf::Point position, float radius,
                                                                     float internalRadius,
                                                                     const pf::Color& circleStrokeColor,
                                                                     const pf::Color& activeCircleStrokeColor) {
    auto view = pf::make<JVRecordProgressView>(pf::Rect(position.x, position.y, radius * 2, radius * 2));
    view->radius_ = radius;
    view->interalRadius_ = internalRadius;
    view->circleStrokeColor_ = circleStrokeColor;
    view->activeCircleStrokeColor_ = activeCircleStrokeColor;
    return view;
}

void JVRecordProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

// Angle measured from the top: 0.25 gives 0 and 1 gives 3π/2.
float JVRecordProgressView::progressEndAngle(float progress) { return float(-M_PI / 2 + 2 * M_PI * progress); }

void JVRecordProgressView::drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) {
    const float w = radius_ - interalRadius_;
    if (w <= 0) return;
    const pf::Rect b = bounds();
    const pf::Point centre(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
    // The stroke is centred half its width inside the edge: radius 42 and inner radius 37 give a
    // width of 5 and r = 39.5.
    const float r = (b.size.width - w) / 2;
    ctx.setLineWidth(w);
    ctx.setLineCap(pf::LineCap::Round);
    ctx.beginPath();
    ctx.addArc(centre, r, float(-M_PI / 2), float(3 * M_PI / 2), true);
    ctx.setStrokeColor(circleStrokeColor_);
    ctx.strokePath();
    if (progress_ <= 0) return;
    ctx.beginPath();
    ctx.addArc(centre, r, float(-M_PI / 2), progressEndAngle(progress_), true);
    ctx.setStrokeColor(activeCircleStrokeColor_);
    ctx.strokePath();
}
