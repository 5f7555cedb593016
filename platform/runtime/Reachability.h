// Whether the network can be reached, and how: 0 none, 1 Wi-Fi, 2 cellular. Tests and the host
// set the status; on Linux refresh() reads it from the routing table (a default route means
// Wi-Fi; Linux is never cellular). A change posts NetworkStatusChangedNotification (object: the
// Reachability) on the thread that made it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/runtime/Timer.h"

namespace pf {

inline constexpr char NetworkStatusChangedNotification[] = "NetworkStatusChangedNotification";

class Reachability : public Object {
public:
    enum Status : int32_t { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    static Reachability& shared();

    // Read from the routing table on first use unless set before.
    Status currentStatus();
    bool isReachable() { return currentStatus() != NotReachable; }
    void setStatus(Status status);
    // Re-reads /proc/net/route and sets the status from it.
    Status refresh();
    // Refreshes on the calling thread's loop when the kernel reports a change; stopMonitoring ends it.
    void startMonitoring(double interval = 5.0);
    void stopMonitoring();

    // A default route (destination 00000000) on an interface that is up.
    static Status statusFromRouteTable(const std::string& procNetRoute);

    Reachability();

private:
    std::atomic<int32_t> status_{-1};
    std::mutex mutex_;
    Ref<Timer> monitor_;
};

}  // namespace pf
