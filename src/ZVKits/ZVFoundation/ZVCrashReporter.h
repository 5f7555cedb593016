// Records fatal events: the signals SIGABRT, SIGBUS, SIGFPE, SIGILL and SIGSEGV, and uncaught
// exceptions (a C++ exception that reaches std::terminate). Each event appends a record (header
// plus pretty-printed JSON) to "ZVCrashLog.txt" in "ZVCrashLog" under Application Support and
// keeps the last record of each kind, and the time of the last one, as enciphered settings
// entries. SIGPIPE is ignored, not recorded.
//
// A signal handler may only use async-signal-safe calls, so it walks the stack with the unwinder
// set up at install() (no backtrace(), no allocation), writes each frame as its module and
// offset, writes the file record with write() from buffers prepared at install() and leaves a
// pending note; the settings entries and the function names of the stack lines are brought up
// to date from that note at the next start. A second thread that crashes while the record is
// being written waits for it, so the record is always whole. Every thread the application
// starts has a signal stack of its own (pf::Thread::installSignalStack), so a stack overflow is
// recorded too.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Date.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class ZVCrashReporter : public pf::Object {
public:
    // What an uncaught exception leaves: each part is recorded only when present.
    struct ExceptionInfo {
        std::string name;
        std::string reason;
        pf::Value userInfo;
        pf::Array callStack;
    };

    static ZVCrashReporter& sharedInstance();

    // The cut, demangled symbol lines of the current call stack (depth capped at 128).
    static pf::Array callstack(int depth);
    static void printCallstackWithCallstack(const pf::Array& callstack);
    static void printCallstack(int depth);
    // One backtrace symbol line cut to the function it names, demangled ("module(_Z3foov+0x1a)
    // [0x...]" gives "foo()"); a line naming no function stays whole.
    static std::string cutSymbolLine(const std::string& line);

    void saveException(const ExceptionInfo& exception);
    void saveSignal(int signal, void* info);
    void saveInfo(const pf::Dictionary& record);

    std::string getCrashLogPath() const { return logPath_; }
    std::string getCrashLogSNAPSHOT() const;  // signal record, then exception record
    void clearCrashLogSNAPSHOT();
    std::optional<pf::Date> getCrashLogCreateDate() const;

    void install();
    // Gives the calling thread a signal stack of its own, so a stack overflow on it can still be
    // recorded (install() does this for its own thread; pf::Thread and the dispatch workers
    // have theirs already).
    static void installAlternateStackForCurrentThread();
    bool installed() const { return installed_; }

    // Takes the records that signal handlers left since the last start into the settings entries.
    void syncPendingRecords();

    // The key string of the crash snapshot entries, a configuration value: the environment
    // (K5_CRASH_SNAPSHOT_KEY), then the standard settings store ("CrashSnapshotKey"), then the
    // built-in default.
    static std::string crashSnapshotKey();
    static constexpr const char* kDefaultCrashSnapshotKey = "plmoknijb;";

    static constexpr const char* kKeyOfCrashLogCreateDate = "kKeyOfCrashLogCreateDate";
    static constexpr const char* kKeyOfCrashLogSignal = "kKeyOfCrashLogSignal";
    static constexpr const char* kKeyOfCrashLogException = "kKeyOfCrashLogException";
    static constexpr const char* kCrashLogFileName = "ZVCrashLog.txt";
    static constexpr size_t kMaxLogFileSize = 512000;

    ZVCrashReporter();
    ~ZVCrashReporter() override;

private:
    std::string recordText(const pf::Dictionary& record, const std::string& time) const;

    std::string logPath_;
    bool installed_ = false;
};
