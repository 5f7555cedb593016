/*
 * Installs the log level and console sink through Installed, giving it the kit's setter and
 * getter, the value and the caller's location.
 */
#include "support/zvkits/ConsoleSink.h"

#include <utility>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"

namespace pftest {

LogLevel::LogLevel(uint32_t level, std::source_location where) : level_(&ZVSetLogLevel, &ZVLogLevel, level, where) {}

ConsoleSink::ConsoleSink(Sink sink, std::source_location where)
    : sink_(&ZVConsole::setSink, &ZVConsole::sink, std::move(sink), where) {}

// The level is built before the sink, matching member order.
ConsoleSink::ConsoleSink(EveryLogLine, Sink sink, std::source_location where)
    : level_(std::in_place, 7, where), sink_(&ZVConsole::setSink, &ZVConsole::sink, std::move(sink), where) {}

}  // namespace pftest
