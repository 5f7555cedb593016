#include "pf/ui/DisplayLink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace pf {

// The one frame source of the main thread. A frame is scheduled only while some link runs
// unpaused, so at rest the main thread is not woken for frames. Frames sit on a grid of 1/60 s
// counted from the time the first link joined; the timer fires a hair before each grid point so
// floating point never pushes a frame past the end of a manual clock's advance, and the frame is
// reported at its grid time.
struct FrameClock {
    // Never destroyed: links held by other statics may end after it at exit.
    static FrameClock& shared() {
        static auto* c = new FrameClock;
        return *c;
    }

    void add(const Ref<DisplayLink>& link) {
        links.push_back(link);
        resume();
    }

    // Starts the frames again when none is scheduled (or a test's clock fixture dropped it).
    // Inside a frame the next one is scheduled when the frame ends.
    void resume() {
        if (inFrame) return;
        if (!timer || !timer->isValid()) {
            origin = Clock::current().monotonic();
            frameNumber = 0;
            schedule();
        }
    }

    // No frame stays scheduled once no link wants one.
    void quietIfIdle() {
        if (inFrame || !timer || active() > 0) return;
        timer->invalidate();
        timer.reset();
    }

    void schedule() {
        double next = origin + double(frameNumber + 1) / DisplayLink::kFramesPerSecond - kEarly;
        double now = Clock::current().monotonic();
        timer = Timer::scheduled(
            std::max(0.0, next - now), false, [](Timer&) { shared().tick(); }, RunLoop::main());
    }

    void tick() {
        timer.reset();
        double now = Clock::current().monotonic();
        // Frames missed while the loop was busy are skipped, not run in a burst.
        auto n = uint64_t(std::max(0.0, std::floor((now + 2 * kEarly - origin) * DisplayLink::kFramesPerSecond)));
        frameNumber = std::max(frameNumber + 1, n);
        current = origin + double(frameNumber) / DisplayLink::kFramesPerSecond;
        inFrame = true;
        auto list = links;
        for (auto& w : list)
            if (auto l = w.lock()) l->frame(current, frameNumber);
        inFrame = false;
        std::erase_if(links, [](const Weak<DisplayLink>& w) {
            auto l = w.lock();
            return !l || !l->isValid();
        });
        // Paused links wait without frames; the next one to run starts them again.
        if (active() > 0) schedule();
    }

    size_t active() const {
        size_t n = 0;
        for (auto& w : links)
            if (auto l = w.lock(); l && l->isValid() && !l->isPaused()) ++n;
        return n;
    }

    static constexpr double kEarly = 2e-5;
    std::vector<Weak<DisplayLink>> links;
    Ref<Timer> timer;
    double origin = 0;
    double current = 0;
    uint64_t frameNumber = 0;
    bool inFrame = false;
};

Ref<DisplayLink> DisplayLink::create(std::function<void(DisplayLink&)> callback) {
    return make<DisplayLink>(std::move(callback), Action());
}

Ref<DisplayLink> DisplayLink::create(Action action) { return make<DisplayLink>(nullptr, std::move(action)); }

DisplayLink::DisplayLink(std::function<void(DisplayLink&)> callback, Action action)
    : callback_(std::move(callback)), action_(std::move(action)) {}

DisplayLink::~DisplayLink() { FrameClock::shared().quietIfIdle(); }

void DisplayLink::start() {
    if (invalidated_) return;
    if (started_) {
        FrameClock::shared().resume();
        return;
    }
    started_ = true;
    FrameClock::shared().add(self<DisplayLink>());
}

void DisplayLink::invalidate() {
    invalidated_ = true;
    callback_ = nullptr;
    action_ = Action();
    FrameClock::shared().quietIfIdle();
}

void DisplayLink::setPaused(bool paused) {
    paused_ = paused;
    if (!paused && isValid()) FrameClock::shared().resume();
    else FrameClock::shared().quietIfIdle();
}

void DisplayLink::frame(double timestamp, uint64_t frameNumber) {
    if (!isValid() || paused_ || frameNumber % uint64_t(frameInterval_) != 0) return;
    timestamp_ = timestamp;
    Ref<DisplayLink> keep = self<DisplayLink>();
    if (callback_) {
        auto cb = callback_;  // the callback may invalidate the link
        cb(*this);
    } else if (action_) {
        action_(Value(Ref<Object>(keep)));
    }
}

double DisplayLink::frameTime() {
    auto& c = FrameClock::shared();
    return c.inFrame ? c.current : Clock::current().monotonic();
}

size_t DisplayLink::activeCount() { return FrameClock::shared().active(); }

}  // namespace pf
