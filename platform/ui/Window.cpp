#include "ui/Window.h"

#include <cmath>

#include "graphics/GraphicsContext.h"
#include "graphics/Image.h"
#include "runtime/Clock.h"
#include "ui/Screen.h"

namespace pf {

namespace {

Weak<Window>& keyWindowSlot() {
    static Weak<Window> key;
    return key;
}

// Taps closer together than this, in time and place, count as one multiple tap.
constexpr double kMultiTapInterval = 0.35;
constexpr float kMultiTapDistance = 40;

}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

// Hidden until shown, as on the phone: an unshown window draws nothing and takes no touches.
Window::Window(const Rect& frame) : View(frame) {
    keyboard_ = make<Keyboard>(this);
    hidden_ = true;
}

Window::~Window() = default;

Ref<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::makeKeyWindow() { keyWindowSlot() = self<Window>(); }

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
    addDirtyRect(bounds());
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

// The keyboard stays above the content whatever is added or reordered.
void Window::didAddSubview(const Ref<View>& subview) { didReorderSubviews(); }

void Window::didReorderSubviews() {
    auto host = keyboard_->hostView();
    if (host->superview().get() == this && subviews().back() != host) bringSubviewToFront(host);
}

// ---- Touches --------------------------------------------------------------------------------

Event Window::currentEvent(double timestamp) const {
    Event e;
    e.timestamp = timestamp;
    for (const auto& [id, a] : touches_) e.allTouches.push_back(a.touch);
    return e;
}

namespace {

void sendToView(View& view, Touch::Phase phase, const TouchSet& set, const Event& event) {
    switch (phase) {
        case Touch::Phase::Began: view.touchesBegan(set, event); break;
        case Touch::Phase::Moved:
        case Touch::Phase::Stationary: view.touchesMoved(set, event); break;
        case Touch::Phase::Ended: view.touchesEnded(set, event); break;
        case Touch::Phase::Cancelled: view.touchesCancelled(set, event); break;
    }
}

}  // namespace

void Window::deliver(Touch::Phase phase, ActiveTouch& active, const Event& event) {
    TouchSet set{active.touch};
    auto keep = self<Window>();
    bool wasClaimed = active.claimed;
    bool delaying = false;
    for (auto& i : active.interceptors) {
        switch (phase) {
            case Touch::Phase::Began: i->touchesBegan(set, event); break;
            case Touch::Phase::Moved:
            case Touch::Phase::Stationary: i->touchesMoved(set, event); break;
            case Touch::Phase::Ended: i->touchesEnded(set, event); break;
            case Touch::Phase::Cancelled: i->touchesCancelled(set, event); break;
        }
        if (i->claimsTouches()) active.claimed = true;
        if (i->delaysTouchesBegan()) delaying = true;
    }
    auto view = active.touch->view();
    if (!view || wasClaimed) return;
    if (active.claimed) {
        // An interceptor took the touch: the view hears it cancelled (if it heard of it at all),
        // and nothing after.
        if (!active.beganDelivered) return;
        auto saved = active.touch->phase();
        active.touch->setPhase(Touch::Phase::Cancelled);
        view->touchesCancelled(set, event);
        active.touch->setPhase(saved);
        return;
    }
    if (!active.beganDelivered) {
        // Held back while an interceptor is still deciding; a touch that ends meanwhile is
        // delivered whole, began then ended.
        bool ending = phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled;
        if (delaying && !ending) return;
        active.beganDelivered = true;
        auto saved = active.touch->phase();
        active.touch->setPhase(Touch::Phase::Began);
        view->touchesBegan(set, event);
        active.touch->setPhase(saved);
        if (phase == Touch::Phase::Began) return;
    }
    sendToView(*view, phase, set, event);
}

void Window::releaseDelayedTouches() {
    double now = Clock::current().monotonic();
    for (auto& [id, active] : touches_) {
        if (active.beganDelivered || active.claimed) continue;
        bool delaying = false;
        for (auto& i : active.interceptors) delaying = delaying || i->delaysTouchesBegan();
        if (delaying) continue;
        auto view = active.touch->view();
        active.beganDelivered = true;
        if (!view) continue;
        auto saved = active.touch->phase();
        active.touch->setPhase(Touch::Phase::Began);
        view->touchesBegan({active.touch}, currentEvent(now));
        active.touch->setPhase(saved);
    }
}

void Window::touchDown(uint64_t finger, Point location) {
    if (touches_.count(finger)) touchCancel(finger);
    double now = Clock::current().monotonic();
    int taps = 1;
    Point d = location - lastTapLocation_;
    if (now - lastTapTime_ <= kMultiTapInterval && std::hypot(d.x, d.y) <= kMultiTapDistance)
        taps = lastTapCount_ + 1;
    auto touch = make<Touch>(finger, location, now, taps);
    touch->setWindow(self<Window>());
    Ref<View> hit = hitTest(location, nullptr);
    // A view that takes one finger at a time does not hear a second one; neither does anything
    // else while an exclusive-touch view is being touched.
    for (const auto& [id, other] : touches_) {
        auto v = other.touch->view();
        if (!v) continue;
        if ((v == hit && !hit->isMultipleTouchEnabled()) || v->isExclusiveTouch() || (hit && hit->isExclusiveTouch())) {
            hit = nullptr;
            break;
        }
    }
    touch->setView(hit);
    ActiveTouch active;
    active.touch = touch;
    // Interceptors of the hit view and of every view above it, nearest first.
    for (Ref<View> v = hit; v; v = v->superview())
        for (auto& i : v->touchInterceptors()) active.interceptors.push_back(i);
    auto& slot = touches_[finger] = std::move(active);
    deliver(Touch::Phase::Began, slot, currentEvent(now));
}

void Window::touchMove(uint64_t finger, Point location) {
    auto it = touches_.find(finger);
    if (it == touches_.end()) return;
    double now = Clock::current().monotonic();
    it->second.touch->update(Touch::Phase::Moved, location, now);
    deliver(Touch::Phase::Moved, it->second, currentEvent(now));
}

void Window::touchUp(uint64_t finger, Point location) {
    auto it = touches_.find(finger);
    if (it == touches_.end()) return;
    double now = Clock::current().monotonic();
    it->second.touch->update(Touch::Phase::Ended, location, now);
    Event e = currentEvent(now);
    ActiveTouch active = std::move(it->second);
    touches_.erase(it);
    lastTapLocation_ = location;
    lastTapTime_ = now;
    lastTapCount_ = active.touch->tapCount();
    deliver(Touch::Phase::Ended, active, e);
}

void Window::touchCancel(uint64_t finger) {
    auto it = touches_.find(finger);
    if (it == touches_.end()) return;
    double now = Clock::current().monotonic();
    it->second.touch->update(Touch::Phase::Cancelled, it->second.touch->locationInWindow(), now);
    Event e = currentEvent(now);
    ActiveTouch active = std::move(it->second);
    touches_.erase(it);
    deliver(Touch::Phase::Cancelled, active, e);
}

// ---- First responder ------------------------------------------------------------------------

bool Window::setFirstResponder(const Ref<Responder>& responder) {
    auto old = firstResponder_.lock();
    if (old == responder) return true;
    firstResponder_ = responder;
    if (old) old->didResignFirstResponder();
    if (responder) responder->didBecomeFirstResponder();
    keyboard_->responderChanged(old, responder);
    return true;
}

// ---- Drawing --------------------------------------------------------------------------------

Rect Window::takeDirtyRect() {
    Rect r = dirty_;
    dirty_ = Rect::null();
    return r;
}

void Window::addDirtyRect(const Rect& rect) {
    if (rect.isNull() || rect.isEmpty()) return;
    Rect clipped = rect.intersection(bounds());
    if (clipped.isNull()) return;
    dirty_ = dirty_.unionWith(clipped);
    requestFrame();
}

void Window::requestFrame() {
    if (frameRequested_ || !frameRequest_) return;
    frameRequested_ = true;
    frameRequest_();
}

Rect Window::beginFrame() {
    frameRequested_ = false;
    layoutIfNeeded();
    return takeDirtyRect();
}

void Window::render(GraphicsContext& ctx, const Rect& area) {
    layoutIfNeeded();
    ctx.save();
    if (!area.isNull()) ctx.clipToRect(area);
    // The screen behind a window is black.
    ctx.setFillColor(Color::black());
    ctx.fillRect(area.isNull() ? bounds() : area);
    ctx.concat(AffineTransform::translation(-bounds().origin.x, -bounds().origin.y));
    if (!isHidden()) renderInContext(ctx);
    // Inside the clip, so a partial redraw does not paint the bar's text over itself.
    Screen::main().statusBar().draw(ctx, bounds().size.width);
    ctx.restore();
}

Ref<Image> Window::renderImage(float scale) {
    auto ctx = GraphicsContext::imageContext(bounds().size, scale > 0 ? scale : Screen::main().scale(), true);
    render(*ctx);
    return ctx->makeImage();
}

}  // namespace pf
