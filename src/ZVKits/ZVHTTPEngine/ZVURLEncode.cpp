/*
 * Turns UTF-8 text into the bytes of the chosen encoding, converting only for GB 18030, then
 * percent-escapes those bytes with the query-value character set.
 */
#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"

#include "pf/foundation/Text.h"

namespace ZVURLEncode {

std::string bytesInEncoding(std::string_view text, uint32_t encoding) {
    if (encoding == kCFStringEncodingGB_18030_2000) {
        // A failed conversion falls through to the UTF-8 bytes unchanged.
        if (auto gb = pf::text::utf8ToGb18030(text)) return *gb;
    }
    return std::string(text);
}

std::string URLEncodedStringWithCFStringEncoding(std::string_view text, uint32_t encoding) {
    return pf::text::percentEncode(bytesInEncoding(text, encoding), pf::text::AllowedCharacters::urlQueryValue());
}

std::string URLEncodedString(std::string_view text) {
    return URLEncodedStringWithCFStringEncoding(text, kCFStringEncodingUTF8);
}

}  // namespace ZVURLEncode
