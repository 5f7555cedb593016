// The check that code meant for the main thread runs there: screens, their models and the
// session's setters say so on entry, and a call from any other thread is reported at once
// (instead of as a rare, racy crash much later).
//
//   void RunInfo::setUnreadFansCount(int32_t n) { PF_CHECK_MAIN_THREAD(); ... }
//
// A failed check calls the installed handler; the default one writes the place to standard
// error and aborts, so the crash recorder and every test see it. PF_MAIN_THREAD_CHECK=0 in the
// environment turns it into a message only.
#pragma once

#include <functional>

namespace pf {

using MainThreadViolationHandler = std::function<void(const char* function, const char* file, int line)>;

// Replaces the handler (an empty one restores the default); answers the previous one.
MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler);

namespace main_thread_detail {
bool onMainThread();
void violated(const char* function, const char* file, int line);
}  // namespace main_thread_detail

}  // namespace pf

#define PF_CHECK_MAIN_THREAD()                                                \
    do {                                                                      \
        if (!::pf::main_thread_detail::onMainThread())                        \
            ::pf::main_thread_detail::violated(__func__, __FILE__, __LINE__); \
    } while (0)
