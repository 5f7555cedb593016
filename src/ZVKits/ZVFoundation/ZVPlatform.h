// The few platform facts the kit's lowest helpers read: the clock and the current thread.
// Kept in one place so the logger and the profiler stay cheap to call from any thread.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Date.h"

namespace ZVPlatform {

double monotonic();  // seconds, from the installed pf::Clock
pf::Date now();      // wall time, from the installed pf::Clock
bool isMainThread();
// The current thread's name; nullopt when the thread has no name at all.
std::optional<std::string> currentThreadName();

}  // namespace ZVPlatform

namespace ZVPlatform {
// What the log and crash headers name: the bundle's "CFBundleName" and "CFBundleVersion", the
// device model and the system version.
std::string bundleName();
std::string bundleVersion();
std::string deviceModel();
std::string systemVersion();
}  // namespace ZVPlatform
