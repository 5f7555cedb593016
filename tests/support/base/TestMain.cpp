// The main() of every test program: each test runs in a process of its own with its own fresh
// application home (so no test sees another's settings, stores, files or process-wide state) and
// SIGPIPE is ignored as in the application; no host name but loopback's resolves, and the
// application's services point at a closed port of this machine until a test points them at its
// own server (LoopbackOnly.cpp). The build's time factor stretches every real-time guard of
// RunLoop::runUntil (the sanitizer build runs several times slower; what the tests wait for stays
// a condition).
//
// CTest runs a program once for a group of tests ("--pf_each=A.x:A.y"); the program loads once
// and forks one child per test. Loading a test program (a hundred to two hundred libraries, each
// relocated) costs more than most tests, so a child forked from the loaded program saves that for
// all but the first test of a group, while each test still starts from a process that has run
// nothing. "--pf_list=<file>" writes the groups as CTest's test list.
//
// Run one test by hand as before: `test_x --gtest_filter=Suite.Name`. Without "--pf_each" the
// program runs every test it selects in this one process, one after another over one home (as
// gtest does, `--gtest_shuffle` too): each test then leaves the process as it found it. Around
// every test, in a child of its own or not, the state the process keeps (ProcessState.h: the
// settings store, the network's status, the configuration's overrides, the services installed,
// and what each layer's support watches) is compared after the test's own teardown with what it
// was before: a difference fails the test that left it, naming what changed. The settings store
// and the network's status are then put back, so the tests after it start as they should.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pf/runtime/ProcessExit.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/Environment.h"
#include "support/base/LoopbackOnly.h"
#include "support/base/NetworkStatus.h"
#include "support/base/ProcessState.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/TempDir.h"

namespace {

// Around each test: what the process keeps is compared after the test's teardown (a listener's
// OnTestEnd comes after the fixture is gone) with what it was before the fixture was made, and a
// difference fails the test. Then the settings store and the network's status are put back as
// the test found them, so that what it left fails only itself: a test that leaves the cellular
// network (or none) in place would have a later one ask before playing or downloading, as on a
// phone off Wi-Fi.
class KeepProcessStateAsFound : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        before_ = pftest::ProcessState::take();
        kept_.emplace();
        network_.emplace();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const auto differences = pftest::ProcessState::differences(before_, pftest::ProcessState::take());
        if (!differences.empty()) {
            std::string message = "the test left the process changed (put each back through its scoped form):";
            for (const auto& line : differences) message += "\n  " + line;
            ADD_FAILURE() << message;
        }
        kept_.reset();
        network_.reset();
    }

private:
    pftest::ProcessState::Snapshot before_;
    std::optional<pftest::SettingsAsFound> kept_;
    std::optional<pftest::NetworkStatus> network_;
};

int runSelectedTests() {
    pftest::TempDir home("pfhome");
    setenv("PF_APP_HOME", home.path().c_str(), 1);
    pftest::ProcessState::watchPlatform();
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeepProcessStateAsFound);
    int status = RUN_ALL_TESTS();
    // Background work of the tests ends before their static objects do.
    pf::ProcessExit::stopBackgroundWork(status);
    return status;
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t to = text.find(by, from);
        const std::string part = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!part.empty()) out.push_back(part);
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return out;
}

std::string flagValue(int argc, char** argv, const char* name) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
    return {};
}

int threadCount() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// Waits for a child for at most `seconds`; -1 when it did not end in time (it is then killed with
// everything it started).
int waitFor(pid_t child, double seconds) {
    const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        const int ready = poll(&ended, 1, int(seconds * 1000));
        close(pidfd);
        if (ready == 0) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// One child per named test, one after another.
int runEachInChild(const std::vector<std::string>& names, double timeoutSeconds, char* self) {
    // A thread started before main() would be missing in a forked child; such a program starts
    // each child afresh instead.
    const bool forkable = threadCount() == 1;
    std::vector<std::string> failed;
    for (const auto& name : names) {
        std::fflush(nullptr);
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            // Its own process group, so a child that runs out of time goes with what it started.
            setpgid(0, 0);
            if (!forkable) {
                const std::string filter = "--gtest_filter=" + name;
                char* args[] = {self, const_cast<char*>(filter.c_str()), nullptr};
                execv("/proc/self/exe", args);
                std::perror("execv");
                _exit(127);
            }
            GTEST_FLAG_SET(filter, name);
            int status = runSelectedTests();
            if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
                std::fprintf(stderr, "no test is named %s\n", name.c_str());
                status = 1;
            }
            std::exit(status);
        }
        const int status = waitFor(child, timeoutSeconds);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (status == -1) {
            std::fprintf(stderr, "%s: did not end within %.0f s and was stopped\n", name.c_str(), timeoutSeconds);
            failed.push_back(name);
        } else if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "%s: ended by signal %d (%s) after %.1f s\n", name.c_str(), WTERMSIG(status),
                         strsignal(WTERMSIG(status)), took);
            failed.push_back(name);
        } else if (WEXITSTATUS(status) != 0) {
            failed.push_back(name);
        }
    }
    if (failed.empty()) return 0;
    std::fprintf(stderr, "\n%zu of %zu failed:\n", failed.size(), names.size());
    for (const auto& name : failed) std::fprintf(stderr, "  %s\n", name.c_str());
    return 1;
}

// CTest's list of this program's tests: a test named after its test when it runs alone, after
// its suite (and a part number) when it runs with others, at most `perGroup` to a group.
int writeTestList(const std::string& file, int perGroup, const std::string& label, int timeoutSeconds,
                  const std::string& workingDirectory) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::ofstream out(file + ".tmp", std::ios::trunc);
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        std::vector<std::string> names;
        for (int t = 0; t < suite.total_test_count(); ++t)
            names.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
        const size_t groups = (names.size() + size_t(perGroup) - 1) / size_t(perGroup);
        for (size_t g = 0; g < groups; ++g) {
            const size_t from = g * names.size() / groups, to = (g + 1) * names.size() / groups;
            std::string each, testName;
            for (size_t i = from; i < to; ++i) each += (each.empty() ? "" : ":") + names[i];
            if (to - from == 1) testName = names[from];
            else testName = std::string(suite.name()) + (groups > 1 ? "/" + std::to_string(g + 1) : "");
            // The program stops a test that outlasts its time; CTest's own limit is for the group.
            out << "add_test([==[" << testName << "]==] [==[" << self << "]==] [==[--pf_each=" << each
                << "]==] [==[--pf_timeout=" << timeoutSeconds << "]==])\n"
                << "set_tests_properties([==[" << testName << "]==] PROPERTIES LABELS [==[" << label << "]==] TIMEOUT "
                << timeoutSeconds * int(to - from + 1) << " WORKING_DIRECTORY [==[" << workingDirectory << "]==])\n";
        }
    }
    out.close();
    if (!out) return 1;
    std::filesystem::rename(file + ".tmp", file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    pftest::useThreadSafeEnvironment();
    pftest::resolveLoopbackOnly();
    pftest::pointServicesAtNoServer();
    std::signal(SIGPIPE, SIG_IGN);
    pf::RunLoop::setTimeoutFactor(PF_TEST_TIME_FACTOR);
    ::testing::InitGoogleTest(&argc, argv);
    if (const std::string list = flagValue(argc, argv, "pf_list"); !list.empty())
        return writeTestList(
            list, std::atoi(flagValue(argc, argv, "pf_group").c_str()) ?: 10, flagValue(argc, argv, "pf_label"),
            std::atoi(flagValue(argc, argv, "pf_timeout").c_str()) ?: 120, flagValue(argc, argv, "pf_workdir"));
    if (const std::string each = flagValue(argc, argv, "pf_each"); !each.empty())
        return runEachInChild(split(each, ':'), std::atoi(flagValue(argc, argv, "pf_timeout").c_str()) ?: 120, argv[0]);
    return runSelectedTests();
}
