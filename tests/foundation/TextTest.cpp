#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "pf/foundation/Text.h"

using namespace pf::text;
using pf::Range;

namespace {
// "a", an emoji (pair), a BMP CJK character, a CJK extension-B character (pair), "b".
//  UTF-16 index: a=0 😀=1,2 中=3 𠀀=4,5 b=6      UTF-8 offset: a=0 😀=1 中=5 𠀀=8 b=12
const std::string kMixed = "a\U0001F600\u4E2D\U00020000b";

std::string bytes(const pf::Data& d) { return d.toString(); }
}  // namespace

TEST(Text, Utf16LengthCountsPairsAsTwo) {
    const struct {
        std::string s;
        int64_t length;
    } cases[] = {
        {"", 0},           {"abc", 3},  {"中文", 2}, {"\U0001F600", 2},
        {"\U00020000", 2}, {kMixed, 7}, {"\xFF", 1}, {"a\xE4\xB8", 2},  // ill-formed bytes count as one U+FFFD each
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Length(c.s), c.length) << c.s;
}

TEST(Text, IndexConversionNeverSplitsAPair) {
    const struct {
        int64_t index;
        size_t offset;
    } toOffset[] = {
        {-1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 5}, {4, 8}, {5, 8}, {6, 12}, {7, 13}, {100, 13},
    };
    for (const auto& c : toOffset) EXPECT_EQ(utf8Offset(kMixed, c.index), c.offset) << c.index;

    const struct {
        size_t offset;
        int64_t index;
    } toIndex[] = {
        {0, 0}, {1, 1}, {3, 1}, {5, 3}, {7, 3}, {8, 4}, {11, 4}, {12, 6}, {13, 7}, {99, 7},
    };
    for (const auto& c : toIndex) EXPECT_EQ(utf16Index(kMixed, c.offset), c.index) << c.offset;
}

TEST(Text, SubstringByUtf16Range) {
    const struct {
        Range r;
        std::string expected;
    } cases[] = {
        {{0, 1}, "a"},
        {{1, 2}, "\U0001F600"},
        {{1, 1}, ""},                  // ends inside the pair: moved back to its start
        {{2, 2}, "\U0001F600\u4E2D"},  // starts inside the pair: the whole emoji
        {{3, 3}, "\u4E2D\U00020000"},
        {{6, 10}, "b"},  // clamped
        {{9, 1}, ""},
        {Range::none(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(substring(kMixed, c.r), c.expected) << c.r.location << "," << c.r.length;
    EXPECT_EQ(substringFrom(kMixed, 3), "\u4E2D\U00020000b");
    EXPECT_EQ(substringTo(kMixed, 3), "a\U0001F600");
    EXPECT_EQ(characterAt(kMixed, 0), u'a');
    EXPECT_EQ(characterAt(kMixed, 1), char16_t(0xD83D));
    EXPECT_EQ(characterAt(kMixed, 2), char16_t(0xDE00));
    EXPECT_EQ(characterAt(kMixed, 3), u'\u4E2D');
    EXPECT_EQ(characterAt(kMixed, 7), 0);
    EXPECT_EQ(rangeOf(kMixed, "b"), Range(6, 1));
    EXPECT_EQ(rangeOf(kMixed, "\U00020000"), Range(4, 2));
    EXPECT_EQ(rangeOf("abab", "ab", 1), Range(2, 2));
    EXPECT_FALSE(rangeOf(kMixed, "x").found());
    EXPECT_FALSE(rangeOf(kMixed, "").found());
}

TEST(Text, Utf16RoundTripAndLoneSurrogates) {
    std::u16string u = toUtf16(kMixed);
    EXPECT_EQ(u, u"a\U0001F600\u4E2D\U00020000b");
    EXPECT_EQ(fromUtf16(u), kMixed);
    EXPECT_EQ(fromUtf16(std::u16string(u"x") + char16_t(0xD83D) + u"y"), "x\uFFFDy");
    EXPECT_EQ(fromUtf16(std::u16string(1, char16_t(0xDE00))), "\uFFFD");
    EXPECT_TRUE(isValidUtf8(kMixed));
    EXPECT_FALSE(isValidUtf8("a\xC0\xAF"));  // overlong "/"
}

TEST(Text, Trimming) {
    EXPECT_EQ(trimWhitespace(" \t\u3000 中 文 \u00A0"), "中 文");
    EXPECT_EQ(trimWhitespace("\n x \n"), "\n x \n");
    EXPECT_EQ(trimWhitespaceAndNewlines("\r\n\t x y \u2028\n"), "x y");
    EXPECT_EQ(trimWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(trim("[[\U0001F600x]]\U0001F600", "[]\U0001F600"), "x");
    EXPECT_EQ(trim("abc", ""), "abc");
}

TEST(Text, CaseMappingIsLocaleIndependent) {
    EXPECT_EQ(toUpper("straße istanbul é"), "STRASSE ISTANBUL É");
    EXPECT_EQ(toLower("ÀB İ"), "àb i\u0307");
    EXPECT_EQ(toLower("\U0001F600ABC"), "\U0001F600abc");
}

TEST(Text, PrefixSuffixReplaceSplit) {
    EXPECT_TRUE(hasPrefix("http://x", "http"));
    EXPECT_FALSE(hasPrefix("http://x", ""));  // the phone never found an empty prefix
    EXPECT_FALSE(hasSuffix("abc", ""));
    EXPECT_TRUE(hasSuffix("图片.png", ".png"));
    EXPECT_FALSE(hasPrefix("ab", "abc"));
    EXPECT_FALSE(contains("abc", ""));

    EXPECT_EQ(replaceOccurrences("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceOccurrences("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(replaceOccurrences("abc", "", "x"), "abc");

    EXPECT_EQ(componentsSeparatedBy("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(componentsSeparatedBy("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(componentsSeparatedBy("a<br>b", "<br>"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(componentsSeparatedBy("abc", ""), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(join({"a", "", "b"}, "&"), "a&&b");
}

TEST(Text, PercentEncodingSets) {
    using A = AllowedCharacters;
    const struct {
        const char* in;
        const A& set;
        const char* out;
    } cases[] = {
        {"a b/c&d=e+f?g", A::urlQueryValue(), "a%20b%2Fc%26d%3De%2Bf%3Fg"},
        {"中国", A::urlQueryValue(), "%E4%B8%AD%E5%9B%BD"},
        {"-._~!*'(),;:@$#\"<>\t\n", A::urlQueryValue(), "-._~%21%2A%27%28%29%2C%3B%3A%40%24%23%22%3C%3E%09%0A"},
        {"\uFFFC", A::urlQueryValue(), "%EF%BF%BC"},
        {"a b/c?d&e=f+g!*'()~", A::formValue(), "a%20b%2Fc%3Fd%26e%3Df%2Bg%21*%27%28%29%7E"},
        {"/a b/中;x=1:@?#", A::urlPath(), "/a%20b/%E4%B8%AD;x=1:@%3F%23"},
        {"http://x.com/a b?q=中&r=1#top", A::legacyUrl(), "http://x.com/a%20b?q=%E4%B8%AD&r=1#top"},
        {"100% [x]{y}|\\^`", A::legacyUrl(), "100%25%20%5Bx%5D%7By%7D%7C%5C%5E%60"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in, c.set), c.out) << c.in;

    // Bytes of another encoding are escaped as they are.
    EXPECT_EQ(percentEncode(*utf8ToGb18030("中"), A::urlQueryValue()), "%D6%D0");
    EXPECT_EQ(percentEncode("ab", A("b")), "%61b");
    EXPECT_EQ(percentEncode("a b+c", A::formValue(), true), "a+b%2Bc");
    EXPECT_EQ(percentDecode(percentEncode("a b+c", A::formValue(), true), true), "a b+c");
}

TEST(Text, PercentDecoding) {
    const struct {
        const char* in;
        bool plus;
        std::optional<std::string> out;
    } cases[] = {
        {"a%20b", false, "a b"},
        {"a+b", false, "a+b"},
        {"a+b%2B", true, "a b+"},
        {"%E4%b8%AD", false, "中"},
        {"", false, ""},
        {"%zz", false, std::nullopt},
        {"ab%4", false, std::nullopt},
        {"%", false, std::nullopt},
        {"%FF", false, std::nullopt},     // not UTF-8
        {"%E4%B8", false, std::nullopt},  // cut-off character
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecode(c.in, c.plus), c.out) << c.in;
    EXPECT_EQ(percentDecodeBytes("%D6%D0"), "\xD6\xD0");
}

TEST(Text, Gb18030RoundTrip) {
    const std::string chinese = "中国人民，你好！\U0001F600 abc";
    auto gb = utf8ToGb18030(chinese);
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb->substr(0, 4), "\xD6\xD0\xB9\xFA");  // 中国
    EXPECT_EQ(gb->substr(gb->size() - 4), " abc");
    EXPECT_EQ(gb18030ToUtf8(*gb), chinese);
    EXPECT_EQ(gb18030ToUtf8(""), "");

    EXPECT_FALSE(utf8ToGb18030("a\xFF"));
    EXPECT_FALSE(gb18030ToUtf8("\xD6"));  // cut-off double-byte character
    EXPECT_FALSE(gb18030ToUtf8("\x81\x30\xFF\x30"));
}

TEST(Text, Hex) {
    const std::string raw("\x00\x0a\xff\x7f", 4);
    EXPECT_EQ(hexEncode(raw), "000aff7f");
    EXPECT_EQ(hexEncode(raw, true), "000AFF7F");
    EXPECT_EQ(bytes(*hexDecode("000aFF7f")), raw);
    EXPECT_EQ(bytes(*hexDecode("")), "");
    EXPECT_FALSE(hexDecode("abc"));
    EXPECT_FALSE(hexDecode("zz"));
    EXPECT_FALSE(hexDecode("0x"));
}

TEST(Text, Base64Vectors) {
    const struct {
        const char* raw;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.raw), c.encoded) << c.raw;
        auto back = base64Decode(c.encoded);
        ASSERT_TRUE(back) << c.encoded;
        EXPECT_EQ(bytes(*back), c.raw);
    }
}

TEST(Text, Base64WrapsAt64ColumnsWithCrlf) {
    std::string raw;
    for (int i = 0; i < 100; ++i) raw.push_back(char(i * 7));
    std::string one = base64Encode(raw);
    std::string wrapped = base64Encode(raw, true);
    ASSERT_EQ(one.size(), 136u);
    EXPECT_EQ(wrapped, one.substr(0, 64) + "\r\n" + one.substr(64, 64) + "\r\n" + one.substr(128));
    EXPECT_EQ(base64Encode(raw.substr(0, 48), true).size(), 64u);  // exactly one line: no CRLF
    EXPECT_EQ(bytes(*base64Decode(wrapped)), raw);
    EXPECT_EQ(bytes(*base64Decode(" Zm9v\n\tYmFy \r\n")), "foobar");
}

TEST(Text, Base64RejectsInvalidInput) {
    for (const char* bad : {"Zm9", "Zm9vY", "Zm=v", "Zm9v====", "====", "Zm9*", "Zg==Zg==", "Z===", "Zm9v\x80"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Text, FormatUsesTheCLocale) {
    // A comma-decimal locale when the machine has one; the result must not change.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    EXPECT_EQ(pf::format("%d|%.2f|%.f|%s", -42, 3.14159, 2.5, "中"), "-42|3.14|2|中");
    EXPECT_EQ(pf::formatDouble(1234.5678, 2), "1234.57");
    EXPECT_EQ(pf::formatDouble(0.5, 0), "0");
    EXPECT_EQ(pf::formatDouble(-1.25, 1), "-1.2");
    std::string longText(1000, 'x');
    EXPECT_EQ(pf::format("%s%d", longText.c_str(), 7), longText + "7");

    if (switched) std::setlocale(LC_NUMERIC, saved.c_str());
}
