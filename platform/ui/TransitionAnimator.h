// Runs one screen transition (a push, a pop, a modal presentation, a bar sliding away): a step
// function is called with the progress going from 0 to 1 over the duration, timed on pf::Clock
// so a manual clock drives it, then the completion runs. Not animated, the last step and the
// completion run at once. Controllers take their transitions through virtual hooks, so a
// subclass can animate differently (screenshots, a finger) and still end with the same
// completion.
//
//   auto t = pf::TransitionAnimator::run(0.35, true,
//       [=](float p) { incoming->setCenter({160 + 320 * (1 - p), 284}); },
//       [=] { finishPush(); });
//   t->finish();   // jump to the end now (another transition is starting)
#pragma once

#include <functional>

#include "pf/foundation/Object.h"

namespace pf {

class Timer;

class TransitionAnimator : public Object {
public:
    // The phone's ease-in-ease-out curve is applied to the progress handed to `step`.
    static Ref<TransitionAnimator> run(double duration, bool animated, std::function<void(float)> step,
                                       std::function<void()> completion);

    bool isRunning() const { return running_; }
    // Jumps to the end: the last step and the completion run now.
    void finish();
    // Stops where it is; the completion does not run.
    void cancel();

    TransitionAnimator(double duration, std::function<void(float)> step, std::function<void()> completion);
    ~TransitionAnimator() override;

private:
    void tick();

    double duration_;
    double start_ = 0;
    std::function<void(float)> step_;
    std::function<void()> completion_;
    Ref<Timer> timer_, endTimer_;
    bool running_ = true;
};

}  // namespace pf
