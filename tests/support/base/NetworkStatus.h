// The network's status (pf::Reachability: none, Wi-Fi, cellular) a test sets for as long as a
// scope lives; the status it found comes back when the scope ends, however the test ended. The
// status is the whole process's: a test left on the cellular network would have a later one
// ask before playing or downloading. A fixture's member, changed by the test as it goes:
//
//   pftest::NetworkStatus network_{pf::Reachability::ReachableViaWiFi};
//   network_.set(pf::Reachability::ReachableViaWWAN);                  // in a test
//
// Made with no status, it only puts back: for a test that sets the status as it goes.
#pragma once

#include "pf/runtime/Reachability.h"

namespace pftest {

class [[nodiscard]] NetworkStatus {
public:
    NetworkStatus() : found_(pf::Reachability::shared().currentStatus()) {}
    explicit NetworkStatus(pf::Reachability::Status status) : NetworkStatus() { set(status); }
    ~NetworkStatus() { set(found_); }
    NetworkStatus(const NetworkStatus&) = delete;
    NetworkStatus& operator=(const NetworkStatus&) = delete;

    // Posts the change (NetworkStatusChangedNotification) as the network would.
    void set(pf::Reachability::Status status) { pf::Reachability::shared().setStatus(status); }

private:
    pf::Reachability::Status found_;
};

}  // namespace pftest
