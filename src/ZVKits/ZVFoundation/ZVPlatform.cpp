/*
 * Forwards to pf for the clock, the main-thread test, thread names and bundle and device facts.
 * The only logic is in currentThreadName, which tells a named thread apart from one still carrying
 * the process's name.
 */
#include "ZVKits/ZVFoundation/ZVPlatform.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "pf/runtime/Clock.h"
#include "pf/runtime/Thread.h"

namespace ZVPlatform {

double monotonic() { return pf::Clock::current().monotonic(); }

pf::Date now() { return pf::Clock::current().now(); }

bool isMainThread() { return pf::Thread::isMainThread(); }

std::optional<std::string> currentThreadName() {
    // A thread nobody named carries the name it inherited from the process.
    static const std::string inherited = [] {
        // Read once per process: the comm of the task whose id equals the process id, which on
        // Linux is the main thread's name. If the file cannot be read, the string stays empty.
        std::ifstream in("/proc/self/task/" + std::to_string(::getpid()) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }();
    std::string name = pf::Thread::currentName();
    // A thread given exactly the process's name also reads as unnamed, and so does an empty name
    // when the comm file was unreadable.
    if (name == inherited) return std::nullopt;
    return name;
}

}  // namespace ZVPlatform

#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"

namespace ZVPlatform {

std::string bundleName() { return pf::Bundle::main().bundleName(); }
std::string bundleVersion() { return pf::Bundle::main().bundleVersion(); }
std::string deviceModel() { return pf::Device::current().model(); }
std::string systemVersion() { return pf::Device::current().systemVersion(); }

}  // namespace ZVPlatform
