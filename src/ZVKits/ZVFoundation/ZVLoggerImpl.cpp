/*
 * Formats leveled log lines, prints them coloured to the console and appends them to a single log
 * file that rolls into one backup once it reaches kRollSize. The C-style ZVLog functions format
 * the printf-style message and drop it when its level is above the logger's level. Otherwise they
 * hand it to writeMessage, which builds the line and passes it to writeLogToFile. writeLogToFile
 * and safeWrite share fd_, fileSize_ and needsRoll_ under the recursive fileHandleLock_. safeWrite
 * flags a roll once a write crosses the limit, and the next writeLogToFile carries the roll out
 * before writing. The month name is cached, and notification observers refresh it under its own
 * lock.
 */
#include "ZVKits/ZVFoundation/ZVLoggerImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVLogRedaction.h"
#include "ZVKits/ZVFoundation/ZVPlatform.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/WriteAll.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"

namespace fs = std::filesystem;

namespace {

// Both tables are indexed by level 0-7, which is why writeMessage rejects any level above 7 before
// indexing them.
constexpr const char* kTags[8] = {"<M>", "<A>", "<C>", "<E>", "<W>", "<N>", "<I>", "<D>"};
constexpr const char* kColours[8] = {"fg255,0,0;",    "fg255,0,0;",   "fg255,0,0;", "fg255,0,0;",
                                     "fg209,57,168;", "fg131,108,8;", "fg0,116,0;", "fg0,0,0;"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Current wall time from the platform clock, split into local calendar fields. If localtime_r
// fails, the zero-initialised struct is returned.
struct tm localNow() {
    time_t t = time_t(ZVPlatform::now().timeIntervalSince1970());
    struct tm tm {};
    localtime_r(&t, &tm);
    return tm;
}

// Thread names of five or more characters are cut to their first four ("worker" gives "work"),
// shorter ones are kept whole, and an unnamed thread reads "null".
std::string threadLabel() {
    if (ZVPlatform::isMainThread()) return "main";
    auto name = ZVPlatform::currentThreadName();
    if (!name) return "null";
    if (name->size() >= 5) return name->substr(0, 4);
    return *name;
}

}  // namespace

namespace {
// Read without making the logger, which would make its folder and file in the home.
std::atomic<ZVLoggerImpl*> madeSharedLogger{nullptr};
}  // namespace

// Created on first use and never deleted. madeSharedLogger is published inside the one-time
// initializer, so ZVLogLevel can later tell whether the logger exists without creating it.
ZVLoggerImpl& ZVLoggerImpl::sharedInstance() {
    static ZVLoggerImpl* shared = [] {
        auto* logger = new ZVLoggerImpl(ZVSandbox::libPath() + "/Logs");
        madeSharedLogger.store(logger);
        return logger;
    }();
    return *shared;
}

ZVLoggerImpl::ZVLoggerImpl(std::string directory)
    : directory_(std::move(directory)), filePath_(directory_ + "/log.txt") {
    pf::Error dirError;
    if (!fs::is_directory(directory_) && !pf::FileManager::createDirectory(directory_, true, &dirError))
        ZVConsole::writef("!!! Create log directory (path: %s) failed, error: %s", directory_.c_str(),
                          dirError.localizedDescription().c_str());
    bool isNew = false;
    if (!fs::exists(filePath_)) {
        // The file is created with mode 0600 and closed at once so that openFile, which opens
        // without O_CREAT, finds it. If creation fails, openFile fails too and fd_ stays -1, so
        // every write is silently dropped.
        int fd = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) ZVConsole::writef("!!! Create log file (path: %s) failed", filePath_.c_str());
        else ::close(fd);
        isNew = true;
    }
    openFile();
    currentMonth_ = currentMonthName();
    if (isNew) writeLogHeader();
    safeWrite("\r\n\r\n######################## Application(V" + ZVPlatform::bundleVersion() +
              ") launched ########################\r\n");
    logLevel_ = 7;
    // Each time-change or activation notification re-reads the month, so lines keep the right
    // month across a month boundary. The observers capture this, and the destructor drops their
    // tokens before closing the file.
    for (const char* name :
         {pf::ApplicationSignificantTimeChangeNotification, pf::ApplicationDidBecomeActiveNotification})
        observers_.push_back(pf::NotificationCenter::defaultCenter().addObserverForName(
            name, {}, [this](const pf::Notification&) { checkDate(); }));
}

ZVLoggerImpl::~ZVLoggerImpl() {
    observers_.clear();
    std::lock_guard lock(fileHandleLock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Opens for writing only and records the current end as fileSize_; a failed open leaves fd_ at -1
// and fileSize_ untouched.
void ZVLoggerImpl::openFile() {
    fd_ = ::open(filePath_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ >= 0) {
        off_t end = ::lseek(fd_, 0, SEEK_END);
        fileSize_ = end < 0 ? 0 : uint64_t(end);
    }
}

// The name is computed before monthLock_ is taken, so the lock guards only the swap.
void ZVLoggerImpl::checkDate() {
    std::string m = currentMonthName();
    std::lock_guard lock(monthLock_);
    currentMonth_ = std::move(m);
}

// tm_mon counts from 0, so March (tm_mon 2) gives month 3 and kMonths[2], "Mar". The range check
// covers values outside 0-11.
std::string ZVLoggerImpl::currentMonthName() const {
    struct tm tm = localNow();
    int month = tm.tm_mon + 1;
    if (month < 1 || month > 12) return "???";
    return kMonths[month - 1];
}

// Day of month and 24-hour time, e.g. "05 14:03:22". writeMessage prepends the month from the
// cached name.
std::string ZVLoggerImpl::currentTime() const {
    struct tm tm = localNow();
    char buf[32];
    std::strftime(buf, sizeof buf, "%d %H:%M:%S", &tm);
    return buf;
}

void ZVLoggerImpl::writeLogHeader() {
    safeWrite("# Application: " + ZVPlatform::bundleName() + "\r\n# Version: " + ZVPlatform::bundleVersion() +
              "\r\n# Device: " + ZVPlatform::deviceModel() + "\r\n# System: " + ZVPlatform::systemVersion());
}

// A line reads like "<W> Mar 05 14:03:22 [work] text\r\n". The message is redacted before either
// output sees it.
void ZVLoggerImpl::writeMessage(const std::string& message, uint32_t level) {
    if (level > 7) return;
    std::string month;
    {
        std::lock_guard lock(monthLock_);
        month = currentMonth_;
    }
    std::string line = std::string(kTags[level]) + " " + month + " " + currentTime() + " [" + threadLabel() + "] " +
                       ZVLogRedaction::redact(message) + "\r\n";
    ZVConsole::write(std::string("\033[") + kColours[level] + line + "\033[;");
    writeLogToFile(line);
}

// A pending roll closes the file, deletes the old .bak, renames log.txt to .bak, and creates and
// reopens an empty log.txt.
void ZVLoggerImpl::writeLogToFile(const std::string& line) {
    std::lock_guard lock(fileHandleLock_);
    if (needsRoll_) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        removeBackLogFile();
        needsRoll_ = false;
        std::error_code ec;
        if (fs::exists(filePath_, ec)) fs::rename(filePath_, filePath_ + ".bak", ec);
        int fd = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        openFile();
    }
    if (fd_ >= 0) {
        off_t end = ::lseek(fd_, 0, SEEK_END);
        fileSize_ = end < 0 ? 0 : uint64_t(end);
        // A file found empty, for example just after a roll, starts with the header. This nests
        // safeWrite's lock inside the one held here, which the recursive mutex allows.
        if (fileSize_ == 0) writeLogHeader();
    }
    safeWrite(line);
}

// Seeks to the end before every write, so text is appended even if the offset moved. On failure it
// reports to the console and leaves fileSize_ and needsRoll_ unchanged.
void ZVLoggerImpl::safeWrite(const std::string& text) {
    if (text.empty()) return;
    std::lock_guard lock(fileHandleLock_);
    if (fd_ < 0) return;
    if (::lseek(fd_, 0, SEEK_END) < 0 || !pf::writeAll(fd_, text.data(), text.size())) {
        ZVConsole::writef("Writedata exception %s %s", "NSFileHandleOperationException", std::strerror(errno));
        return;
    }
    off_t end = ::lseek(fd_, 0, SEEK_END);
    fileSize_ = end < 0 ? 0 : uint64_t(end);
    // Example: a file at 1,048,500 bytes plus a 100-byte line ends at 1,048,600, which is at least
    // 1,048,576. That line stays in the old file, and the next writeLogToFile rolls.
    if (fileSize_ >= kRollSize) needsRoll_ = true;
}

void ZVLoggerImpl::removeBackLogFile() {
    std::error_code ec;
    fs::remove(filePath_ + ".bak", ec);
}

// ---- the C-style functions ----

void ZVSetLogLevel(uint32_t level) { ZVLoggerImpl::sharedInstance().setLogLevel(level > 7 ? 7 : level); }

// Reads the published pointer instead of calling sharedInstance, so asking the level never creates
// the log folder. It reports 7 until the logger exists.
uint32_t ZVLogLevel() {
    const ZVLoggerImpl* logger = madeSharedLogger.load();
    return logger ? logger->logLevel() : 7;
}

std::string ZVLogDirectory() { return ZVLoggerImpl::sharedInstance().logFileDirectory(); }

namespace {
void logAt(uint32_t level, const char* format, va_list ap) {
    ZVLoggerImpl& logger = ZVLoggerImpl::sharedInstance();
    if (level > logger.logLevel()) return;
    va_list copy;
    va_copy(copy, ap);
    // This first pass only measures the length. It consumes a copy, because a va_list cannot be
    // reused after vsnprintf walks it.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (n > 0) {
        // One byte is added for the terminator vsnprintf writes and trimmed afterwards: "%d items"
        // with 12 measures 8, formats into 9 and keeps 8. A count of zero or less (an empty result
        // or a format error) leaves the message empty, and the empty message is still written.
        message.resize(size_t(n) + 1);
        std::vsnprintf(message.data(), message.size(), format, ap);
        message.resize(size_t(n));
    }
    logger.writeMessage(message, level);
}
}  // namespace

#define ZV_DEFINE_LOG(name, level)       \
    void name(const char* format, ...) { \
        va_list ap;                      \
        va_start(ap, format);            \
        logAt(level, format, ap);        \
        va_end(ap);                      \
    }

// Levels 2 and 5 have tags and colours but no function here.
ZV_DEFINE_LOG(ZVLogEmergency, 0)
ZV_DEFINE_LOG(ZVLogAlert, 1)
ZV_DEFINE_LOG(ZVLogError, 3)
ZV_DEFINE_LOG(ZVLogWarning, 4)
ZV_DEFINE_LOG(ZVLogInfo, 6)
ZV_DEFINE_LOG(ZVLogDebug, 7)
#undef ZV_DEFINE_LOG
