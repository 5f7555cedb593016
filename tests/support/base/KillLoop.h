// Kill tests of stores: a forked child writes into a store in a loop and reports each write
// that returned; the parent kills it with SIGKILL after a random moment, then opens the store
// and checks that it reads and holds every reported write. Repeated over the same files, so
// later rounds also open what earlier kills left behind.
//
//   pftest::killLoop(40, [&](int64_t i) { return store.set(i); },       // in the child
//                    [&](int64_t last) { EXPECT_GE(openAndRead(), last); });  // in the parent
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace pftest {

struct KillLoopOptions {
    int rounds = 40;
    int minDelayUs = 200;             // the child is killed this long after it starts, at least...
    int maxDelayUs = 40000;           // ...and at most
    int64_t writesPerChild = 100000;  // a child that is never killed stops by itself
    uint32_t seed = 20240611;
};

// `write(i)` runs in the child for i = first, first + 1, ... and answers whether write i
// returned successfully (the child stops at the first failure). `check(last)` runs in the
// parent after each kill with the highest i reported, or -1 before the first; the next child
// goes on from last + 1. Answers the number of writes reported over all rounds.
inline int64_t killLoop(const std::function<bool(int64_t)>& write, const std::function<void(int64_t)>& check,
                        KillLoopOptions options = {}) {
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<int> delay(options.minDelayUs, options.maxDelayUs);
    int64_t last = -1;
    int64_t reported = 0;
    for (int round = 0; round < options.rounds; ++round) {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return reported;
        }
        pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork";
            return reported;
        }
        if (child == 0) {
            ::close(fds[0]);
            for (int64_t i = last + 1; i <= last + options.writesPerChild; ++i) {
                if (!write(i)) ::_exit(3);
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // The moment of the kill is the point of the test, not a wait for something to happen.
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int64_t i;
        while (::read(fds[0], &i, sizeof i) == sizeof i) {
            if (i > last) last = i;
            ++reported;
        }
        ::close(fds[0]);
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "a write failed in the child (exit " << WEXITSTATUS(status) << ") after write " << last;
            return reported;
        }
        check(last);
        if (::testing::Test::HasFatalFailure()) return reported;
    }
    return reported;
}

}  // namespace pftest
