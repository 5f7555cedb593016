// Text helpers over UTF-8 std::string that count the way the phone's strings did: every length,
// index and Range is in UTF-16 code units (an emoji or a CJK extension-B character counts 2).
// Also the string operations the system leans on (trimming, case, splitting, replacing),
// percent-encoding, GB 18030, hex and Base64, and number formatting that ignores the process
// locale.
//
// Indexes that fall between the two halves of a surrogate pair are moved back to the start of
// the pair, so no operation here ever splits a character: substring(s, {1, 1}) of an emoji is "".
// Ill-formed UTF-8 reads as U+FFFD, one unit per bad sequence, everywhere.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Range.h"

namespace pf {

// printf-style formatting in the C locale whatever the process locale says: "%.2f" always
// writes a point, never a comma. Used for every number that goes into text or onto the wire.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);
// d with a fixed number of decimals ("%.*f"); decimals 0 rounds like "%.f".
std::string formatDouble(double d, int decimals);

namespace text {

// ---- UTF-16 counting --------------------------------------------------------------------------
int64_t utf16Length(std::string_view s);
// The byte offset in s of a UTF-16 index; clamped to [0, s.size()]. An index inside a pair gives
// the offset of the pair.
size_t utf8Offset(std::string_view s, int64_t utf16Index);
// The UTF-16 index of a byte offset; an offset inside a UTF-8 sequence gives that character's
// index. Clamped to [0, utf16Length(s)].
int64_t utf16Index(std::string_view s, size_t utf8Offset);
// The text of a UTF-16 range, clamped to the string.
std::string substring(std::string_view s, Range range);
std::string substringFrom(std::string_view s, int64_t utf16Index);
std::string substringTo(std::string_view s, int64_t utf16Index);
// The UTF-16 range of the first occurrence of needle at or after `from`, or Range::none().
Range rangeOf(std::string_view s, std::string_view needle, int64_t from = 0);

// The UTF-16 index where the user-perceived character (grapheme cluster: a surrogate pair, an
// emoji with its modifiers and joiners, a flag, a letter with combining marks) that ends at
// `utf16Index` begins; 0 at the start. Deleting [result, utf16Index) never leaves half a character.
int64_t previousGraphemeBoundary(std::string_view s, int64_t utf16Index);

// The UTF-16 unit at an index (half of a pair for characters outside the basic plane), or 0
// past the end, as the phone's characterAtIndex: gave it.
char16_t characterAt(std::string_view s, int64_t utf16Index);

std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s);  // lone surrogates become U+FFFD
bool isValidUtf8(std::string_view s);
// The code point at byte i, advancing i past it; an ill-formed sequence gives U+FFFD.
uint32_t nextCodePoint(std::string_view s, size_t& i);
// s with every ill-formed sequence replaced by U+FFFD.
std::string validUtf8(std::string_view s);

// Byte offsets <-> UTF-16 indexes of one string, precomputed for code that converts many
// indexes of the same text (attributed-string ranges against a layout engine counting bytes).
class Utf16Index {
public:
    explicit Utf16Index(std::string_view utf8);

    int64_t length() const { return int64_t(byteOf_.size()) - 1; }
    int64_t unitAtByte(size_t byte) const { return byte < unitOf_.size() ? unitOf_[byte] : length(); }
    // The byte offset of a UTF-16 index; an index inside a surrogate pair moves to the start of
    // its character, or past it when roundUp.
    size_t byteAtUnit(int64_t unit, bool roundUp = false) const;
    bool isInsidePair(int64_t unit) const { return unit > 0 && unit < length() && (byteOf_[size_t(unit)] & kTrail); }

private:
    static constexpr uint32_t kTrail = 0x80000000u;
    std::vector<uint32_t> byteOf_;
    std::vector<int64_t> unitOf_;
};

// ---- Everyday string operations ---------------------------------------------------------------
// Whitespace: space separators (Unicode Zs) and tab. Newlines: LF, VT, FF, CR, NEL, U+2028, U+2029.
std::string trimWhitespace(std::string_view s);
std::string trimWhitespaceAndNewlines(std::string_view s);
// Trims every code point that occurs in `characters` (UTF-8) from both ends.
std::string trim(std::string_view s, std::string_view characters);

// Full Unicode case mapping with the root locale (no Turkish dotless i), like the phone's
// uppercaseString / lowercaseString.
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);

// As the phone answered: an empty prefix or suffix is never found.
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view needle);  // false for an empty needle

// Every non-overlapping occurrence, left to right; an empty target changes nothing.
std::string replaceOccurrences(std::string_view s, std::string_view target, std::string_view replacement);
// Pieces between separators, empty ones included; an empty separator gives {s}.
std::vector<std::string> componentsSeparatedBy(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// ---- Percent-encoding -------------------------------------------------------------------------
// The ASCII characters left as they are; every other byte (all of a non-ASCII character's UTF-8
// bytes, "%" unless listed) becomes %XX in upper-case hex.
class AllowedCharacters {
public:
    constexpr AllowedCharacters() = default;
    explicit AllowedCharacters(std::string_view asciiCharacters);
    static AllowedCharacters alphanumerics();

    bool contains(unsigned char c) const { return c < 128 && (bits_[c >> 6] >> (c & 63)) & 1; }
    AllowedCharacters adding(std::string_view asciiCharacters) const;
    AllowedCharacters removing(std::string_view asciiCharacters) const;

    // A query value as the system's URLEncode sent it: letters, digits and "-._~" only.
    static const AllowedCharacters& urlQueryValue();
    // A value of an HTML form body (application/x-www-form-urlencoded): letters, digits and
    // "*-._"; encode it with spaceAsPlus.
    static const AllowedCharacters& formValue();
    // A URL path: RFC 3986 pchar and "/".
    static const AllowedCharacters& urlPath();
    // The phone's stringByAddingPercentEscapesUsingEncoding: letters, digits and
    // "-_.!~*'()" ";/?:@&=+$," "#" (RFC 2396 unreserved, reserved and the fragment mark).
    static const AllowedCharacters& legacyUrl();

private:
    uint64_t bits_[2] = {0, 0};
};

// Encodes the bytes of s (UTF-8 text, or bytes of another encoding such as GB 18030). With
// spaceAsPlus a space becomes "+" (form bodies) instead of "%20".
std::string percentEncode(std::string_view s, const AllowedCharacters& allowed, bool spaceAsPlus = false);
// Decodes %XX escapes; with plusAsSpace "+" becomes a space first. A "%" not followed by two hex
// digits, or a result that is not valid UTF-8, gives nullopt.
std::optional<std::string> percentDecode(std::string_view s, bool plusAsSpace = false);
// The same without the UTF-8 check, for bytes of another encoding.
std::optional<std::string> percentDecodeBytes(std::string_view s, bool plusAsSpace = false);

// ---- Other encodings --------------------------------------------------------------------------
// GB 18030 bytes of UTF-8 text; nullopt when the input is not valid UTF-8.
std::optional<std::string> utf8ToGb18030(std::string_view utf8);
// UTF-8 text of GB 18030 bytes; nullopt when they are not valid GB 18030.
std::optional<std::string> gb18030ToUtf8(std::string_view gb18030);

std::string hexEncode(std::string_view bytes, bool upperCase = false);
// Either case; odd length or a non-hex character gives nullopt.
std::optional<Data> hexDecode(std::string_view hex);

// Standard alphabet with "=" padding. wrapLines breaks the output every 64 characters with CRLF
// (none after the last line), as the phone's 64-character line option did.
std::string base64Encode(std::string_view bytes, bool wrapLines = false);
// Whitespace (space, tab, CR, LF) is skipped; any other character outside the alphabet, a length
// that is not a multiple of 4 or misplaced padding gives nullopt.
std::optional<Data> base64Decode(std::string_view text);

}  // namespace text
}  // namespace pf
