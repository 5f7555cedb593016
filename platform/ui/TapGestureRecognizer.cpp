/*
 * Taps are judged from touch positions in window coordinates. Each finger's start is kept so the
 * gesture fails if that finger drifts beyond kAllowableMovement. A second or later tap must land
 * within kTapDistance of the first. When the fingers lift, the most fingers ever down at once must
 * equal the required count. A tap short of the required number starts a kTapGap timer that fails
 * the gesture unless began stops it.
 */
#include "pf/ui/TapGestureRecognizer.h"

#include <cmath>

namespace pf {

namespace {
float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void TapGestureRecognizer::began(const TouchSet& touches, const Event&) {
    stopTimer();
    for (auto& t : touches) {
        Point p = t->locationInWindow();
        if (taps_ == 0 && starts_.empty()) firstLocation_ = p;
        if (taps_ > 0 && distance(p, firstLocation_) > kTapDistance) {
            setState(State::Failed);
            return;
        }
        starts_.push_back({t.get(), p});
    }
    mostTouches_ = std::max(mostTouches_, activeTouches().size());
    if (mostTouches_ > size_t(touchesRequired_)) setState(State::Failed);
}

void TapGestureRecognizer::moved(const TouchSet& touches, const Event&) {
    for (auto& t : touches)
        for (auto& [touch, start] : starts_)
            if (touch == t.get() && distance(t->locationInWindow(), start) > kAllowableMovement) {
                setState(State::Failed);
                return;
            }
}

void TapGestureRecognizer::ended(const TouchSet& touches, const Event& event) {
    moved(touches, event);
    // A lift counts only when every active touch is in this ended set.
    if (state() != State::Possible || activeTouches().size() > touches.size()) return;  // fingers still down
    if (mostTouches_ != size_t(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    ++taps_;
    mostTouches_ = 0;
    starts_.clear();
    if (taps_ >= tapsRequired_) {
        setState(State::Ended);
    } else {
        startTimer(kTapGap, [this] { setState(State::Failed); });
    }
}

void TapGestureRecognizer::reset() {
    taps_ = 0;
    mostTouches_ = 0;
    starts_.clear();
}

}  // namespace pf
