/*
 * Measures a drag as the centroid of the active touches minus a window-space origin, set where the
 * first fingers came down, and keeps timed centroid samples for velocity. Touch callbacks take
 * samples, and when fingers join or lift they shift the origin so the translation stays
 * continuous. translationInView and velocityInView only convert the stored window vectors. reset
 * clears the samples and velocity, and began sets a fresh origin.
 */
#include "pf/ui/PanGestureRecognizer.h"

#include <cmath>

namespace pf {

namespace {

// Converts a vector, not a point: subtracting the converted window origin removes the view's
// offset.
Point toView(Point v, const View* view) {
    if (!view) return v;
    Point a = view->convertPointFromWindow({0, 0}), b = view->convertPointFromWindow(v);
    return b - a;
}

Point toWindow(Point v, const View* view) {
    if (!view) return v;
    return view->convertPoint(v, nullptr) - view->convertPoint({0, 0}, nullptr);
}

constexpr double kVelocityWindow = 0.1;

}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const { return toView(centroid() - origin_, view); }

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // Chosen so that the centroid minus the origin equals the given translation; sampling restarts
    // from here.
    origin_ = centroid() - toWindow(translation, view);
    samples_.clear();
    sample();
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return toView(velocity_, view); }

void PanGestureRecognizer::sample() {
    double t = now();
    samples_.push_back({t, centroid()});
    while (samples_.size() > 2 && samples_.front().time < t - kVelocityWindow - 1e-6) samples_.pop_front();
    // Velocity over the last tenth of a second: a finger that stopped before lifting has none.
    const Sample* first = nullptr;
    for (auto& s : samples_)
        if (s.time >= t - kVelocityWindow - 1e-6) {
            first = &s;
            break;
        }
    const Sample& last = samples_.back();
    // With samples at 0.00, 0.05, 0.10 and 0.25, pruning at 0.25 keeps the last two. Only 0.25
    // lies in the window, so dt is zero, and the 0.15 gap before it clears the velocity.
    if (first && last.time - first->time > 1e-6) {
        float dt = float(last.time - first->time);
        velocity_ = {(last.location.x - first->location.x) / dt, (last.location.y - first->location.y) / dt};
    } else if (samples_.size() >= 2 && last.time - samples_[samples_.size() - 2].time > kVelocityWindow) {
        velocity_ = {};
    }
}

void PanGestureRecognizer::rebase(size_t touchesBefore, Point centroidBefore) {
    // Fingers added or lifted move the centroid; the translation must not jump with it.
    if (touchesBefore == 0) return;
    // Adding the centroid's shift keeps the translation unchanged. For example, a finger at
    // (100,100) with origin (80,100) gives a translation of (20,0); a new finger at (200,100)
    // moves the centroid to (150,100), the origin becomes (130,100), and the translation stays
    // (20,0).
    origin_ = origin_ + (centroid() - centroidBefore);
    samples_.clear();
    sample();
}

void PanGestureRecognizer::began(const TouchSet& touches, const Event&) {
    size_t n = activeTouches().size();
    if (n > maxTouches_) {
        if (state() == State::Possible) setState(State::Failed);
        return;
    }
    if (n == touches.size()) {
        origin_ = centroid();
        samples_.clear();
        velocity_ = {};
        sample();
        return;
    }
    // Recompute what the centroid was without the new fingers.
    Point sum;
    size_t k = 0;
    for (auto& t : activeTouches())
        if (std::find(touches.begin(), touches.end(), t) == touches.end()) sum = sum + t->locationInWindow(), ++k;
    if (k) rebase(k, {sum.x / k, sum.y / k});
}

void PanGestureRecognizer::moved(const TouchSet&, const Event&) {
    sample();
    if (state() == State::Possible) {
        if (activeTouches().size() < minTouches_) return;
        Point d = centroid() - origin_;
        // The origin stays at the touch-down point, so the first reported translation is already
        // at least kHysteresis long.
        if (std::hypot(d.x, d.y) < kHysteresis) return;
        if (!shouldBeginWithTranslation(d)) {
            setState(State::Failed);
            return;
        }
        setState(State::Began);
    } else {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::ended(const TouchSet& touches, const Event&) {
    sample();
    size_t left = activeTouches().size() - touches.size();
    if (left < minTouches_) {
        // Lifting below the minimum fails a pan that was not yet recognized and ends one that was.
        if (state() == State::Possible) setState(State::Failed);
        else setState(State::Ended);
        return;
    }
    Point before = centroid();
    // What the centroid will be once these fingers are gone.
    Point sum;
    for (auto& t : activeTouches())
        if (std::find(touches.begin(), touches.end(), t) == touches.end()) sum = sum + t->locationInWindow();
    // Here left is at least one, since minTouches_ is never below one, so this divides by a
    // nonzero count.
    Point after(sum.x / left, sum.y / left);
    origin_ = origin_ + (after - before);
}

void PanGestureRecognizer::cancelled(const TouchSet& touches, const Event& event) {
    GestureRecognizer::cancelled(touches, event);
}

void PanGestureRecognizer::reset() {
    samples_.clear();
    velocity_ = {};
}

}  // namespace pf
