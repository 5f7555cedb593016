// The console of the kit: diagnostics that are not lines of the log file ("!!! Create log
// directory ...", the slow-request banner, the crash recorder's messages, the coloured copy of
// each log line). Standard error by default; a test may install a sink to read what was written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ZVConsole {

// Writes one message followed by a line break.
void write(std::string_view text);
// printf-style convenience.
void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the console; nullptr restores standard error.
void setSink(std::function<void(std::string_view)> sink);
// The sink in place (empty for standard error), for a test to put back when it is done.
std::function<void(std::string_view)> sink();

}  // namespace ZVConsole
