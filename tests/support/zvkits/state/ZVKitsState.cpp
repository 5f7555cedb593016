// The kit's process-wide settings a test may leave behind, watched in every test program that
// links the kit (pf_watch_process_state): the log's level (pftest::LogLevel) and the console's
// sink (pftest::ConsoleSink).
#include <string>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "support/base/ProcessState.h"

namespace {

namespace state = pftest::ProcessState;

const bool watched = [] {
    state::watchValue(
        "the log's level (pftest::LogLevel)", [] { return std::to_string(ZVLogLevel()); },
        reinterpret_cast<const void*>(&ZVSetLogLevel));
    state::watchValue(
        "the console's sink (pftest::ConsoleSink)",
        [] {
            const auto sink = ZVConsole::sink();
            return sink ? state::callable(sink.target_type()) : std::string("standard error");
        },
        reinterpret_cast<const void*>(&ZVConsole::setSink));
    return true;
}();

}  // namespace
