// The main run loop driven from GLib: performs from other threads, timers at their date without
// spinning, descriptor sources.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace {

// These tests count GLib's wake-ups. A web engine an earlier test of the process used goes on
// waking the main context from its own threads for a moment after its page and web process are
// gone (tens of milliseconds), and would count as ours; so each starts once the context has been
// quiet for a tenth of a second.
class GLibRunLoop : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(quiet(0.1, 10)) << "something kept waking GLib";
    }
    // Turns GLib until `seconds` pass without a wake-up, for at most `limit` seconds.
    static bool quiet(double seconds, double limit) {
        const double end = pf::Clock::current().monotonic() + limit;
        while (pf::Clock::current().monotonic() < end) {
            bool elapsed = false;
            const guint timer = g_timeout_add(
                guint(seconds * 1000),
                [](gpointer p) -> gboolean {
                    *static_cast<bool*>(p) = true;
                    return G_SOURCE_REMOVE;
                },
                &elapsed);
            g_main_context_iteration(nullptr, TRUE);
            if (elapsed) return true;
            g_source_remove(timer);
        }
        return false;
    }
};

// Turns GLib until `done`, counting the turns; a fallback wake-up keeps a broken source from
// hanging the test.
int iterateUntil(const std::function<bool()>& done, double guardSeconds = 10) {
    bool expired = false;
    guint guard = g_timeout_add(
        guint(guardSeconds * 1000),
        [](gpointer p) -> gboolean {
            *static_cast<bool*>(p) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    int turns = 0;
    while (!done() && !expired) {
        g_main_context_iteration(nullptr, TRUE);
        ++turns;
    }
    if (!expired) g_source_remove(guard);
    return expired ? -1 : turns;
}

TEST_F(GLibRunLoop, PerformsFromAnotherThreadRunInOrder) {
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) pf::RunLoop::main().perform([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    ASSERT_GE(iterateUntil([&] { return seen.size() == 50; }), 0);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(GLibRunLoop, TimerFiresAtItsDateWithoutSpinning) {
    const double start = pf::Clock::current().monotonic();
    double firedAt = 0;
    auto timer = pf::Timer::scheduled(
        0.2, false, [&](pf::Timer&) { firedAt = pf::Clock::current().monotonic(); }, pf::RunLoop::main());
    const int turns = iterateUntil([&] { return firedAt > 0; });
    ASSERT_GE(turns, 0) << "the timer never fired";
    EXPECT_GE(firedAt - start, 0.2);
    EXPECT_LT(firedAt - start, 0.2 + 0.15);
    // Waiting sleeps in poll until the fire date: a handful of turns, not thousands.
    EXPECT_LE(turns, 10);
}

TEST_F(GLibRunLoop, DescriptorSourcesAreWatched) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    auto id = pf::RunLoop::main().addFdSource(fds[0], true, false, [&](bool readable, bool) {
        char buf[16];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
    });
    std::thread writer([&] {
        ssize_t n = ::write(fds[1], "ping", 4);
        (void)n;
    });
    ASSERT_GE(iterateUntil([&] { return got == "ping"; }), 0);
    writer.join();
    pf::RunLoop::main().removeFdSource(id);
    // A removed source is no longer among what GLib is asked to poll.
    iterateUntil([] { return true; });
    for (const auto& d : pf::RunLoop::main().waitDescriptors()) EXPECT_NE(d.fd, fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
}

// A turn of the run loop leaves GLib nothing to do: GLib is not woken again by the turn itself
// (taking the source's descriptors out of its poll and back, as it does around a source that may
// not recurse, would wake it once more for nothing after every turn). So after a turn GLib's next
// blocking iteration sleeps until its next source is due.
TEST_F(GLibRunLoop, ATurnDoesNotWakeGLibAgain) {
    bool ran = false;
    std::thread([&] { pf::RunLoop::main().perform([&] { ran = true; }); }).join();
    ASSERT_GE(iterateUntil([&] { return ran; }), 0);
    bool due = false;
    guint later = g_timeout_add(
        30,
        [](gpointer p) -> gboolean {
            *static_cast<bool*>(p) = true;
            return G_SOURCE_REMOVE;
        },
        &due);
    g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE(due) << "GLib's iteration returned before anything was due";
    if (!due) g_source_remove(later);
}

// A GLib loop turned inside a turn of the run loop (a synchronous wait on the web engine) runs
// GTK's sources only: the run loop's performs wait for the outer turn to end, and its descriptors,
// ready as they are, do not make the inner loop spin.
TEST_F(GLibRunLoop, ANestedGLibLoopInsideATurnLeavesTheRunLoopAlone) {
    std::vector<std::string> order;
    int innerTurns = 0;
    pf::RunLoop::main().perform([&] {
        order.push_back("outer begins");
        std::thread([&] { pf::RunLoop::main().perform([&] { order.push_back("handed over meanwhile"); }); }).join();
        pf::RunLoop::main().perform([&] { order.push_back("queued by the turn"); });
        bool due = false;
        g_timeout_add(
            50,
            [](gpointer p) -> gboolean {
                *static_cast<bool*>(p) = true;
                return G_SOURCE_REMOVE;
            },
            &due);
        while (!due) {
            g_main_context_iteration(nullptr, TRUE);
            ++innerTurns;
        }
        order.push_back("outer ends");
    });
    ASSERT_GE(iterateUntil([&] { return order.size() == 4; }), 0);
    EXPECT_EQ(order,
              (std::vector<std::string>{"outer begins", "outer ends", "handed over meanwhile", "queued by the turn"}));
    EXPECT_LE(innerTurns, 3);
}

}  // namespace
