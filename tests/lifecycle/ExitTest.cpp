// A program that ends while work is under way must end cleanly: the task engine's requests in
// flight, jobs on the dispatch pool and the statistics tracker's queue may not touch objects that
// static destruction has already taken down.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Quantaflow/DATracker.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "pf/foundation/Crypto.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/ServiceAddress.h"
#include "support/zvkits/ConsoleSink.h"

namespace {

// A port that takes connections and never answers them: requests to it stay in flight.
int silentPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(fd, 64);
    return ntohs(addr.sin_port);
}

// The child's life: start work everywhere, then end while it runs.
[[noreturn]] void workThenExit(int round) {
    const auto api = pftest::pointServiceAt("APIBaseURL", "https://127.0.0.1:" + std::to_string(silentPort()));
    const pftest::LogLevel everyLine(7);
    auto tracker = DATracker::sharedTracker();
    tracker->startTrackerWithAppKey(std::string("exit-test"), std::string("1.0"), std::string("test"));
    for (int i = 0; i < 4; ++i)
        ApiServices::currentDataEngine().startRequestTaskWithUrl(APIBaseURL() + "/info/getInfoDetail.json",
                                                                 DataEngine::GET, pf::Dictionary{{"id", i}}, 30,
                                                                 "JovaResponseParser", pf::Action(), {});
    static std::atomic<int> finished{0};
    for (int i = 0; i < 16; ++i) {
        pf::DispatchQueue::global().async([i] {
            ZVLogDebug("pool job %d", i);
            // Jobs of different lengths, so the end meets some half done.
            for (int k = 0; k <= (i % 4) * 200; ++k) (void)pf::Crypto::sha1Hex(std::string(1000, char('a' + i % 26)));
            ++finished;
        });
        tracker->trackEvent(std::string("event-") + std::to_string(i));
    }
    // The main loop turns until a few of the jobs have ended, more each round, so the end meets
    // the work at different points.
    pf::RunLoop::main().runUntil([round] { return finished >= 2 * (round % 8); }, 10);
    std::exit(0);
}

TEST(ProcessExit, EndingWhileTasksRunNeverCrashes) {
    for (int round = 0; round < 24; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) workThenExit(round);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round << " ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }
}

}  // namespace
