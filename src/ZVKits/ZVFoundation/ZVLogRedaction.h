// Keeps secrets out of the log: values of passwords, tokens, cookies, session ids and device
// identifiers, and the query string of a "/login/" request, are replaced before a line is
// written to the file or the console.
#pragma once

#include <string>
#include <string_view>

namespace ZVLogRedaction {

// The text with every secret value replaced by "***".
std::string redact(std::string_view text);

}  // namespace ZVLogRedaction
