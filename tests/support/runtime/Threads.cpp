/*
 * Judges whether this process's threads are asleep by reading each one's state from
 * /proc/self/task. It then waits in real time for that, or for a condition, with deadlines scaled
 * by RunLoop::timeoutFactor().
 */
#include "support/runtime/Threads.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pf/runtime/RunLoop.h"

namespace pftest {

namespace {

// "tid (name) S ...": the state follows the name's closing parenthesis.
bool asleepAt(const std::filesystem::path& task) {
    std::ifstream stat(task / "stat");
    std::string line;
    std::getline(stat, line);
    // rfind is used because a thread name may itself hold a parenthesis; a missing or short line
    // counts as asleep.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return true;  // gone meanwhile
    // Only 'S' counts; any other state letter, running included, means the thread is not at rest.
    return line[close + 2] == 'S';
}

}  // namespace

bool threadAsleep(pid_t tid) { return asleepAt(std::filesystem::path("/proc/self/task") / std::to_string(tid)); }

bool otherThreadsAsleep() {
    const std::string self = std::to_string(::gettid());
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        if (task.path().filename() == self) continue;
        if (!asleepAt(task.path())) return false;
    }
    return true;
}

bool waitUntilOtherThreadsRest(int looks, double seconds) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * pf::RunLoop::timeoutFactor());
    int quiet = 0;
    while (quiet < looks) {
        if (std::chrono::steady_clock::now() > until) return false;
        // One busy look resets the run, so the threads must be seen asleep `looks` times in a row.
        quiet = otherThreadsAsleep() ? quiet + 1 : 0;
        // A look a millisecond: the threads being waited for keep the processor meanwhile.
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

bool holdUntil(const std::function<bool()>& done, double seconds) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * pf::RunLoop::timeoutFactor());
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        // Yields instead of turning the run loop, so nothing queued for this thread runs
        // meanwhile.
        std::this_thread::yield();
    }
    return true;
}

}  // namespace pftest
