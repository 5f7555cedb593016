/*
 * Holds the process-wide violation handler behind a mutex and sends each failed main-thread check
 * to it, or to a default that prints the place and aborts unless PF_MAIN_THREAD_CHECK is "0".
 */
#include "pf/runtime/MainThread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "pf/runtime/Thread.h"

namespace pf {

namespace {

std::mutex& handlerMutex() {
    // Allocated on the heap and never freed, so a check made during static destruction still finds
    // a live mutex and handler.
    static auto* m = new std::mutex;
    return *m;
}
MainThreadViolationHandler& handler() {
    static auto* h = new MainThreadViolationHandler;
    return *h;
}

void defaultHandler(const char* function, const char* file, int line) {
    std::fprintf(stderr, "main thread check failed: %s (%s:%d) ran on another thread\n", function, file, line);
    const char* env = std::getenv("PF_MAIN_THREAD_CHECK");
    if (env && std::strcmp(env, "0") == 0) return;
    std::abort();
}

}  // namespace

MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler h) {
    std::lock_guard lock(handlerMutex());
    // The old handler is moved out and returned; installing an empty h makes violated() fall back
    // to defaultHandler.
    MainThreadViolationHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

namespace main_thread_detail {

bool onMainThread() { return Thread::isMainThread(); }

void violated(const char* function, const char* file, int line) {
    MainThreadViolationHandler h;
    {
        std::lock_guard lock(handlerMutex());
        // Copied under the lock and called outside it, so a handler may call
        // setMainThreadViolationHandler without deadlocking.
        h = handler();
    }
    if (h) h(function, file, line);
    else defaultHandler(function, file, line);
}

}  // namespace main_thread_detail

}  // namespace pf
