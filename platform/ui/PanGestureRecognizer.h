// Recognizes fingers dragged across the screen: it begins once they have moved a few points
// from where they came down, then reports the translation from that point, the velocity of the
// last tenth of a second, and the location, until the last finger lifts.
#pragma once

#include <deque>
#include <limits>

#include "pf/ui/GestureRecognizer.h"

namespace pf {

class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float kHysteresis = 10;

    using GestureRecognizer::GestureRecognizer;

    size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(size_t n) { minTouches_ = std::max<size_t>(1, n); }
    size_t maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(size_t n) { maxTouches_ = n; }

    // In a view's coordinate system (nullptr: the window's).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;  // points per second

protected:
    // Asked once the fingers have moved far enough; false makes the pan fail (a scroll view
    // that cannot move that way lets an inner pan have it).
    virtual bool shouldBeginWithTranslation(Point windowTranslation) { return true; }

    void began(const TouchSet& touches, const Event& event) override;
    void moved(const TouchSet& touches, const Event& event) override;
    void ended(const TouchSet& touches, const Event& event) override;
    void cancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void sample();
    void rebase(size_t touchesAfter, Point centroidAfter);

    size_t minTouches_ = 1;
    size_t maxTouches_ = std::numeric_limits<size_t>::max();
    Point origin_;  // window point that translation is measured from
    struct Sample {
        double time;
        Point location;
    };
    std::deque<Sample> samples_;
    Point velocity_;
};

}  // namespace pf
