// UTF-8 <-> ICU string conversions shared by the foundation sources that hand text to ICU
// (dates, regular expressions, text). Internal to pf_foundation: it includes ICU, which the
// library links privately.
#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace pf::icutext {

inline icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
}

inline std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace pf::icutext
