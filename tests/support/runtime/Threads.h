// Waiting for the program's other threads to come to rest: work done in real time on threads of
// their own (a decoder, a worker) has caught up once they are all asleep, blocked in the kernel
// until something hands them more. A test waits for that instead of sleeping a while.
//
//   clock.advance(0.1);                               // the sink consumed a step
//   ASSERT_TRUE(pftest::waitUntilOtherThreadsRest()); // the decoder has made the next one
#pragma once

#include <sys/types.h>

#include <functional>

namespace pftest {

// Whether the thread of this process is asleep now (its state in /proc).
bool threadAsleep(pid_t tid);
// Whether every thread of this process but the calling one is asleep now.
bool otherThreadsAsleep();
// Waits until every other thread has been asleep for `looks` looks in a row (a look a
// millisecond; at most `seconds` of real time, times RunLoop::timeoutFactor()). True when they
// rest.
bool waitUntilOtherThreadsRest(int looks = 3, double seconds = 2.0);
// Waits for `done` without turning this thread's run loop, to show that work on other threads
// goes on without it (at most `seconds` of real time, times RunLoop::timeoutFactor()). True
// when done.
bool holdUntil(const std::function<bool()>& done, double seconds = 10.0);

}  // namespace pftest
