#include "pf/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Application.h"
#include "pf/ui/ViewController.h"

namespace pf {

namespace {

// The windows made key, oldest first; the last one alive is the key window. Earlier ones take
// over again when a later one resigns or goes away.
// The registries live to the end of the process (never destroyed), so windows that outlive
// static destruction can still leave them.
std::vector<Weak<Window>>& keyHistory() {
    static auto* history = new std::vector<Weak<Window>>;
    return *history;
}

// Every window alive (main thread only), for the window list.
std::vector<Window*>& allWindows() {
    static auto* windows = new std::vector<Window*>;
    return *windows;
}

uint64_t nextWindowOrder() {
    static uint64_t order = 0;
    return ++order;
}

// Taps closer together than this, in time and place, count as one multiple tap.
constexpr double kMultiTapInterval = 0.35;
constexpr float kMultiTapDistance = 40;

}  // namespace

Window::Window() : Window(Screen::main().orientedBounds()) {}

// Hidden until shown, as on the phone: an unshown window draws nothing and takes no touches.
Window::Window(const Rect& frame) : View(frame) {
    keyboard_ = make<Keyboard>(this);
    hidden_ = true;
    order_ = nextWindowOrder();
    allWindows().push_back(this);
}

Window::~Window() {
    auto& all = allWindows();
    std::erase(all, this);
}

Ref<Window> Window::keyWindow() {
    auto& history = keyHistory();
    while (!history.empty()) {
        if (auto w = history.back().lock()) return w;
        history.pop_back();
    }
    return nullptr;
}

void Window::makeKeyWindow() {
    auto old = keyWindow();
    if (old.get() == this) return;
    auto& history = keyHistory();
    std::erase_if(history, [this](const Weak<Window>& w) {
        auto l = w.lock();
        return !l || l.get() == this;
    });
    history.push_back(self<Window>());
    if (old) old->resignedKeyWindow();
    becameKeyWindow();
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
    orderFront();
    addDirtyRect(bounds());
    rootDidShow();
}

bool Window::isKeyWindow() const { return keyWindow().get() == this; }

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
        if (active.claimed) continue;
        bool delaying = false, claims = false;
        for (auto& i : active.interceptors) {
            delaying = delaying || i->delaysTouchesBegan();
            claims = claims || i->claimsTouches();
        }
        if (claims) {
            // Taken between two events (a long press whose time came): the view hears it
            // cancelled now, not at the finger's next move.
            active.claimed = true;
            auto view = active.touch->view();
            if (!view || !active.beganDelivered) continue;
            auto saved = active.touch->phase();
            active.touch->setPhase(Touch::Phase::Cancelled);
            view->touchesCancelled({active.touch}, currentEvent(now));
            active.touch->setPhase(saved);
            continue;
        }
        if (active.beganDelivered || delaying) continue;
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
    if (now - lastTapTime_ <= kMultiTapInterval && std::hypot(d.x, d.y) <= kMultiTapDistance) taps = lastTapCount_ + 1;
    auto touch = make<Touch>(finger, location, now, taps);
    touch->setWindow(self<Window>());
    Ref<View> hit = hitTest(location, nullptr);
    // Gesture recognizers see every finger (a pinch over a photo in a scroll view), even one
    // that the view under it does not hear.
    Ref<View> watched = hit;
    // A view that takes one finger at a time does not hear a second one; neither does anything
    // else while an exclusive-touch view is being touched.
    for (const auto& [id, other] : touches_) {
        auto v = other.touch->view();
        if (!v) continue;
        if ((v == hit && !hit->isMultipleTouchEnabled()) || v->isExclusiveTouch() || (hit && hit->isExclusiveTouch())) {
            if (v->isExclusiveTouch() || hit->isExclusiveTouch()) watched = nullptr;
            hit = nullptr;
            break;
        }
    }
    touch->setView(hit);
    ActiveTouch active;
    active.touch = touch;
    // Interceptors of the hit view and of every view above it, nearest first.
    for (Ref<View> v = watched; v; v = v->superview())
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
    return GraphicsContext::takeImage(std::move(ctx));
}

}  // namespace pf

// ---- Levels, the window list and the root controller -----------------------------------------

namespace pf {

void Window::orderFront() { order_ = nextWindowOrder(); }

void Window::setWindowLevel(float level) {
    level_ = level;
    orderFront();
}

std::vector<Ref<Window>> Window::windows() {
    std::vector<Ref<Window>> out;
    for (Window* w : allWindows())
        if (auto r = std::static_pointer_cast<Window>(w->weak_from_this().lock())) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const Ref<Window>& a, const Ref<Window>& b) {
        if (a->level_ != b->level_) return a->level_ < b->level_;
        return a->order_ < b->order_;
    });
    return out;
}

void Window::resignKeyWindow() {
    if (!isKeyWindow()) return;
    auto& history = keyHistory();
    history.pop_back();
    // The most recent earlier key window that still shows takes over.
    Ref<Window> next;
    while (!history.empty()) {
        auto w = history.back().lock();
        if (w && !w->isHidden()) {
            next = w;
            break;
        }
        history.pop_back();
    }
    resignedKeyWindow();
    if (next) next->becameKeyWindow();
}

void Window::setRootViewController(const Ref<ViewController>& controller) {
    if (rootViewController_ == controller) return;
    auto keep = self<Window>();
    if (auto old = rootViewController_) {
        if (old->isViewLoaded() && old->view()->superview().get() == this) {
            old->beginAppearanceTransition(false, false);
            old->view()->removeFromSuperview();
            old->endAppearanceTransition();
        }
    }
    rootViewController_ = controller;
    if (!controller) return;
    auto v = controller->view();
    v->setFrame(bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // A hidden window's root appears when the window is made key and visible.
    bool showing = !isHidden();
    if (showing) controller->beginAppearanceTransition(true, false);
    insertSubview(v, 0);
    if (showing) controller->endAppearanceTransition();
}

void Window::rootDidShow() {
    auto root = rootViewController_;
    if (!root || root->appearanceState() != ViewController::AppearanceState::Disappeared) return;
    if (!root->isViewLoaded() || root->view()->superview().get() != this) return;
    root->beginAppearanceTransition(true, false);
    root->endAppearanceTransition();
}

// ---- The whole screen --------------------------------------------------------------------------

namespace {

std::map<uint64_t, Weak<Window>>& fingerWindows() {
    static auto* fingers = new std::map<uint64_t, Weak<Window>>;
    return *fingers;
}

Point toWindow(const Window& w, Point screenPoint) {
    Rect f = w.frame();
    return {screenPoint.x - f.origin.x, screenPoint.y - f.origin.y};
}

}  // namespace

Ref<Window> Window::windowAtPoint(Point p) {
    auto list = windows();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto& w = *it;
        if (w->isHidden() || !w->isUserInteractionEnabled() || w->alpha() <= 0.01f) continue;
        if (w->frame().contains(p)) return w;
    }
    return nullptr;
}

void Window::screenTouchDown(uint64_t finger, Point p) {
    // While the application ignores interaction (a transition it guards), fingers do nothing.
    if (Application::sharedApplication().isIgnoringInteractionEvents()) return;
    auto& fingers = fingerWindows();
    if (auto old = fingers[finger].lock()) old->touchCancel(finger);
    auto w = windowAtPoint(p);
    if (!w) {
        fingers.erase(finger);
        return;
    }
    fingers[finger] = w;
    w->touchDown(finger, toWindow(*w, p));
}

void Window::screenTouchMove(uint64_t finger, Point p) {
    auto it = fingerWindows().find(finger);
    if (it == fingerWindows().end()) return;
    if (auto w = it->second.lock()) w->touchMove(finger, toWindow(*w, p));
}

void Window::screenTouchUp(uint64_t finger, Point p) {
    auto it = fingerWindows().find(finger);
    if (it == fingerWindows().end()) return;
    auto w = it->second.lock();
    fingerWindows().erase(it);
    if (w) w->touchUp(finger, toWindow(*w, p));
}

void Window::screenTouchCancel(uint64_t finger) {
    auto it = fingerWindows().find(finger);
    if (it == fingerWindows().end()) return;
    auto w = it->second.lock();
    fingerWindows().erase(it);
    if (w) w->touchCancel(finger);
}

void Window::renderScreen(GraphicsContext& ctx) {
    Screen& screen = Screen::main();
    ctx.save();
    ctx.setFillColor(Color::black());
    const Rect shown = screen.orientedBounds();
    ctx.fillRect(shown);
    bool barDrawn = false;
    for (auto& w : windows()) {
        if (!barDrawn && w->windowLevel() > LevelStatusBar) {
            screen.statusBar().draw(ctx, shown.size.width);
            barDrawn = true;
        }
        if (w->isHidden() || w->alpha() <= 0) continue;
        w->layoutIfNeeded();
        Rect f = w->frame();
        ctx.save();
        ctx.concat(AffineTransform::translation(f.origin.x - w->bounds().origin.x, f.origin.y - w->bounds().origin.y));
        ctx.clipToRect(w->bounds());
        w->renderInContext(ctx);
        ctx.restore();
    }
    if (!barDrawn) screen.statusBar().draw(ctx, shown.size.width);
    ctx.restore();
}

Ref<Image> Window::renderScreenImage(float scale) {
    Screen& screen = Screen::main();
    auto ctx = GraphicsContext::imageContext(screen.orientedBounds().size, scale > 0 ? scale : screen.scale(), true);
    renderScreen(*ctx);
    return GraphicsContext::takeImage(std::move(ctx));
}

}  // namespace pf
