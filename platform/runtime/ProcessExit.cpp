#include "pf/runtime/ProcessExit.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "pf/foundation/FileManager.h"
#include "pf/runtime/DispatchPool.h"
#include "pf/runtime/Thread.h"

namespace pf::ProcessExit {

namespace {

std::atomic<bool> stopped{false};

void onExit(int status, void*) { stopBackgroundWork(status); }

}  // namespace

void backgroundWorkStarted() {
    static std::once_flag once;
    std::call_once(once, [] { ::on_exit(onExit, nullptr); });
}

void stopBackgroundWork(int status, double graceSeconds) {
    if (stopped.exchange(true)) return;
    // What was written in the background reaches the disk before anything can cut the end short.
    FileManager::finishBackgroundWrites();
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(graceSeconds));
    // Threads first: the task engine hands parsing to the pool, so the pool closes after it.
    const bool threadsEnded = Thread::cancelAllAndWait(deadline);
    const bool jobsEnded = dispatch_detail::closePool(deadline);
    if (threadsEnded && jobsEnded) return;
    std::fflush(nullptr);
    ::_exit(status);
}

void exit(int status) {
    stopBackgroundWork(status);
    std::exit(status);
}

}  // namespace pf::ProcessExit
