// The main run loop driven from GLib: performs from other threads, timers at their date without
// spinning, descriptor sources.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "HostFixture.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace {

using GLibRunLoop = HostFixture;

// Turns GLib until `done`, counting the turns; a fallback wake-up keeps a broken source from
// hanging the test.
int iterateUntil(const std::function<bool()>& done, double guardSeconds = 10) {
    bool expired = false;
    guint guard = g_timeout_add(guint(guardSeconds * 1000), [](gpointer p) -> gboolean {
        *static_cast<bool*>(p) = true;
        return G_SOURCE_REMOVE;
    }, &expired);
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
    auto timer = pf::Timer::scheduled(0.2, false, [&](pf::Timer&) { firedAt = pf::Clock::current().monotonic(); },
                                      pf::RunLoop::main());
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

}  // namespace
