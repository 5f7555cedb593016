#include "support/zvkits/ConsoleSink.h"

#include <utility>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVLoggerImpl.h"

namespace pftest {

LogLevel::LogLevel(uint32_t level)
    : level_(
          &ZVSetLogLevel, [] { return ZVLoggerImpl::sharedInstance().logLevel(); }, level) {}

ConsoleSink::ConsoleSink(Sink sink) : sink_(&ZVConsole::setSink, &ZVConsole::sink, std::move(sink)) {}

ConsoleSink::ConsoleSink(EveryLogLine, Sink sink)
    : level_(std::in_place, 7), sink_(&ZVConsole::setSink, &ZVConsole::sink, std::move(sink)) {}

}  // namespace pftest
