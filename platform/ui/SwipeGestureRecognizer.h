// Recognizes a quick stroke in one of the permitted directions: the fingers travel
// kMinimumDistance points mostly along one axis within kMaximumDuration seconds.
#pragma once

#include "pf/ui/GestureRecognizer.h"

namespace pf {

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    enum Direction : uint32_t { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };
    static constexpr float kMinimumDistance = 40;
    static constexpr double kMaximumDuration = 0.6;

    using GestureRecognizer::GestureRecognizer;

    uint32_t direction() const { return direction_; }
    void setDirection(uint32_t directions) { direction_ = directions; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = std::max(1, n); }
    // Where the stroke started, in a view's coordinates.
    Point startLocationInView(const View* view) const;

protected:
    void began(const TouchSet& touches, const Event& event) override;
    void moved(const TouchSet& touches, const Event& event) override;
    void ended(const TouchSet& touches, const Event& event) override;

private:
    uint32_t direction_ = Right;
    int touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
};

}  // namespace pf
