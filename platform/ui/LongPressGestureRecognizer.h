// Recognizes a finger (or several) held still for a minimum duration on the clock; continuous:
// it begins when the time is up, changes as the finger then moves, and ends when it lifts.
#pragma once

#include "pf/ui/GestureRecognizer.h"

namespace pf {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds; }
    float allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(float points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = std::max(1, n); }

protected:
    void began(const TouchSet& touches, const Event& event) override;
    void moved(const TouchSet& touches, const Event& event) override;
    void ended(const TouchSet& touches, const Event& event) override;

private:
    double minimumDuration_ = 0.5;
    float allowableMovement_ = 10;
    int touchesRequired_ = 1;
    Point start_;
};

}  // namespace pf
