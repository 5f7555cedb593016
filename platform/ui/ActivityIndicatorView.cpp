#include "pf/ui/ActivityIndicatorView.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
    setStyle(style);
    setFrame({0, 0, sizeThatFits({}).width, sizeThatFits({}).height});
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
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
    if (!isAnimating()) setHidden(on);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    updateTimer();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    updateTimer();
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::didMoveToWindow() {
    View::didMoveToWindow();
    updateTimer();
}

void ActivityIndicatorView::updateTimer() {
    // The wheel turns only where it can be seen: a spinner left animating in a screen that is
    // covered or gone would otherwise keep a timer firing twelve times a second for nothing.
    const bool turning = animating_ && window() != nullptr;
    if (!turning && timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    } else if (turning && !timer_) {
        Weak<ActivityIndicatorView> weak = self<ActivityIndicatorView>();
        timer_ = Timer::scheduled(1.0 / 12, true, [weak](Timer&) {
            if (auto v = weak.lock()) {
                v->step_ = (v->step_ + 1) % 12;
                v->setNeedsDisplay();
            }
        });
    }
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
