#include "pf/runtime/Reachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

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
    std::getline(in, line);  // the column titles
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

namespace {

// A socket that hears the kernel announce route and link changes; -1 where that is refused.
int openRouteNotices() {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The kernel's notices being listened to (the monitor is the one shared Reachability's).
struct Notices {
    std::mutex mutex;
    int fd = -1;
    RunLoop::SourceId source = 0;
    std::shared_ptr<RunLoop> loop;
};

Notices& notices() {
    static auto* n = new Notices();
    return *n;
}

}  // namespace

// Monitoring listens to the kernel's route and link notices on the calling thread's run loop, so
// a program at rest is never woken to re-read an unchanged table; only where that socket is
// refused does it fall back to reading the table every `interval` seconds.
void Reachability::startMonitoring(double interval) {
    stopMonitoring();
    const int fd = openRouteNotices();
    if (fd < 0) {
        auto timer = Timer::scheduled(interval, true, Action(self<Reachability>(), &Reachability::refresh));
        std::lock_guard lock(mutex_);
        monitor_ = std::move(timer);
        return;
    }
    auto loop = RunLoop::currentShared();
    Weak<Reachability> weak = self<Reachability>();
    const auto id = loop->addFdSource(fd, true, false, [weak, fd](bool, bool) {
        // One change comes as several messages; they are read to the end and the table read once.
        char buffer[8192];
        while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
        if (auto r = weak.lock()) r->refresh();
    });
    Notices& n = notices();
    std::lock_guard lock(n.mutex);
    n.fd = fd;
    n.source = id;
    n.loop = std::move(loop);
}

void Reachability::stopMonitoring() {
    Ref<Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer = std::move(monitor_);
    }
    if (timer) timer->invalidate();
    int fd = -1;
    RunLoop::SourceId source = 0;
    std::shared_ptr<RunLoop> loop;
    {
        Notices& n = notices();
        std::lock_guard lock(n.mutex);
        fd = std::exchange(n.fd, -1);
        source = std::exchange(n.source, 0);
        loop = std::move(n.loop);
    }
    if (loop && source) loop->removeFdSource(source);
    if (fd >= 0) close(fd);
}

}  // namespace pf
