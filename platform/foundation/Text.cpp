/*
 * Provides UTF-8 string helpers whose positions and lengths are counted in UTF-16 units, all built
 * on a Cursor that decodes one code point at a time and turns ill-formed bytes into U+FFFD. It
 * also holds printf-style formatting pinned to the C locale, byte-level search, split, join and
 * replace, and percent, hex, Base64 and GB18030 codecs. Utf16Index precomputes the unit-to-byte
 * and byte-to-unit tables once, so repeated lookups do not rescan the text. Case mapping, charset
 * conversion and grapheme boundaries are left to ICU.
 */
#include "pf/foundation/Text.h"

#include <locale.h>
#include <unicode/uchar.h>
#include <unicode/brkiter.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "pf/foundation/internal/IcuText.h"

namespace pf {

namespace {

// The C locale for this thread while formatting; uselocale is per thread, so other threads
// keep whatever locale they run with.
locale_t cLocale() {
    // Created once, with a thread-safe static initialisation, and never freed, so every call
    // shares the same locale object.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

}  // namespace

std::string vformat(const char* fmt, va_list args) {
    // Switches only this thread to the C locale so "%f" always writes '.', and every path below
    // reaches the uselocale that restores the previous locale.
    locale_t previous = uselocale(cLocale());
    va_list copy;
    // The first vsnprintf consumes a va_list, so it runs on a copy and args stays intact for the
    // second attempt.
    va_copy(copy, args);
    char buffer[256];
    // n is the full length that was needed, without the NUL. A 300-character result gives n = 300,
    // which does not fit in 256, so the string is sized to 301, formatted again and cut back to
    // 300.
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    std::string out;
    // A negative n means vsnprintf failed, and the result is an empty string.
    if (n < 0) {
        out.clear();
    } else if (size_t(n) < sizeof buffer) {
        out.assign(buffer, size_t(n));
    } else {
        out.resize(size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(size_t(n));
    }
    uselocale(previous);
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

// A negative count of decimals becomes 0, so formatDouble(1.25, -1) gives "1", and
// formatDouble(2.5, 1) gives "2.5" whatever the locale.
std::string formatDouble(double d, int decimals) { return format("%.*f", decimals < 0 ? 0 : decimals, d); }

namespace text {

namespace {

// Walks s one code point at a time; ill-formed sequences come out as U+FFFD.
struct Cursor {
    std::string_view s;
    int32_t i = 0;
    bool done() const { return size_t(i) >= s.size(); }
    UChar32 next() {
        UChar32 c;
        // U8_NEXT moves i past the whole sequence, including an ill-formed one, and sets c
        // negative when the sequence is ill-formed.
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, int32_t(s.size()), c);
        return c < 0 ? 0xFFFD : c;
    }
};

void appendUtf8(std::string& out, UChar32 c) {
    uint8_t buf[4];
    int32_t n = 0;
    UBool err = false;
    U8_APPEND(buf, n, 4, c, err);
    (void)err;  // c is always a valid scalar value here
    out.append(reinterpret_cast<const char*>(buf), size_t(n));
}

// Covers tab and the space-separator category only; line ends are left to isNewline, so
// trimWhitespace keeps them.
bool isWhitespace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }
// Accepts LF, VT, FF, CR, NEL and the Unicode line and paragraph separators.
bool isNewline(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

template <typename Pred>
std::string trimIf(std::string_view s, Pred pred) {
    // Find the first kept code point from the left, then the last one.
    Cursor cur{s};
    // start == s.size() marks that no kept code point has been seen yet. "  ab " gives start 2 and
    // end 4, so the result is "ab", and all-trimmed input leaves start ≥ end, which gives "".
    size_t start = s.size(), end = 0;
    while (!cur.done()) {
        size_t before = size_t(cur.i);
        UChar32 c = cur.next();
        if (!pred(c)) {
            if (start == s.size()) start = before;
            end = size_t(cur.i);
        }
    }
    return start < end ? std::string(s.substr(start, end - start)) : std::string();
}

using icutext::toUnicode;
using icutext::toUtf8;

// Accepts both letter cases and returns -1 for any non-hex character, which callers treat as a
// decoding failure.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> src(ucnv_open(from, &status), ucnv_close);
    // Both opens share one status, so a single check after them covers either failure.
    std::unique_ptr<UConverter, void (*)(UConverter*)> dst(ucnv_open(to, &status), ucnv_close);
    if (U_FAILURE(status)) return std::nullopt;
    // Stop at the first byte or character the other side cannot take instead of substituting.
    ucnv_setToUCallBack(src.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(dst.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    // The output buffer is sized once; if the conversion needs more room, ucnv_convertEx reports a
    // failing status and the function returns nullopt.
    std::string out(in.size() * 4 + 16, '\0');
    const char* source = in.data();
    char* target = out.data();
    // reset and flush are both true, so this is a single complete conversion, and target is left
    // just past the last byte written.
    ucnv_convertEx(dst.get(), src.get(), &target, out.data() + out.size(), &source, in.data() + in.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(size_t(target - out.data()));
    return out;
}

}  // namespace

// Each code point adds 1 or 2 units, so "a😀" gives 3, and each ill-formed sequence counts as one
// U+FFFD unit.
int64_t utf16Length(std::string_view s) {
    Cursor cur{s};
    int64_t n = 0;
    while (!cur.done()) n += U16_LENGTH(cur.next());
    return n;
}

// An index that falls inside a surrogate pair rounds down to that character's first byte. In "😀b",
// index 1 gives 0 and index 2 gives 4, and indices past the end give s.size().
size_t utf8Offset(std::string_view s, int64_t utf16Index) {
    if (utf16Index <= 0) return 0;
    Cursor cur{s};
    int64_t units = 0;
    while (!cur.done()) {
        size_t before = size_t(cur.i);
        units += U16_LENGTH(cur.next());
        if (units > utf16Index) return before;  // the index lies inside this character
        if (units == utf16Index) return size_t(cur.i);
    }
    return s.size();
}

// A byte offset inside a multi-byte character counts only the characters before it, so offset 1 in
// "é" gives 0.
int64_t utf16Index(std::string_view s, size_t offset) {
    Cursor cur{s};
    int64_t units = 0;
    while (!cur.done()) {
        UChar32 c = cur.next();
        if (size_t(cur.i) > offset) break;  // offset lies inside (or at the start of) this one
        units += U16_LENGTH(c);
    }
    return units;
}

std::string substring(std::string_view s, Range range) {
    if (!range.found() || range.length <= 0) return {};
    // Both ends round down to character starts, so a range that cuts a surrogate pair in half
    // drops that character.
    size_t from = utf8Offset(s, range.location);
    size_t to = utf8Offset(s, range.location + range.length);
    return to > from ? std::string(s.substr(from, to - from)) : std::string();
}

std::string substringFrom(std::string_view s, int64_t index) { return std::string(s.substr(utf8Offset(s, index))); }
std::string substringTo(std::string_view s, int64_t index) { return std::string(s.substr(0, utf8Offset(s, index))); }

Range rangeOf(std::string_view s, std::string_view needle, int64_t from) {
    if (needle.empty()) return Range::none();
    size_t start = utf8Offset(s, from);
    // The search compares bytes from the converted start, and the match position and needle length
    // are converted back to UTF-16 units.
    size_t pos = s.find(needle, start);
    if (pos == std::string_view::npos) return Range::none();
    return Range(utf16Index(s, pos), utf16Length(needle));
}

// Returns one UTF-16 unit: for a supplementary character it is the lead or the trail surrogate,
// depending on the index. A negative or past-the-end index gives 0.
char16_t characterAt(std::string_view s, int64_t index) {
    if (index < 0) return 0;
    Cursor cur{s};
    int64_t units = 0;
    while (!cur.done()) {
        UChar32 c = cur.next();
        int64_t n = U16_LENGTH(c);
        if (index < units + n) {
            if (n == 1) return char16_t(c);
            return char16_t(index == units ? U16_LEAD(c) : U16_TRAIL(c));
        }
        units += n;
    }
    return 0;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // One byte or more per code point means the UTF-16 size never exceeds s.size(), so this
    // reserve is always enough.
    out.reserve(s.size());
    Cursor cur{s};
    while (!cur.done()) {
        UChar32 c = cur.next();
        if (c <= 0xFFFF) {
            out.push_back(char16_t(c));
        } else {
            out.push_back(char16_t(U16_LEAD(c)));
            out.push_back(char16_t(U16_TRAIL(c)));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        UChar32 c = s[i];
        // Only a lead directly followed by a trail forms a pair, and any lone surrogate is written
        // as U+FFFD.
        if (U16_IS_LEAD(c) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, s[i + 1]);
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    int32_t i = 0;
    while (size_t(i) < s.size()) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, int32_t(s.size()), c);
        // U8_NEXT gives a negative value for any ill-formed sequence, so one bad sequence rejects
        // the whole string.
        if (c < 0) return false;
    }
    return true;
}

std::string trimWhitespace(std::string_view s) { return trimIf(s, isWhitespace); }

std::string trimWhitespaceAndNewlines(std::string_view s) {
    return trimIf(s, [](UChar32 c) { return isWhitespace(c) || isNewline(c); });
}

std::string trim(std::string_view s, std::string_view characters) {
    std::vector<UChar32> set;
    // The set holds code points, not bytes, so a multi-byte character in characters is trimmed as
    // a unit.
    for (Cursor cur{characters}; !cur.done();) set.push_back(cur.next());
    return trimIf(s, [&](UChar32 c) { return std::find(set.begin(), set.end(), c) != set.end(); });
}

// Using the root locale keeps results independent of the process's default locale, for example
// with no Turkish dotted-i rule.
std::string toUpper(std::string_view s) { return toUtf8(toUnicode(s).toUpper(icu::Locale::getRoot())); }
std::string toLower(std::string_view s) { return toUtf8(toUnicode(s).toLower(icu::Locale::getRoot())); }

// An empty prefix or suffix gives false, unlike std::string_view::starts_with, which would give
// true.
bool hasPrefix(std::string_view s, std::string_view prefix) { return !prefix.empty() && s.starts_with(prefix); }
bool hasSuffix(std::string_view s, std::string_view suffix) { return !suffix.empty() && s.ends_with(suffix); }
bool contains(std::string_view s, std::string_view needle) {
    return !needle.empty() && s.find(needle) != std::string_view::npos;
}

std::string replaceOccurrences(std::string_view s, std::string_view target, std::string_view replacement) {
    if (target.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    // Matches are found left to right without overlap, so replacing "aa" in "aaa" with "b" gives
    // "ba".
    for (size_t hit; (hit = s.find(target, pos)) != std::string_view::npos; pos = hit + target.size()) {
        out.append(s.substr(pos, hit - pos));
        out.append(replacement);
    }
    out.append(s.substr(pos));
    return out;
}

std::vector<std::string> componentsSeparatedBy(std::string_view s, std::string_view separator) {
    // An empty separator returns s whole, and ",a," split on "," gives "", "a" and "".
    if (separator.empty()) return {std::string(s)};
    std::vector<std::string> parts;
    size_t pos = 0;
    for (size_t hit; (hit = s.find(separator, pos)) != std::string_view::npos; pos = hit + separator.size())
        parts.emplace_back(s.substr(pos, hit - pos));
    parts.emplace_back(s.substr(pos));
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

// ---- Percent-encoding -------------------------------------------------------------------------

AllowedCharacters::AllowedCharacters(std::string_view chars) { *this = adding(chars); }

AllowedCharacters AllowedCharacters::alphanumerics() {
    return AllowedCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

AllowedCharacters AllowedCharacters::adding(std::string_view chars) const {
    AllowedCharacters out = *this;
    for (unsigned char c : chars)
        if (c < 128) out.bits_[c >> 6] |= uint64_t(1) << (c & 63);
    return out;
}

AllowedCharacters AllowedCharacters::removing(std::string_view chars) const {
    AllowedCharacters out = *this;
    for (unsigned char c : chars)
        if (c < 128) out.bits_[c >> 6] &= ~(uint64_t(1) << (c & 63));
    return out;
}

const AllowedCharacters& AllowedCharacters::legacyUrl() {
    // Each named set is built once, on first use, and shared by reference afterwards.
    static const AllowedCharacters set = alphanumerics().adding("-_.!~*'();/?:@&=+$,#");
    return set;
}

const AllowedCharacters& AllowedCharacters::urlQueryValue() {
    static const AllowedCharacters set = alphanumerics().adding("-._~");
    return set;
}

const AllowedCharacters& AllowedCharacters::formValue() {
    static const AllowedCharacters set = alphanumerics().adding("*-._");
    return set;
}

const AllowedCharacters& AllowedCharacters::urlPath() {
    static const AllowedCharacters set = alphanumerics().adding("-._~!$&'()*+,;=:@/");
    return set;
}

std::string percentEncode(std::string_view s, const AllowedCharacters& allowed, bool spaceAsPlus) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // Works byte by byte, so "a b/é" with urlQueryValue gives "a%20b%2F%C3%A9". A space becomes
    // '+' only when spaceAsPlus is set and the allowed set does not already contain it.
    for (unsigned char c : s) {
        if (allowed.contains(c)) {
            out.push_back(char(c));
        } else if (c == ' ' && spaceAsPlus) {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> percentDecodeBytes(std::string_view s, bool plusAsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // A '%' needs two hex digits after it, so "%4" at the end, or "%G1", gives nullopt,
            // while "%41" gives "A".
            if (s.size() - i < 3) return std::nullopt;
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view s, bool plusAsSpace) {
    auto out = percentDecodeBytes(s, plusAsSpace);
    // Unlike percentDecodeBytes, rejects decoded bytes that are not UTF-8.
    if (out && !isValidUtf8(*out)) return std::nullopt;
    return out;
}

// ---- Other encodings --------------------------------------------------------------------------

std::optional<std::string> utf8ToGb18030(std::string_view utf8) {
    // Rejects ill-formed input before ICU sees it; the reverse direction depends only on the stop
    // callbacks.
    if (!isValidUtf8(utf8)) return std::nullopt;
    return convert("GB18030", "UTF-8", utf8);
}

std::optional<std::string> gb18030ToUtf8(std::string_view gb) { return convert("UTF-8", "GB18030", gb); }

std::string hexEncode(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<Data> hexDecode(std::string_view hex) {
    // Odd lengths fail up front; hexValue accepts either case for each digit.
    if (hex.size() % 2) return std::nullopt;
    std::vector<uint8_t> out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = uint8_t(hi * 16 + lo);
    }
    return Data(std::move(out));
}

namespace {
// Each 6-bit value is the index of its symbol, and base64Decode inverts this table.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(std::string_view bytes, bool wrapLines) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 24);
    size_t column = 0;
    auto put = [&](char c) {
        // The break is written before the 65th symbol, so lines hold 64 symbols and the output
        // never ends in CRLF.
        if (wrapLines && column == 64) {
            out.append("\r\n");
            column = 0;
        }
        out.push_back(c);
        ++column;
    };
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size(), i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes form 24 bits, which are cut into four 6-bit indices from the top down.
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        put(kBase64[v >> 18]);
        put(kBase64[(v >> 12) & 63]);
        put(kBase64[(v >> 6) & 63]);
        put(kBase64[v & 63]);
    }
    // One leftover byte yields two symbols plus "==", and two leftover bytes yield three symbols
    // plus "=".
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        put(kBase64[v >> 18]);
        put(kBase64[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (n - i == 2) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        put(kBase64[v >> 18]);
        put(kBase64[(v >> 12) & 63]);
        put(kBase64[(v >> 6) & 63]);
        put('=');
    }
    return out;
}

std::optional<Data> base64Decode(std::string_view text) {
    int8_t table[256];
    // Every byte outside the alphabet, '=' included, maps to -1 and fails the decode.
    std::fill(std::begin(table), std::end(table), int8_t(-1));
    for (int i = 0; i < 64; ++i) table[uint8_t(kBase64[i])] = int8_t(i);

    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        symbols.push_back(c);
    }
    // After whitespace is removed, the length must be a multiple of four.
    if (symbols.size() % 4) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=') ++padding;

    std::vector<uint8_t> out;
    out.reserve(symbols.size() / 4 * 3);
    uint32_t acc = 0;
    // Empty input runs no iterations and gives empty Data.
    for (size_t i = 0; i < symbols.size() - padding; ++i) {
        int8_t v = table[uint8_t(symbols[i])];
        if (v < 0) return std::nullopt;  // also a "=" before the end
        acc = acc << 6 | uint32_t(v);
        if (i % 4 == 3) {
            out.push_back(uint8_t(acc >> 16));
            out.push_back(uint8_t(acc >> 8));
            out.push_back(uint8_t(acc));
            acc = 0;
        }
    }
    // With one '=', three symbols leave 18 bits in acc, and its top 16 are the two bytes; with two
    // '=', 12 bits leave one byte at acc >> 4.
    if (padding == 1) {
        out.push_back(uint8_t(acc >> 10));
        out.push_back(uint8_t(acc >> 2));
    } else if (padding == 2) {
        out.push_back(uint8_t(acc >> 4));
    }
    return Data(std::move(out));
}

// Advances i past the sequence, including an ill-formed one, whose value is reported as U+FFFD.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
    int32_t at = int32_t(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), at, int32_t(s.size()), c);
    i = size_t(at);
    return c < 0 ? 0xFFFD : uint32_t(c);
}

// Valid input is copied as is; otherwise each ill-formed sequence is re-encoded as U+FFFD.
std::string validUtf8(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    Cursor cur{s};
    while (!cur.done()) appendUtf8(out, cur.next());
    return out;
}

// byteOf_ gives, for each UTF-16 unit, the byte where its character starts, with kTrail marking
// second units. unitOf_ gives each byte its character's first unit, and both end with an entry for
// the end of the text. For "a😀", byteOf_ is 0, 1, 1|kTrail, 5 and unitOf_ is 0, 1, 1, 1, 1, 3.
Utf16Index::Utf16Index(std::string_view utf8) {
    byteOf_.reserve(utf8.size() + 1);
    unitOf_.assign(utf8.size() + 1, 0);
    for (size_t i = 0; i < utf8.size();) {
        size_t at = i;
        uint32_t cp = nextCodePoint(utf8, i);
        int64_t unit = int64_t(byteOf_.size());
        for (size_t k = at; k < i; ++k) unitOf_[k] = unit;
        byteOf_.push_back(uint32_t(at));
        // The second unit of a pair points into the middle of its character.
        if (cp >= 0x10000) byteOf_.push_back(uint32_t(at) | kTrail);
    }
    unitOf_[utf8.size()] = int64_t(byteOf_.size());
    byteOf_.push_back(uint32_t(utf8.size()));
}

// A trail unit rounds down to its character's start or, with roundUp, to the next character. In
// "a😀", unit 2 gives 1 or 5. Units at or past length() give the end byte, and the end entry keeps
// unit + 1 in bounds.
size_t Utf16Index::byteAtUnit(int64_t unit, bool roundUp) const {
    if (unit <= 0) return 0;
    if (unit >= length()) return byteOf_.back();
    uint32_t b = byteOf_[size_t(unit)];
    if (b & kTrail) return roundUp ? (byteOf_[size_t(unit) + 1] & ~kTrail) : (b & ~kTrail);
    return b;
}

int64_t previousGraphemeBoundary(std::string_view s, int64_t utf16Index) {
    const std::u16string units = toUtf16(s);
    const int64_t length = int64_t(units.size());
    if (utf16Index <= 0) return 0;
    if (utf16Index > length) utf16Index = length;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Without the break rules, at least never split a surrogate pair.
        int64_t i = utf16Index - 1;
        // Without break rules, steps back one unit, or two when that would land on the trail of a
        // pair.
        if (i > 0 && U16_IS_TRAIL(units[size_t(i)]) && U16_IS_LEAD(units[size_t(i - 1)])) --i;
        return i;
    }
    // Read-only alias over units with no copy, so units must outlive the iterator's use of it.
    icu::UnicodeString text(false, reinterpret_cast<const UChar*>(units.data()), int32_t(length));
    it->setText(text);
    // preceding returns the last boundary strictly before the index, and DONE is reported as 0.
    const int32_t before = it->preceding(int32_t(utf16Index));
    return before == icu::BreakIterator::DONE ? 0 : before;
}

}  // namespace text
}  // namespace pf
