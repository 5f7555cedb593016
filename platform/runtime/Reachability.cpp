#include "pf/runtime/Reachability.h"

#include <fstream>
#include <sstream>

#include "pf/runtime/NotificationCenter.h"

namespace pf {

Reachability::Reachability() = default;

Reachability& Reachability::shared() {
    static auto* r = new Ref<Reachability>(make<Reachability>());
    return **r;
}

Reachability::Status Reachability::statusFromRouteTable(const std::string& procNetRoute) {
    std::istringstream in(procNetRoute);
    std::string line;
    std::getline(in, line);   // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        unsigned long f = 0;
        try {
            f = std::stoul(flags, nullptr, 16);
        } catch (...) {
            continue;
        }
        constexpr unsigned long kRouteUp = 0x1;
        if (destination == "00000000" && (f & kRouteUp) && iface != "lo") return ReachableViaWiFi;
    }
    return NotReachable;
}

Reachability::Status Reachability::currentStatus() {
    int32_t s = status_.load();
    if (s < 0) {
        std::lock_guard lock(mutex_);
        s = status_.load();
        if (s < 0) {
            std::ifstream f("/proc/net/route");
            std::stringstream buf;
            buf << f.rdbuf();
            s = statusFromRouteTable(buf.str());
            status_ = s;
        }
    }
    return Status(s);
}

void Reachability::setStatus(Status status) {
    {
        std::lock_guard lock(mutex_);
        if (status_.exchange(status) == status) return;
    }
    NotificationCenter::defaultCenter().post(NetworkStatusChangedNotification, self<Reachability>());
}

Reachability::Status Reachability::refresh() {
    std::ifstream f("/proc/net/route");
    std::stringstream buf;
    buf << f.rdbuf();
    Status s = statusFromRouteTable(buf.str());
    setStatus(s);
    return s;
}

void Reachability::startMonitoring(double interval) {
    stopMonitoring();
    auto timer = Timer::scheduled(interval, true, Action(self<Reachability>(), &Reachability::refresh));
    std::lock_guard lock(mutex_);
    monitor_ = std::move(timer);
}

void Reachability::stopMonitoring() {
    Ref<Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer = std::move(monitor_);
    }
    if (timer) timer->invalidate();
}

}  // namespace pf
