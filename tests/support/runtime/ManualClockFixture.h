// Installs a ManualClock for the life of the object (one test) and puts the previous clock back
// afterwards. Timers left scheduled on the main loop or the calling thread's loop by the test
// are invalidated on the way out, so they cannot fire into a later test.
//
//   pftest::ManualClockFixture clock;          // time stands still at 1.7e9 until advanced
//   pf::Timer::scheduled(10.0, false, ...);
//   clock.advance(10.0);                       // the timer fires now, seeing now() == its fire date
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace pftest {

class [[nodiscard]] ManualClockFixture {
public:
    [[nodiscard]] explicit ManualClockFixture(pf::Date start = pf::Date(1.7e9));
    ~ManualClockFixture();
    ManualClockFixture(const ManualClockFixture&) = delete;
    ManualClockFixture& operator=(const ManualClockFixture&) = delete;

    pf::ManualClock& clock() { return *clock_; }
    pf::ManualClock* operator->() { return clock_.get(); }
    void advance(double seconds) { clock_->advance(seconds); }
    pf::Date now() const { return clock_->now(); }

private:
    std::shared_ptr<pf::ManualClock> clock_;
    std::shared_ptr<pf::Clock> previous_;
    std::vector<pf::Ref<pf::Timer>> timersBefore_;
};

// A gtest fixture with a manual clock: TEST_F(MyTest, ...) { clock.advance(1); }
class ManualClockTest : public ::testing::Test {
protected:
    ManualClockFixture clock;
};

// Runs the calling thread's loop until `done` or until `timeoutSeconds` of real time passed.
inline bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0) {
    return pf::RunLoop::current().runUntil(done, timeoutSeconds);
}

// Runs what is ready on the calling thread's loop, without waiting, until nothing is left
// (bounded, so work that keeps re-posting itself cannot hang a test).
inline void drainRunLoop(int maxPasses = 1000) {
    for (int i = 0; i < maxPasses && pf::RunLoop::current().runPending(); ++i) {
    }
}

}  // namespace pftest
