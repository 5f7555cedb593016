/*
 * Drives a transition on two pf timers: a repeating one every sixtieth of a second calls tick,
 * which feeds elapsed Clock time through an ease-in-out curve to step, and a one-shot at the full
 * duration calls finish. The timer callbacks hold only a Weak reference, so the file-level running
 * list is what keeps the animator alive until finish or cancel removes it.
 */
#include "pf/ui/TransitionAnimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/runtime/Timer.h"

namespace pf {

namespace {
constexpr double kFrameInterval = 1.0 / 60;

// Cosine ease: 0 maps to 0, 0.5 to 0.5 and 1 to 1, moving slowest at both ends.
float easeInOut(double t) { return float(0.5 - 0.5 * std::cos(t * M_PI)); }

// Running transitions stay alive here, so callers need not keep them.
std::vector<Ref<TransitionAnimator>>& running() {
    // Allocated once and never deleted, so the list is not destroyed at program exit.
    static auto* list = new std::vector<Ref<TransitionAnimator>>;
    return *list;
}
}  // namespace

TransitionAnimator::TransitionAnimator(double duration, std::function<void(float)> step,
                                       std::function<void()> completion)
    : duration_(duration), step_(std::move(step)), completion_(std::move(completion)) {}

TransitionAnimator::~TransitionAnimator() {
    if (timer_) timer_->invalidate();
    if (endTimer_) endTimer_->invalidate();
}

Ref<TransitionAnimator> TransitionAnimator::run(double duration, bool animated, std::function<void(float)> step,
                                                std::function<void()> completion) {
    auto t = make<TransitionAnimator>(duration, std::move(step), std::move(completion));
    // A zero or negative duration counts as not animated, so step(1) and the completion run before
    // run returns.
    if (!animated || duration <= 0) {
        t->finish();
        return t;
    }
    t->start_ = Clock::current().monotonic();
    if (t->step_) t->step_(0);
    running().push_back(t);
    Weak<TransitionAnimator> weak = t;
    t->timer_ = Timer::scheduled(kFrameInterval, true, [weak](Timer&) {
        if (auto a = weak.lock()) a->tick();
    });
    // Frames come at whole frame intervals; the end comes exactly at the duration.
    t->endTimer_ = Timer::scheduled(duration, false, [weak](Timer&) {
        if (auto a = weak.lock()) a->finish();
    });
    return t;
}

void TransitionAnimator::tick() {
    if (!running_) return;
    double elapsed = Clock::current().monotonic() - start_;
    // The tolerance lets a tick that lands within a nanosecond of the duration end the transition
    // instead of taking one more step.
    if (elapsed >= duration_ - 1e-9) {
        finish();
        return;
    }
    if (step_) step_(easeInOut(std::clamp(elapsed / duration_, 0.0, 1.0)));
}

void TransitionAnimator::finish() {
    if (!running_) return;
    // Keeps this object alive while it is erased from the list that may hold its last Ref.
    auto keep = self<TransitionAnimator>();
    running_ = false;
    std::erase(running(), keep);
    if (timer_) timer_->invalidate();
    if (endTimer_) endTimer_->invalidate();
    auto step = std::move(step_);
    auto completion = std::move(completion_);
    if (step) step(1);
    if (completion) completion();
}

void TransitionAnimator::cancel() {
    auto keep = self<TransitionAnimator>();
    running_ = false;
    std::erase(running(), keep);
    if (timer_) timer_->invalidate();
    if (endTimer_) endTimer_->invalidate();
    step_ = nullptr;
    completion_ = nullptr;
}

}  // namespace pf
