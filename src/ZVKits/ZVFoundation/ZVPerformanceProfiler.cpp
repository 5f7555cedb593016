/*
 * Measures the time on the platform's monotonic clock from construction, or from the last restart,
 * to destruction, and prints a console banner when more than half a second has passed. snap does
 * nothing, so snapAndRestart only restarts the watch.
 */
#include "ZVKits/ZVFoundation/ZVPerformanceProfiler.h"

#include <cstdio>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVPlatform.h"

ZVPerformanceProfiler::ZVPerformanceProfiler(std::string desc)
    : begin_(ZVPlatform::monotonic()), desc_(desc.empty() ? "unknown" : std::move(desc)) {}

// The elapsed seconds are printed with four decimals, e.g. 0.7312. A run of 0.5 s or less prints
// nothing.
ZVPerformanceProfiler::~ZVPerformanceProfiler() {
    double elapsed = ZVPlatform::monotonic() - begin_;
    if (elapsed > 0.5) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "######################################################\r\n"
                      "#    这个请求的时间有点长 = %2.4f秒，注意下!!!!!!!!!    #\r\n"
                      "#####################################################",
                      elapsed);
        ZVConsole::write(line);
    }
}

void ZVPerformanceProfiler::restart() { begin_ = ZVPlatform::monotonic(); }

void ZVPerformanceProfiler::snap(const std::string&) {}

void ZVPerformanceProfiler::snapAndRestart(const std::string& label) {
    snap(label);
    restart();
}
