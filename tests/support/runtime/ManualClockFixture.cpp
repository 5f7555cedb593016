/*
 * Installs a manual clock for the fixture's life, remembering which timers already sat on the main
 * loop and, off the main thread, on the calling thread's loop.
 */
#include "support/runtime/ManualClockFixture.h"

#include <algorithm>

namespace pftest {

namespace {

void collect(pf::RunLoop& loop, std::vector<pf::Ref<pf::Timer>>& out) {
    for (auto& t : loop.timers()) out.push_back(t);
}

}  // namespace

ManualClockFixture::ManualClockFixture(pf::Date start)
    : clock_(std::make_shared<pf::ManualClock>(start)), previous_(pf::Clock::currentShared()) {
    collect(pf::RunLoop::main(), timersBefore_);
    if (!pf::RunLoop::current().isMain()) collect(pf::RunLoop::current(), timersBefore_);
    pf::Clock::install(clock_);
}

ManualClockFixture::~ManualClockFixture() {
    std::vector<pf::Ref<pf::Timer>> now;
    collect(pf::RunLoop::main(), now);
    if (!pf::RunLoop::current().isMain()) collect(pf::RunLoop::current(), now);
    for (auto& t : now) {
        // Only timers missing from that snapshot are invalidated, and this happens before the
        // previous clock returns.
        if (std::find(timersBefore_.begin(), timersBefore_.end(), t) == timersBefore_.end()) t->invalidate();
    }
    pf::Clock::install(previous_);
}

}  // namespace pftest
