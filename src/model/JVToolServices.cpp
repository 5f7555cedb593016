/*
 * Holds the one installed JVToolServices behind a mutex. current() returns a copy of the pointer,
 * null until install() gives one, and JVTool checks for that null before each call.
 */
#include "model/JVToolServices.h"

#include <mutex>

namespace {

std::mutex& servicesLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<JVToolServices>& installed() {
    static std::shared_ptr<JVToolServices>& services = *new std::shared_ptr<JVToolServices>();
    return services;
}

}  // namespace

std::shared_ptr<JVToolServices> JVToolServices::current() {
    std::lock_guard lock(servicesLock());
    return installed();
}

void JVToolServices::install(std::shared_ptr<JVToolServices> services) {
    std::lock_guard lock(servicesLock());
    installed() = std::move(services);
}
