// Recognizes taps: a number of fingers coming down and lifting without wandering, a number of
// times in quick succession (a double tap waits for the second tap at most kTapGap seconds on
// the clock, and fails otherwise).
#pragma once

#include <utility>

#include "pf/ui/GestureRecognizer.h"

namespace pf {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kTapGap = 0.35;  // seconds from one lift to the next touch
    static constexpr float kAllowableMovement = 10;
    static constexpr float kTapDistance = 45;  // between the taps of one gesture

    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = std::max(1, n); }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = std::max(1, n); }

protected:
    void began(const TouchSet& touches, const Event& event) override;
    void moved(const TouchSet& touches, const Event& event) override;
    void ended(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    size_t mostTouches_ = 0;
    Point firstLocation_;
    std::vector<std::pair<const Touch*, Point>> starts_;
};

}  // namespace pf
