/*
 * Checks the string and URL helpers against fixed tables of cases: MD5 hex digests,
 * percent-encoding, relative-time texts read against a manual clock, month-and-day text,
 * image-host classification, and appending and reading URL queries. Each table-driven loop streams
 * its input after the check, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "pf/foundation/DateFormat.h"
#include "pf/runtime/Clock.h"
#include "support/runtime/ManualClockFixture.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/StringAdditions.h"
#include "ui/URLUtil.h"

TEST(StringAdditions, MD5) {
    // An empty input gives no digest at all rather than the digest of zero bytes.
    EXPECT_FALSE(Additions::MD5(""));
    EXPECT_EQ(Additions::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Only the bytes before a NUL count.
    EXPECT_EQ(Additions::MD5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
    // Multi-byte UTF-8 input still gives a digest of 32 hex characters.
    EXPECT_EQ(Additions::MD5("中文")->size(), 32u);
}

// Unreserved characters pass through unchanged. Every other byte is written as an uppercase %XX,
// one per UTF-8 byte, so "中" becomes three escapes.
TEST(StringAdditions, URLEncodeEscapesQueryDelimiters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b/c&d", "a%20b%2Fc%26d"},
        {"Az09-._~", "Az09-._~"},
        {"=,!$'()*+;@?\"<>#:", "%3D%2C%21%24%27%28%29%2A%2B%3B%40%3F%22%3C%3E%23%3A"},
        {"\t\n\xEF\xBF\xBC", "%09%0A%EF%BF%BC"},
        {"中", "%E4%B8%AD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Additions::URLEncode(c.in), c.out) << c.in;
    // Asking for encoding number 4 gives no result.
    EXPECT_FALSE(Additions::URLEncodeWithEncoding("x", 4));
}

TEST(StringAdditions, RelativeTimeTexts) {
    pftest::ManualClockFixture clock;
    // Each case subtracts its seconds from this start and passes milliseconds. Under 60 seconds,
    // including negative times in the future, gives the just-now text. Units are floored, so 3
    // days and 23 hours still reads as 3 days.
    const int64_t now = 1700000000;  // the manual clock's start
    const struct {
        int64_t agoSeconds;
        const char* text;
    } cases[] = {
        {-30, "刚刚"},       {0, "刚刚"},        {59, "刚刚"},
        {61, "1分钟前"},     {3599, "59分钟前"}, {3600, "1小时前"},
        {86399, "23小时前"}, {86400, "1天前"},   {3 * 86400 + 23 * 3600, "3天前"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Additions::formatedDateString((now - c.agoSeconds) * 1000), c.text) << c.agoSeconds;
    // 345600 is 4 × 86400. From four days on, the text is a plain yyyy-MM-dd date.
    int64_t fourDaysAgo = now - 345600;
    EXPECT_EQ(Additions::formatedDateString(fourDaysAgo * 1000),
              pf::DateFormat("yyyy-MM-dd").format(pf::Date(double(fourDaysAgo))));
    // Milliseconds are cut to whole seconds before subtracting.
    EXPECT_EQ(Additions::formatedDateString((now - 60) * 1000 + 999), "1分钟前");
}

TEST(StringAdditions, MonthAndDay) {
    auto date = pf::DateFormat::dateFromComponents({2024, 3, 7, 12, 0, 0});
    // Month and day are written without leading zeros.
    EXPECT_EQ(Additions::dateWithTimestamp(int64_t(date.secondsSince1970)), "3月7日");
}

TEST(StringAdditions, ObjectStorageTest) {
    // The hosts as configured (the tests point them at this machine): either scheme, any case.
    std::string vlt = ObjectStorageImageHost();
    std::string img = ImageHost();
    // Swaps http for https and the other way round, keeping the rest of the URL.
    auto otherScheme = [](const std::string& url) {
        return url.rfind("https://", 0) == 0 ? "http://" + url.substr(8) : "https://" + url.substr(url.find("://") + 3);
    };
    // The whole URL is uppercased, host included, so the host match must ignore case.
    std::string shouted = vlt + "A.JPG";
    for (auto& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        std::string url;
        bool vlt;
    } cases[] = {
        {vlt + "a/b.jpg", true},
        {shouted, true},
        {otherScheme(vlt) + "a.jpg", true},
        {otherScheme(img) + "x.png", true},
        {img + "x.png", true},
        {"http://other.example/p.png?vlt=1", true},
        {"http://other.example/p.png", false},
        {"", false},
    };
    // Besides the two hosts, a "vlt=1" query marks any URL. An empty URL is never a match.
    for (const auto& c : cases) EXPECT_EQ(Additions::isVLTImageUrl(c.url), c.vlt) << c.url;
}

// Existing keys are overwritten in place (x=0 becomes x=1). New keys are appended in the order
// given. A pair with an empty key is skipped, a leading space is trimmed, and a bare key gets "=".
// Any fragment stays last, even in strings that are not URLs.
TEST(URLUtil, AppendsAndReadsQueries) {
    const struct {
        const char* url;
        const char* query;
        const char* out;
    } cases[] = {
        {"http://a.cn/p", "", "http://a.cn/p"},
        {"http://a.cn/p", "x=1&y=2", "http://a.cn/p?x=1&y=2"},
        {"http://a.cn/p?x=0&z=9#frag", "x=1& y=2&=skip&w", "http://a.cn/p?x=1&z=9&y=2&w=#frag"},
        {"not a url#f", "x=1", "not a url?x=1#f"},
        {"not a url?a=1", "x=1", "not a url?a=1&x=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(URLUtil::appendQuery2Url(std::string(c.url), c.query), c.out) << c.url;
    // No URL in gives no URL out.
    EXPECT_FALSE(URLUtil::appendQuery2Url(std::nullopt, "x=1"));
    // Values are kept undecoded. A bare "c" and a "d=1=2" with two '=' signs are both dropped.
    EXPECT_EQ(URLUtil::getUrlParams("http://a.cn/p?a=1&b=%20&c&d=1=2"), (pf::Dictionary{{"a", "1"}, {"b", "%20"}}));
}
