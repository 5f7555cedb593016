// The statistics library's own diagnostics go to the platform console, not to the leveled log
// file: "(quantaflow) <file> [L<line>] <operation> <text>".
#pragma once

#include <string>

namespace DAConsole {

void log(const char* file, int line, const char* function, const std::string& text);

}  // namespace DAConsole

#define DA_LOG(text) DAConsole::log(__FILE__, __LINE__, __func__, (text))
