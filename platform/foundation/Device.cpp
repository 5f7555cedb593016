/*
 * Describes the one device the process runs as. The kernel release and machine name are read once
 * from uname at construction and never change, so they need no lock; the model name and the
 * short-screen flag can change at run time and are read and written under the mutex.
 */
#include "pf/foundation/Device.h"

#include <cstdlib>
#include <cstring>

#include <sys/utsname.h>

namespace pf {

Device& Device::current() {
    static Device* device = new Device;  // used until the end of the process
    return *device;
}

Device::Device() {
    struct utsname u;
    // When uname fails, the version and machine strings stay empty.
    if (::uname(&u) == 0) {
        systemVersion_ = u.release;
        machine_ = u.machine;
    }
    const char* env = std::getenv("PF_SHORT_SCREEN");
    // Only the exact value "1" turns on the short screen.
    shortScreen_ = env && std::strcmp(env, "1") == 0;
}

std::string Device::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

void Device::setModel(std::string model) {
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
}

std::string Device::systemVersion() const { return systemVersion_; }
std::string Device::machine() const { return machine_; }

float Device::screenHeight() const { return isShortScreen() ? 480.0f : 568.0f; }

bool Device::isShortScreen() const {
    std::lock_guard lock(mutex_);
    return shortScreen_;
}

void Device::setShortScreen(bool shortScreen) {
    std::lock_guard lock(mutex_);
    shortScreen_ = shortScreen;
}

}  // namespace pf
