// The process-wide leveled logger: time-stamped lines to "log.txt" in the Library's "Logs"
// folder (rolled over to one "log.txt.bak" at 1 MiB) and a coloured copy to the console.
// Subsystems log through the ZVLog functions of ZVLog.h; secrets never reach a line.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"

void ZVSetLogLevel(uint32_t level);

class ZVLoggerImpl : public pf::Object {
public:
    static ZVLoggerImpl& sharedInstance();

    // A logger writing to `directory` (the shared one uses the Library's "Logs").
    explicit ZVLoggerImpl(std::string directory);
    ~ZVLoggerImpl() override;

    void checkDate();  // refreshes the month name after a time change or on activation
    std::string currentMonthName() const;
    std::string currentTime() const;  // "dd HH:mm:ss", local time

    // Builds the line, writes it coloured to the console and appends it to the file. Levels 0-7.
    void writeMessage(const std::string& message, uint32_t level);

    const std::string& logFileDirectory() const { return directory_; }
    const std::string& logFilePath() const { return filePath_; }
    void removeBackLogFile();

    uint32_t logLevel() const { return logLevel_.load(); }
    uint64_t maxFileSize() const { return maxFileSize_.load(); }
    void setMaxFileSize(uint64_t size) { maxFileSize_.store(size); }

    static constexpr uint64_t kRollSize = 1048576;

private:
    // The level is the process's one setting, set through ZVSetLogLevel (the application's start,
    // and a test's scoped pftest::LogLevel), so that nothing sets it behind a test's back.
    friend void ZVSetLogLevel(uint32_t level);
    void setLogLevel(uint32_t level) { logLevel_.store(level); }

    void writeLogHeader();
    void writeLogToFile(const std::string& line);
    void safeWrite(const std::string& text);
    void openFile();

    std::string directory_;
    std::string filePath_;
    int fd_ = -1;
    std::recursive_mutex fileHandleLock_;
    uint64_t fileSize_ = 0;
    std::string currentMonth_;
    mutable std::mutex monthLock_;
    bool needsRoll_ = false;
    std::atomic<uint32_t> logLevel_{7};
    std::atomic<uint64_t> maxFileSize_{0};
    std::vector<pf::Ref<pf::Object>> observers_;
};
