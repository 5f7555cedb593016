// Recognizes two fingers moving apart or together: the scale is the distance between them over
// the distance when the pinch began (times the scale set last), the velocity its change per
// second, the location the point between them.
#pragma once

#include "pf/ui/GestureRecognizer.h"

namespace pf {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float kHysteresis = 8;

    using GestureRecognizer::GestureRecognizer;

    float scale() const { return scale_; }
    // Makes the current spread count as `scale`; later changes are relative to it.
    void setScale(float scale);
    float velocity() const { return velocity_; }

protected:
    void began(const TouchSet& touches, const Event& event) override;
    void moved(const TouchSet& touches, const Event& event) override;
    void ended(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    float spread() const;

    float initialSpread_ = 0;
    float baseScale_ = 1;
    float scale_ = 1;
    float velocity_ = 0;
    double lastTime_ = 0;
};

}  // namespace pf
