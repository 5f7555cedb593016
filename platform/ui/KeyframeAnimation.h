// A key-frame animation of one layer-like property of a view: its position (the centre, where
// the anchor point sits), transform, scale, rotation or opacity, through a list of values at
// key times (fractions of the duration; evenly spread when none are given). It is added to a
// view under a name; adding another under the same name replaces it. It acts on the
// presentation only: the model stays as it was, so when the animation is removed the view shows
// its model again (unless it holds its last value with removedOnCompletion off).
//
//   auto pulse = pf::make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Scale);
//   pulse->setNumberValues({1, 1.2f, 1});
//   pulse->setKeyTimes({0, 0.5, 1});
//   pulse->setDuration(0.6);
//   pulse->setDidStop([](bool finished) { ... });
//   bubble->addAnimation(pulse, "pulse");
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/graphics/AffineTransform.h"
#include "pf/graphics/Geometry.h"
#include "pf/runtime/Action.h"

namespace pf {

struct ViewLayerState;

class KeyframeAnimation : public Object {
public:
    enum KeyPath { Position, PositionX, PositionY, Transform, Scale, ScaleX, ScaleY, Rotation, Opacity };
    enum class Timing { Linear, EaseIn, EaseOut, EaseInOut };

    explicit KeyframeAnimation(KeyPath path) : path_(path) {}

    KeyPath keyPath() const { return path_; }
    // Values for the key path: points for Position, transforms for Transform, numbers for the
    // rest (Rotation in radians).
    void setPointValues(std::vector<Point> values) { points_ = std::move(values); }
    void setTransformValues(std::vector<AffineTransform> values) { transforms_ = std::move(values); }
    void setNumberValues(std::vector<float> values) { numbers_ = std::move(values); }
    const std::vector<Point>& pointValues() const { return points_; }
    const std::vector<AffineTransform>& transformValues() const { return transforms_; }
    const std::vector<float>& numberValues() const { return numbers_; }
    size_t valueCount() const;
    // Ascending fractions from 0 to 1, one per value.
    void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }
    const std::vector<double>& keyTimes() const { return keyTimes_; }

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Seconds after being added at which the animation starts.
    double beginOffset() const { return beginOffset_; }
    void setBeginOffset(double seconds) { beginOffset_ = seconds; }
    // Passes (fractions allowed); infinity repeats until removed.
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float count) { repeatCount_ = count; }
    static float repeatForever() { return std::numeric_limits<float>::infinity(); }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool on) { autoreverses_ = on; }
    Timing timing() const { return timing_; }
    void setTiming(Timing timing) { timing_ = timing; }
    // Off: after the last pass the animation stays on the view holding its final value.
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }
    // Added values are offsets from the model (a shake moving around wherever the view is).
    bool isAdditive() const { return additive_; }
    void setAdditive(bool on) { additive_ = on; }

    // Told once when the animation ends: finished is false when it was removed or replaced.
    void setDidStop(std::function<void(bool finished)> fn) { didStop_ = std::move(fn); }
    // The action is called with the animation and the finished flag.
    void setDelegate(Action action) { delegate_ = std::move(action); }

    // Total active time: passes times duration (twice with autoreverse); infinity when forever.
    double activeDuration() const;
    // Applies the value at `elapsed` seconds after the start to a presentation state.
    void apply(double elapsed, ViewLayerState& state, const ViewLayerState& model) const;
    void notifyStop(bool finished);

private:
    double progressAt(double elapsed) const;  // 0..1 of one pass, timing applied

    KeyPath path_;
    std::vector<Point> points_;
    std::vector<AffineTransform> transforms_;
    std::vector<float> numbers_;
    std::vector<double> keyTimes_;
    double duration_ = 0.25;
    double beginOffset_ = 0;
    float repeatCount_ = 1;
    bool autoreverses_ = false;
    bool removedOnCompletion_ = true;
    bool additive_ = false;
    bool stopped_ = false;
    Timing timing_ = Timing::Linear;
    std::function<void(bool)> didStop_;
    Action delegate_;
};

// Timing curves of the toolkit: cubic Béziers through (0,0) and (1,1), as the phone's were.
double timingCurve(int curve, double t);  // curve: 0 ease in-out, 1 ease in, 2 ease out, 3 linear

}  // namespace pf
