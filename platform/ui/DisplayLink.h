// A display link calls its owner once per screen frame, 60 times a second, on the main run loop,
// with the frame's timestamp read on pf::Clock: scroll deceleration, animations and any code
// that steps its own simulation every frame (the physics of the me tab's bubbles) use it. Under
// a manual clock the frames come exactly on the 1/60 s grid counted from the moment the first
// link started, so a test that advances 0.5 s sees the frame of 0.5 s.
//
//   link_ = pf::DisplayLink::create([this](pf::DisplayLink& l) { world_.step(l.duration()); });
//   link_->start();
//   ...
//   link_->invalidate();
#pragma once

#include <functional>

#include "pf/foundation/Object.h"
#include "pf/runtime/Action.h"

namespace pf {

class DisplayLink : public Object {
public:
    static constexpr double kFramesPerSecond = 60;

    static Ref<DisplayLink> create(std::function<void(DisplayLink&)> callback);
    // The action is called with the link (Ref<DisplayLink>) as its one argument.
    static Ref<DisplayLink> create(Action action);

    // Joins the frames of the main run loop; the link stays scheduled until invalidated.
    void start();
    void invalidate();
    bool isValid() const { return started_ && !invalidated_; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // Calls every n-th frame (1: every frame).
    int frameInterval() const { return frameInterval_; }
    void setFrameInterval(int n) { frameInterval_ = n < 1 ? 1 : n; }

    double timestamp() const { return timestamp_; }  // of the frame being handled (monotonic)
    double duration() const { return frameInterval_ / kFramesPerSecond; }

    // The timestamp of the frame in progress, or the clock's time between frames.
    static double frameTime();
    // Number of links running now (the animator's own included); for tests.
    static size_t activeCount();

    DisplayLink(std::function<void(DisplayLink&)> callback, Action action);
    ~DisplayLink() override;

private:
    friend struct FrameClock;
    void frame(double timestamp, uint64_t frameNumber);

    std::function<void(DisplayLink&)> callback_;
    Action action_;
    double timestamp_ = 0;
    int frameInterval_ = 1;
    bool started_ = false;
    bool invalidated_ = false;
    bool paused_ = false;
};

}  // namespace pf
