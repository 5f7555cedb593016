// One finger on the screen: where it is (in window coordinates, convertible to any view), its
// phase, how many quick taps it is part of, and the view it first landed on. The window updates
// the same Touch object from touch down to lift, as the phone did, so a view may keep it
// between touchesBegan and touchesEnded.
#pragma once

#include <cstdint>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"

namespace pf {

class View;
class Window;

class Touch : public Object {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Phase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }  // Clock::monotonic() of the last change
    int tapCount() const { return tapCount_; }
    uint64_t identifier() const { return id_; }
    Ref<View> view() const { return view_.lock(); }
    Ref<Window> window() const { return window_.lock(); }

    // The location in a view's coordinates; nullptr gives window coordinates.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return location_; }

    // Set by the window (and by drivers that synthesise touches).
    Touch(uint64_t id, Point location, double timestamp, int tapCount);
    void update(Phase phase, Point location, double timestamp);
    void setView(const Ref<View>& view) { view_ = view; }
    void setWindow(const Ref<Window>& window) { window_ = window; }
    void setPhase(Phase phase) { phase_ = phase; }

private:
    uint64_t id_;
    Phase phase_ = Phase::Began;
    Point location_;
    Point previous_;
    double timestamp_;
    int tapCount_;
    Weak<View> view_;
    Weak<Window> window_;
};

using TouchSet = std::vector<Ref<Touch>>;

}  // namespace pf
