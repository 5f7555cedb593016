/*
 * Tests Reachability in three ways: turning routing-table text into a status, posting a change
 * notification only when the status really differs, and monitoring. Monitoring registers one wait
 * descriptor on the current run loop instead of a timer. The shared instance carries its status
 * from one test to the next.
 */
#include <gtest/gtest.h>

#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/NetworkStatus.h"

using pf::Reachability;

// Each case is the header line followed by its rows. Only the first case yields ReachableViaWiFi.
// A table with only the header, an empty string, an unparsable row, or the row marked down all
// yield NotReachable.
TEST(Reachability, StatusFromTheRoutingTable) {
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct {
        const char* rows;
        Reachability::Status status;
    } cases[] = {
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         Reachability::ReachableViaWiFi},
        {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", Reachability::NotReachable},
        {"wlan0\t00000000\t0102A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n", Reachability::NotReachable},  // down
        {"", Reachability::NotReachable},
        {"garbage line\n", Reachability::NotReachable},
    };
    // Streaming the rows labels any failed expectation with the input that produced it.
    for (const auto& c : cases) EXPECT_EQ(Reachability::statusFromRouteTable(header + c.rows), c.status) << c.rows;
    EXPECT_EQ(Reachability::statusFromRouteTable(""), Reachability::NotReachable);
}

TEST(Reachability, SettingTheStatusPostsOnlyOnAChange) {
    const pftest::NetworkStatus asFound;
    auto& r = Reachability::shared();
    // Putting the status in a known state before subscribing makes the first observed call below a
    // no-change call, which must not post.
    r.setStatus(Reachability::NotReachable);
    int posts = 0;
    pf::Value object;
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(pf::NetworkStatusChangedNotification, {},
                                                                            [&](const pf::Notification& n) {
                                                                                ++posts;
                                                                                object = n.object();
                                                                            });
    r.setStatus(Reachability::NotReachable);
    EXPECT_EQ(posts, 0);
    r.setStatus(Reachability::ReachableViaWWAN);
    EXPECT_EQ(posts, 1);
    // The notification's object is the shared Reachability itself.
    EXPECT_EQ(object.asObject().get(), &r);
    EXPECT_EQ(r.currentStatus(), Reachability::ReachableViaWWAN);
    EXPECT_TRUE(r.isReachable());
    r.setStatus(Reachability::ReachableViaWiFi);
    EXPECT_EQ(posts, 2);
}

TEST(Reachability, RefreshReadsTheMachinesRoutesAndIsNeverCellular) {
    // The result depends on the real machine, so the test checks only that refresh never reports
    // ReachableViaWWAN.
    EXPECT_NE(Reachability::shared().refresh(), Reachability::ReachableViaWWAN);
}

// A program at rest is not woken to re-read an unchanged routing table: monitoring listens to
// the kernel's notices on a descriptor and schedules no timer.
TEST(Reachability, MonitoringWaitsForTheKernelsNoticesWithoutATimer) {
    auto& r = Reachability::shared();
    auto& loop = pf::RunLoop::current();
    const size_t timersBefore = loop.timers().size(), descriptorsBefore = loop.waitDescriptors().size();
    // Although an interval of 0.5 is passed, no timer is added. Only one descriptor is registered.
    r.startMonitoring(0.5);
    EXPECT_EQ(loop.timers().size(), timersBefore);
    EXPECT_EQ(loop.waitDescriptors().size(), descriptorsBefore + 1);
    r.startMonitoring(0.5);  // again: the first listener is replaced, not doubled
    EXPECT_EQ(loop.waitDescriptors().size(), descriptorsBefore + 1);
    // Stopping removes the descriptor, which brings the count back to where it started.
    r.stopMonitoring();
    EXPECT_EQ(loop.waitDescriptors().size(), descriptorsBefore);
}
