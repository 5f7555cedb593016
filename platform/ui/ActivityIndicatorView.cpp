/*
 * Draws and drives the activity spinner. startAnimating schedules a repeating timer every 1/12 s
 * that advances step_ modulo 12 and asks for a redraw. The shown:: helpers govern the timer
 * according to whether the view can be seen. stopAnimating and the destructor unwatch the view and
 * invalidate the timer. drawRect strokes twelve spokes whose alpha fades with their distance
 * behind the current step.
 */
#include "pf/ui/ActivityIndicatorView.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/ShownWatch.h"

namespace pf {

// setStyle picks the colour. The frame comes from sizeThatFits, and the view stays hidden until
// startAnimating.
ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
    setStyle(style);
    setFrame({0, 0, sizeThatFits({}).width, sizeThatFits({}).height});
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    // Unwatches first, so the watch no longer refers to this view once it is destroyed.
    shown::unwatch(this);
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::setStyle(Style style) {
    style_ = style;
    color_ = style == Style::Gray ? Color::gray() : Color::white();
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& c) {
    color_ = c;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // While animating, the view stays shown; the setting applies at the next stop.
    if (!isAnimating()) setHidden(on);
}

// The steps wait while the wheel cannot be seen, and go on when it shows again.
void ActivityIndicatorView::startAnimating() {
    // Calling it a second time does nothing.
    if (timer_) return;
    setHidden(false);
    Weak<ActivityIndicatorView> weak = self<ActivityIndicatorView>();
    // Captures the view weakly: the loop keeps the timer alive, and a strong capture would keep
    // the view alive too.
    timer_ = Timer::scheduled(1.0 / 12, true, [weak](Timer& timer) {
        auto v = weak.lock();
        if (!v || !shown::stepOrWait(*v, timer)) return;
        v->step_ = (v->step_ + 1) % 12;
        v->setNeedsDisplay();
    });
    shown::runTimerWhileShown(*this, timer_);
}

void ActivityIndicatorView::stopAnimating() {
    if (!timer_) return;
    shown::unwatch(this);
    timer_->invalidate();
    timer_ = nullptr;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == Style::WhiteLarge ? Size(37, 37) : Size(20, 20);
}

void ActivityIndicatorView::drawRect(GraphicsContext& ctx, const Rect&) {
    const Rect& b = bounds();
    float r = std::min(b.width(), b.height()) / 2;
    Point c = b.center();
    float len = r * 0.45f, width = std::max(1.5f, r * 0.18f);
    ctx.save();
    ctx.setLineWidth(width);
    ctx.setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        // The spoke at the current step is darkest, the ones behind it fade.
        int age = (step_ - i + 12) % 12;
        float a = 1.f - age / 14.f;
        // Each spoke turns another 30°, starting at −90°.
        float angle = float(i) * float(M_PI) / 6 - float(M_PI) / 2;
        float cs = std::cos(angle), sn = std::sin(angle);
        ctx.setStrokeColor(color_.withAlpha(color_.alpha * a));
        ctx.beginPath();
        ctx.moveTo({c.x + cs * (r - len), c.y + sn * (r - len)});
        ctx.lineTo({c.x + cs * (r - width / 2), c.y + sn * (r - width / 2)});
        ctx.strokePath();
    }
    ctx.restore();
}

}  // namespace pf
