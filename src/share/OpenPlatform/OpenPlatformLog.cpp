/*
 * Writes the share library's debug lines to standard error. A process-wide atomic switch gates
 * every call, and each line gets a local timestamp and a short form of the calling thread's name.
 */
#include "share/OpenPlatform/OpenPlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"

namespace {
std::atomic<bool> gLogOn{false};

std::string currentThreadName() {
    char name[32] = {0};
#ifdef __linux__
    // Only Linux asks for the thread's name. Elsewhere, or when the call fails, the name stays
    // empty and the line shows "null".
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
#endif
    return name;
}
}  // namespace

namespace OpenPlatformLogging {
bool isOn() { return gLogOn.load(); }
void switchOn() { gLogOn.store(true); }

std::string lineFor(const std::string& message, const std::string& threadName) {
    std::time_t t = static_cast<std::time_t>(pf::Clock::current().now().timeIntervalSince1970());
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // A name of five or more characters is cut to four: "worker" shows as "work", while "main"
    // stays whole.
    std::string thread = threadName.empty() ? "null" : threadName.size() >= 5 ? threadName.substr(0, 4) : threadName;
    return std::string(stamp) + "[" + thread + "]: " + message + "\r\n";
}
}  // namespace OpenPlatformLogging

void OpenPlatformLog(const char* format, ...) {
    if (!gLogOn.load()) return;
    va_list args;
    va_start(args, format);
    std::string message = pf::vformat(format, args);
    va_end(args);
    std::string line = OpenPlatformLogging::lineFor(message, currentThreadName());
    std::fwrite(line.data(), 1, line.size(), stderr);
}
