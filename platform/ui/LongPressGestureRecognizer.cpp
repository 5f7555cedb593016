/*
 * Moves the recognizer's state from touches: the required count of touches starts a timer that
 * begins the gesture, moving beyond the allowance before then fails it, and lifting ends it or
 * fails it.
 */
#include "pf/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace pf {

void LongPressGestureRecognizer::began(const TouchSet&, const Event&) {
    size_t n = activeTouches().size();
    if (state() != State::Possible) return;
    // Too many touches fail at once; fewer wait for the rest.
    if (n > size_t(touchesRequired_)) {
        setState(State::Failed);
    } else if (n == size_t(touchesRequired_)) {
        start_ = centroid();
        startTimer(minimumDuration_, [this] { setState(State::Began); });
    }
}

void LongPressGestureRecognizer::moved(const TouchSet&, const Event&) {
    if (state() == State::Possible) {
        Point p = centroid();
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) setState(State::Failed);
    } else {
        // After the gesture has begun, every move reports Changed.
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::ended(const TouchSet&, const Event&) {
    stopTimer();
    if (state() == State::Possible) setState(State::Failed);
    else setState(State::Ended);
}

}  // namespace pf
