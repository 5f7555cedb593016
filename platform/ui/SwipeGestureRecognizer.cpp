/*
 * Records the touches' centroid and the time at began, then checks each move for duration, touch
 * count, distance and direction. The first move that reaches the distance either ends the
 * recognizer or fails it. ended runs that check once more and fails if nothing was decided.
 */
#include "pf/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace pf {

Point SwipeGestureRecognizer::startLocationInView(const View* view) const {
    return view ? view->convertPointFromWindow(start_) : start_;
}

void SwipeGestureRecognizer::began(const TouchSet& touches, const Event&) {
    // More touches than required fail at once.
    if (activeTouches().size() > size_t(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    start_ = centroid();
    startTime_ = now();
}

void SwipeGestureRecognizer::moved(const TouchSet&, const Event&) {
    // Over kMaximumDuration since began fails, even before the distance is reached.
    if (now() - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    if (activeTouches().size() != size_t(touchesRequired_)) return;
    Point d = centroid() - start_;
    float ax = std::fabs(d.x), ay = std::fabs(d.y);
    if (std::max(ax, ay) < kMinimumDistance) return;
    // Example: a move of (50, 20) is Right, and 20 is at most half of 50, so it ends if Right is
    // permitted. A move of (50, 30) fails because 30 > 25.
    uint32_t dir = ax >= ay ? (d.x > 0 ? Right : Left) : (d.y > 0 ? Down : Up);
    float minor = ax >= ay ? ay : ax, major = std::max(ax, ay);
    if ((direction_ & dir) && minor <= major * 0.5f) setState(State::Ended);
    else setState(State::Failed);
}

void SwipeGestureRecognizer::ended(const TouchSet& touches, const Event& event) {
    moved(touches, event);
    if (state() == State::Possible) setState(State::Failed);
}

}  // namespace pf
