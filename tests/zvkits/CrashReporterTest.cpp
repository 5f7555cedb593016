#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVCrashReporter.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Thread.h"
#include "support/base/SettingsAsFound.h"

namespace fs = std::filesystem;

// Exported, so the recorded stack names them.
extern "C++" __attribute__((noinline)) void zvCrashTestSegv(int depth) {
    if (depth > 0) {
        zvCrashTestSegv(depth - 1);
        asm volatile("");
        return;
    }
    // An unmapped address that is not null, so sanitizer builds fault for real too.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// Recurses until the stack is gone: the point of the test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
extern "C++" __attribute__((noinline)) int zvCrashTestOverflow(int depth) {
    volatile char frame[512];
    frame[depth % 512] = char(depth);
    return zvCrashTestOverflow(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

extern "C++" __attribute__((noinline)) void zvCrashTestThrow() { throw std::runtime_error("boom in task"); }

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string logFile() { return ZVSandbox::appSupportPath() + "/ZVCrashLog/ZVCrashLog.txt"; }

// Runs `body` in a forked child with the recorder installed; answers the child's wait status.
// The child crashes on a device without crash records: what an earlier test's child left in
// this process's home goes first.
template <class F>
int runCrashingChild(F body) {
    fs::remove(logFile());
    pid_t pid = fork();
    if (pid == 0) {
        ZVCrashReporter::sharedInstance();
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The next start reads the settings the child wrote from the disk, and brings the records up
    // to date from what the handler wrote: this process asks for both when it loaded the
    // settings or made the recorder already (an earlier test of the process).
    pf::UserDefaults::resetStandard();
    ZVCrashReporter::sharedInstance().syncPendingRecords();
    return status;
}

struct Record {
    std::string header;
    pf::Value json;
    std::string text;
};

// Splits the crash log into its records.
std::vector<Record> records(const std::string& log) {
    std::vector<Record> out;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find("\r\n\r\n\r\n", pos);
        if (end == std::string::npos) break;
        std::string text = log.substr(pos, end + 6 - pos);
        size_t body = text.find("\r\n\r\n");
        Record r;
        r.header = text.substr(0, body);
        r.json = pf::Json::parse(std::string_view(text).substr(body + 4, end - pos - body - 4)).value_or(pf::Value());
        r.text = text;
        out.push_back(r);
        pos = end + 6;
    }
    return out;
}

}  // namespace

TEST(ZVCrashReporter, SegmentationFaultLeavesASignalRecord) {
    const pftest::SettingsAsFound settings;  // the records the crash left
    int status = runCrashingChild([] { zvCrashTestSegv(3); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // The next start brings the entries up to date from what the handler wrote.
    ZVCrashReporter& reporter = ZVCrashReporter::sharedInstance();
    auto recs = records(readFile(logFile()));
    ASSERT_EQ(recs.size(), 1u);
    const Record& r = recs[0];
    EXPECT_EQ(r.header.rfind("# Application: ", 0), 0u);
    EXPECT_NE(r.header.find("\r\n# Version: "), std::string::npos);
    EXPECT_NE(r.header.find("\r\n# Device: "), std::string::npos);
    EXPECT_NE(r.header.find("\r\n# System: "), std::string::npos);
    EXPECT_NE(r.header.find("\r\n# Time: "), std::string::npos);
    EXPECT_EQ(r.json["type"], pf::Value("signal"));
    EXPECT_EQ(r.json["code"], pf::Value(11));
    const pf::Value& stack = r.json["info"]["callStack"];
    ASSERT_TRUE(stack.isArray());
    EXPECT_GT(stack.count(), 0u);
    EXPECT_LE(stack.count(), 32u);
    bool named = false;
    for (const auto& line : *stack.asArray()) {
        EXPECT_EQ(line.stringValue().rfind("_Z", 0), std::string::npos) << "not demangled: " << line.stringValue();
        EXPECT_FALSE(line.stringValue().empty());
        if (line.stringValue() == "zvCrashTestSegv(int)") named = true;
    }
    EXPECT_TRUE(named) << pf::Json::write(stack, true);
    // The file holds the platform's pretty JSON form.
    EXPECT_EQ(r.text.substr(r.text.find("\r\n\r\n") + 4), pf::Json::write(r.json, true) + "\r\n\r\n\r\n");
    // Rewritten with the names, it is still the user's alone.
    EXPECT_EQ(unsigned(fs::status(logFile()).permissions() & fs::perms::all), 0600u);

    EXPECT_TRUE(reporter.getCrashLogCreateDate());
    EXPECT_EQ(reporter.getCrashLogSNAPSHOT(), r.text);
}

TEST(ZVCrashReporter, TwoThreadsCrashingAtOnceLeaveOneCompleteRecord) {
    const pftest::SettingsAsFound settings;  // the records the crash left
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::error_code ec;
        fs::remove(logFile(), ec);
        int status = runCrashingChild([] {
            std::atomic<int> ready{0};
            auto crash = [&] {
                ++ready;
                while (ready < 2) {
                }
                zvCrashTestSegv(2);
            };
            std::thread a(crash), b(crash);
            a.join();
            b.join();
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        const std::string log = readFile(logFile());
        auto recs = records(log);
        ASSERT_EQ(recs.size(), 1u) << log;
        EXPECT_EQ(recs[0].json["code"], pf::Value(11));
        EXPECT_GT(recs[0].json["info"]["callStack"].count(), 0u);
        // Nothing after the record: the second thread wrote nothing of its own.
        EXPECT_EQ(recs[0].text, log);
        ZVCrashReporter::sharedInstance().syncPendingRecords();
    }
}

TEST(ZVCrashReporter, StackOverflowIsRecordedOnTheSignalStack) {
    const pftest::SettingsAsFound settings;  // the records the crash left
    int status = runCrashingChild([] { zvCrashTestOverflow(0); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    ZVCrashReporter::sharedInstance();
    auto recs = records(readFile(logFile()));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].json["code"], pf::Value(11));
    EXPECT_LE(recs[0].json["info"]["callStack"].count(), 32u);
}

TEST(ZVCrashReporter, AStackOverflowOnAnApplicationThreadIsRecordedToo) {
    const pftest::SettingsAsFound settings;  // the records the crash left
    int status = runCrashingChild([] {
        auto worker = pf::Thread::start("worker");
        worker->perform([] { zvCrashTestOverflow(0); });
        for (;;) pause();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    auto recs = records(readFile(logFile()));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].json["code"], pf::Value(11));
}

TEST(ZVCrashReporter, UncaughtExceptionLeavesExceptionThenAbortRecords) {
    const pftest::SettingsAsFound settings;  // the records the crash left
    // The test framework would catch it; nothing catches it past a noexcept frame.
    int status = runCrashingChild([]() noexcept { zvCrashTestThrow(); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);

    ZVCrashReporter& reporter = ZVCrashReporter::sharedInstance();
    auto recs = records(readFile(logFile()));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].json["type"], pf::Value("exception"));
    EXPECT_EQ(recs[0].json["code"], pf::Value(0));
    EXPECT_EQ(recs[0].json["info"]["name"], pf::Value("std::runtime_error"));
    EXPECT_EQ(recs[0].json["info"]["reason"], pf::Value("boom in task"));
    EXPECT_FALSE(recs[0].json["info"].has("userInfo"));
    EXPECT_TRUE(recs[0].json["info"]["callStack"].isArray());
    EXPECT_EQ(recs[1].json["type"], pf::Value("signal"));
    EXPECT_EQ(recs[1].json["code"], pf::Value(6));

    EXPECT_EQ(reporter.getCrashLogSNAPSHOT(), recs[1].text + recs[0].text);
    auto date = reporter.getCrashLogCreateDate();
    ASSERT_TRUE(date);

    reporter.clearCrashLogSNAPSHOT();
    EXPECT_EQ(reporter.getCrashLogSNAPSHOT(), "");
    EXPECT_EQ(reporter.getCrashLogCreateDate(), date);
}

TEST(ZVCrashReporter, ExceptionEscapingAThreadIsRecorded) {
    const pftest::SettingsAsFound settings;  // the records the crash left
    int status = runCrashingChild([] {
        std::thread t([] { throw std::logic_error("from a worker"); });
        t.join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    ZVCrashReporter::sharedInstance();
    auto recs = records(readFile(logFile()));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].json["info"]["name"], pf::Value("std::logic_error"));
    EXPECT_EQ(recs[0].json["info"]["reason"], pf::Value("from a worker"));
}

TEST(ZVCrashReporter, SigpipeIsIgnoredNotRecorded) {
    fs::remove(logFile());  // an earlier test's crash records
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a fresh process has it; installing must ignore it
        // (in place already when an earlier test of this process made the recorder)
        ZVCrashReporter::sharedInstance().install();
        raise(SIGPIPE);
        int fds[2];
        if (pipe(fds) == 0) {
            close(fds[0]);
            (void)!write(fds[1], "x", 1);  // EPIPE, no signal death
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ZVCrashReporter::sharedInstance();
    EXPECT_FALSE(fs::exists(logFile()) && fs::file_size(logFile()) > 0);
}

TEST(ZVCrashReporter, OversizedLogStartsAfresh) {
    const pftest::SettingsAsFound settings;  // the record it saves
    ZVCrashReporter& reporter = ZVCrashReporter::sharedInstance();
    fs::create_directories(reporter.getCrashLogPath());
    { std::ofstream(logFile(), std::ios::binary) << std::string(600000, 'o'); }
    reporter.saveSignal(SIGFPE, nullptr);
    std::string log = readFile(logFile());
    auto recs = records(log);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].text, log);
    EXPECT_EQ(recs[0].json["code"], pf::Value(8));
    EXPECT_EQ(reporter.getCrashLogPath(), ZVSandbox::appSupportPath() + "/ZVCrashLog/");
}

TEST(ZVCrashReporter, SymbolLinesAreCutAndDemangled) {
    const struct {
        const char* line;
        const char* cut;
    } cases[] = {
        {"/usr/lib/libzvkits.so(_ZN15ZVCrashReporter7installEv+0x1a) [0x7f00]", "ZVCrashReporter::install()"},
        {"./prog(main+0x10) [0x5500]", "main"},
        {"./prog(+0x1234) [0x5500]", "./prog(+0x1234) [0x5500]"},
        {"0 App 0x0001 -[JVInfo load] + 12", "[JVInfo load]"},
        {"no brackets here", "no brackets here"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZVCrashReporter::cutSymbolLine(c.line), c.cut) << c.line;
}

TEST(ZVCrashReporter, SnapshotKeyIsAConfigurationValue) {
    EXPECT_EQ(ZVCrashReporter::crashSnapshotKey(), "plmoknijb;");
    pf::UserDefaults::standard().setObject(pf::Value("from settings"), "CrashSnapshotKey");
    EXPECT_EQ(ZVCrashReporter::crashSnapshotKey(), "from settings");
    setenv("K5_CRASH_SNAPSHOT_KEY", "from env", 1);
    EXPECT_EQ(ZVCrashReporter::crashSnapshotKey(), "from env");
    unsetenv("K5_CRASH_SNAPSHOT_KEY");
    pf::UserDefaults::standard().removeObjectForKey("CrashSnapshotKey");
}
