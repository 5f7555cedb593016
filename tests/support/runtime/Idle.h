// Waiting for the program to have nothing left to do, instead of sleeping. runUntilIdle() turns
// the main run loop until no run loop has work queued or a timer due, no dispatch block is
// waiting or running (the parse queue included), no HTTP transfer is in flight and no task of
// the system is running: from then on nothing happens until time moves or a test acts. A test
// that shows that something did NOT happen runs until idle and then looks.
//
//   screen->reload();
//   pftest::runUntilIdle();                  // the request went out, came back, was shown
//   pftest::fastForwardBy(30.0);             // the 30 s poll fired, its request settled
//
// Both run on the main thread. fastForwardBy needs an installed manual clock (ManualClockFixture,
// UiDriver, ScreenTest): it moves time from one due timer to the next, on every thread's run
// loop, and runs until idle after each step, so work started by a timer settles before the next
// timer fires.
#pragma once

#include <string>
#include <vector>

namespace pf {
class RunLoop;
}

namespace pftest {

struct IdleOptions {
    // Real time allowed before the wait fails the test (it only guards against a hang).
    double timeoutSeconds = 10.0;
    // A task may stay registered on purpose (a forced-update reply keeps its task for good);
    // false waits for everything else.
    bool waitForTasks = true;
    // false: a reply the test keeps the server from sending yet is not waited for (nor the task
    // waiting on it), so a test can show that the client does nothing by itself meanwhile.
    bool waitForTransfers = true;
};

// True once idle; on a time-out the test fails with what was still busy, and false.
bool runUntilIdle(const IdleOptions& options = {});
// What is still in hand now ("run loop performs 2, http transfers 1"), "" when idle.
std::string busyDescription();

// What a loop at rest still watches that could wake it by itself: a network socket (a kept-alive
// connection the server closes some seconds later) or an armed timer descriptor. Empty when the
// loop would sleep until time moves, input arrives or another thread hands it work.
std::vector<std::string> wakeSourcesAtRest(pf::RunLoop& loop);

// Advances the manual clock by `seconds` as described above; fails the test without a manual clock.
void fastForwardBy(double seconds, const IdleOptions& options = {});

}  // namespace pftest
