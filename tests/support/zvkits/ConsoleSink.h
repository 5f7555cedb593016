// A test reads the kit's console (ZVConsole: its own messages and the coloured copy of each log
// line) and sets the level of the log for as long as a scope lives. Both are the whole process's:
// when the scope ends, the sink and the level it found go back, however the test ended (a failed
// ASSERT returns early, and a sink left in place would write into the locals of a test that is
// gone). Declare the scope after what its sink writes into, so it ends first. Tests set neither
// otherwise; the layer check refuses ZVConsole::setSink and ZVSetLogLevel in tests/ outside
// tests/support/.
//
//   std::vector<std::string> lines;
//   const pftest::ConsoleSink console([&](std::string_view text) { lines.emplace_back(text); });
//
//   const pftest::ConsoleSink log(pftest::everyLogLine, sink);   // and every line of the log
//   const pftest::LogLevel level(6);                             // the log's level alone
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>

#include "support/base/Installed.h"

namespace pftest {

class [[nodiscard]] LogLevel {
public:
    // 7 writes every line; above 7 is 7.
    explicit LogLevel(uint32_t level, std::source_location where = std::source_location::current());

private:
    Installed level_;
};

inline constexpr struct EveryLogLine {
} everyLogLine;

class [[nodiscard]] ConsoleSink {
public:
    using Sink = std::function<void(std::string_view)>;
    // The console as the log's level has it.
    explicit ConsoleSink(Sink sink, std::source_location where = std::source_location::current());
    // With the log at its last level (7), so that every line of it reaches the sink.
    ConsoleSink(EveryLogLine, Sink sink, std::source_location where = std::source_location::current());

private:
    std::optional<LogLevel> level_;  // made before the sink, so put back after it
    Installed sink_;
};

}  // namespace pftest
