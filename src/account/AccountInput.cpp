/*
 * Checks account form input and answers each problem as a user-facing message, or an empty string
 * when the input passes. Phone and password lengths are counted in UTF-16 units. Nickname length
 * counts ideographs and code points above 0xFFFF as two and everything else as one.
 */
#include "account/AccountInput.h"

#include "pf/foundation/Text.h"

namespace {

// The code points of a UTF-8 text; malformed bytes count as one character each.
template <class F>
void forEachCodePoint(std::string_view s, F f) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four; anything else, such as a stray continuation byte, is one.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text falls back to a single byte.
        if (i + n > s.size()) n = 1;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        f(cp);
        i += n;
    }
}

bool isIdeograph(char32_t cp) { return cp >= 0x4E00 && cp <= 0x9FA5; }

}  // namespace

namespace AccountInput {

std::string trimmed(std::string_view text) { return pf::text::trimWhitespaceAndNewlines(text); }

std::string phoneNumberProblem(std::string_view trimmedNumber) {
    return pf::text::utf16Length(trimmedNumber) == 11 ? "" : "手机号应为11位";
}

std::string passwordProblem(std::string_view password) {
    int64_t length = pf::text::utf16Length(password);
    if (length == 0) return "密码不能为空";
    // So lengths of 6 to 32 units pass, and an empty password gets its own message.
    if (length <= 5) return "密码不能少于6位";
    if (length >= 33) return "密码不能多于32位";
    return "";
}

int nicknameLength(std::string_view nickname) {
    int length = 0;
    forEachCodePoint(nickname, [&](char32_t cp) { length += isIdeograph(cp) ? 2 : cp > 0xFFFF ? 2 : 1; });
    return length;
}

std::string nicknameProblem(std::string_view trimmedNickname) {
    bool allowed = true;
    forEachCodePoint(trimmedNickname, [&](char32_t cp) {
        bool ok = cp == '_' || cp == '-' || (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') ||
                  (cp >= 'A' && cp <= 'Z') || isIdeograph(cp);
        if (!ok) allowed = false;
    });
    if (!allowed) return "昵称只能使用汉字、英文、数字、_、-";
    int length = nicknameLength(trimmedNickname);
    // Example: "ab" counts 2 and a single ideograph counts 2, while nine ideographs count 18 and
    // fail.
    if (length < 2 || length > 16) return "只可输入2-16个字符";
    return "";
}

}  // namespace AccountInput
