#include "ZVKits/ZVFoundation/ZVPlatform.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace ZVPlatform {

double monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

pf::Date now() {
    using namespace std::chrono;
    return pf::Date(duration<double>(system_clock::now().time_since_epoch()).count());
}

bool isMainThread() { return ::getpid() == pid_t(::syscall(SYS_gettid)); }

std::optional<std::string> currentThreadName() {
    char buf[64] = {0};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return std::nullopt;
    return std::string(buf);
}

}  // namespace ZVPlatform

#include "foundation/Bundle.h"
#include "foundation/Device.h"

namespace ZVPlatform {

std::string bundleName() { return pf::Bundle::main().bundleName(); }
std::string bundleVersion() { return pf::Bundle::main().bundleVersion(); }
std::string deviceModel() { return pf::Device::current().model(); }
std::string systemVersion() { return pf::Device::current().systemVersion(); }

}  // namespace ZVPlatform
