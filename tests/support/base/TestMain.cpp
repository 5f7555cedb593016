// The main() of every test program: each process gets its own fresh application home (so no
// test sees another's settings, stores or files) and SIGPIPE is ignored as in the application.
// The build's time factor stretches every real-time guard of RunLoop::runUntil (the sanitizer
// build runs several times slower; what the tests wait for stays a condition).
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "pf/runtime/ProcessExit.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/TempDir.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    pf::RunLoop::setTimeoutFactor(PF_TEST_TIME_FACTOR);
    ::testing::InitGoogleTest(&argc, argv);
    pftest::TempDir home("pfhome");
    setenv("PF_APP_HOME", home.path().c_str(), 1);
    const int status = RUN_ALL_TESTS();
    // Background work of the tests ends before their static objects do.
    pf::ProcessExit::stopBackgroundWork(status);
    return status;
}
