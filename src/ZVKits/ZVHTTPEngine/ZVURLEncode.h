// Percent-escaping of query and form values: everything but letters, digits and "-._~" is
// escaped, in the given text encoding (UTF-8 unless told otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text encodings a connection may send its parameters in (Core Foundation's numbers).
constexpr uint32_t kCFStringEncodingUTF8 = 0x08000100;
constexpr uint32_t kCFStringEncodingGB_18030_2000 = 0x0632;

namespace ZVURLEncode {

std::string URLEncodedStringWithCFStringEncoding(std::string_view text, uint32_t encoding);
std::string URLEncodedString(std::string_view text);

// The bytes of UTF-8 text in the encoding (UTF-8 for an encoding this platform does not offer).
std::string bytesInEncoding(std::string_view text, uint32_t encoding);

}  // namespace ZVURLEncode
