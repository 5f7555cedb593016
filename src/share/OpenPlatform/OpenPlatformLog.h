// The share library's own debug log: silent until OpenPlatformUtils::openLog() switches it on
// for the rest of the process; nothing is even formatted while it is off.
#pragma once

#include <string>

void OpenPlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace OpenPlatformLogging {
bool isOn();
void switchOn();
// The line as written: "<local time>[<thread>]: <message>\r\n".
std::string lineFor(const std::string& message, const std::string& threadName);
}  // namespace OpenPlatformLogging
