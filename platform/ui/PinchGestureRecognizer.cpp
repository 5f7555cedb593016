/*
 * Measures the distance between the first two active touches. Once that distance has changed by
 * kHysteresis, it reports a scale relative to the spread at recognition and the scale's rate of
 * change per second. Lifting fingers ends a recognized pinch only when fewer than two remain.
 */
#include "pf/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace pf {

float PinchGestureRecognizer::spread() const {
    auto& t = activeTouches();
    if (t.size() < 2) return 0;
    Point a = t[0]->locationInWindow(), b = t[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(float scale) {
    // Rebases so the current spread maps to this scale.
    baseScale_ = scale_ = scale;
    initialSpread_ = spread();
    velocity_ = 0;
}

void PinchGestureRecognizer::began(const TouchSet&, const Event&) {
    if (activeTouches().size() == 2 && state() == State::Possible) {
        initialSpread_ = spread();
        lastTime_ = now();
    }
}

void PinchGestureRecognizer::moved(const TouchSet&, const Event&) {
    if (activeTouches().size() < 2 || initialSpread_ <= 0) return;
    float d = spread();
    if (state() == State::Possible) {
        if (std::fabs(d - initialSpread_) < kHysteresis) return;
        initialSpread_ = d;  // the scale starts at 1 where the pinch was recognized
        baseScale_ = scale_ = 1;
        lastTime_ = now();
        setState(State::Began);
        return;
    }
    // A spread of 100 at recognition and 150 now, with base 1, gives a scale of 1.5.
    float s = baseScale_ * d / initialSpread_;
    double t = now();
    if (t > lastTime_) velocity_ = float((s - scale_) / (t - lastTime_));
    lastTime_ = t;
    scale_ = s;
    setState(State::Changed);
}

void PinchGestureRecognizer::ended(const TouchSet& touches, const Event&) {
    if (activeTouches().size() - touches.size() >= 2) return;
    if (state() == State::Possible) {
        // Fails only when every remaining finger lifts before recognition.
        if (activeTouches().size() == touches.size()) setState(State::Failed);
    } else {
        setState(State::Ended);
    }
}

void PinchGestureRecognizer::reset() {
    initialSpread_ = 0;
    baseScale_ = scale_ = 1;
    velocity_ = 0;
}

}  // namespace pf
