/*
 * Checks pf::DateFormat against one fixed instant: formatting by pattern, locale and zone,
 * splitting an instant into calendar components and building one back, whole-text parsing, the
 * process-wide default zone, and use from several threads at once. Each expected string follows
 * from the instant described below, which is 06:13:20 on the 15th in Shanghai and 22:13:20 on the
 * 14th in UTC. The default-zone test changes shared state and puts the system zone back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pf/foundation/DateFormat.h"

using pf::Date;
using pf::DateComponents;
using pf::DateFormat;

namespace {
// 2023-11-14 22:13:20 UTC, a Tuesday; 2023-11-15 06:13:20 Wednesday in Shanghai (UTC+8).
constexpr Date kInstant(1700000000.0);
constexpr const char* kShanghai = "Asia/Shanghai";
}  // namespace

TEST(DateFormat, FormatsKnownInstantsInShanghai) {
    const struct {
        const char* pattern;
        const char* locale;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd HH:mm", DateFormat::kPosixLocale, "2023-11-15 06:13"},
        {"yyyy-MM-dd HH:mm:ss", DateFormat::kPosixLocale, "2023-11-15 06:13:20"},
        {"MM-dd HH:mm", DateFormat::kPosixLocale, "11-15 06:13"},
        {"dd HH:mm:ss", DateFormat::kPosixLocale, "15 06:13:20"},
        {"MMM", DateFormat::kPosixLocale, "Nov"},
        {"EEEE", DateFormat::kPosixLocale, "Wednesday"},
        {"MMM", "zh_CN", "11月"},
        {"EEEE", "zh_CN", "星期三"},
        {"yyyy年M月d日 EEEE", "zh_CN", "2023年11月15日 星期三"},
    };
    // Each failure streams its pattern so the broken row is named; the zh_CN rows take month and
    // weekday names from the locale while the digits stay the same.
    for (const auto& c : cases)
        EXPECT_EQ(DateFormat::format(kInstant, c.pattern, c.locale, kShanghai), c.text) << c.pattern;

    EXPECT_EQ(DateFormat::format(kInstant, "yyyy-MM-dd HH:mm", DateFormat::kPosixLocale, "UTC"), "2023-11-14 22:13");
    // New York is on standard time, UTC-5, in mid-November, so 22:13 UTC reads 17:13.
    EXPECT_EQ(DateFormat("HH:mm", DateFormat::kPosixLocale, "America/New_York").format(kInstant), "17:13");
    // 75.9 seconds is 1 minute 15.9 seconds; the fraction is dropped rather than rounded, giving
    // 01:15 and not 01:16.
    EXPECT_EQ(DateFormat("mm:ss", DateFormat::kPosixLocale, "UTC").format(Date(75.9)), "01:15");
}

TEST(DateFormat, ComponentsInAZone) {
    DateComponents shanghai = DateFormat::components(kInstant, kShanghai);
    // The seventh field is the weekday counted from Sunday as 1, so Wednesday is 4 and Tuesday 3;
    // the eighth is the day of the year, where 304 days through October plus 15 gives 319.
    EXPECT_EQ(shanghai, (DateComponents{2023, 11, 15, 6, 13, 20, 4, 319}));
    DateComponents utc = DateFormat::components(kInstant, "UTC");
    EXPECT_EQ(utc, (DateComponents{2023, 11, 14, 22, 13, 20, 3, 318}));
    // Before 1970 the second is floored, not truncated towards zero.
    EXPECT_EQ(DateFormat::components(Date(-0.5), "UTC"), (DateComponents{1969, 12, 31, 23, 59, 59, 4, 365}));
    // 951782400 falls on a leap day, so the count is 31 for January plus 29, reaching 60.
    EXPECT_EQ(DateFormat::components(Date(951782400), "UTC").dayOfYear, 60);  // 2000-02-29
}

TEST(DateFormat, DatesFromComponentsCarryOver) {
    EXPECT_EQ(DateFormat::dateFromComponents({2023, 11, 15, 6, 13, 20}, kShanghai), kInstant);
    EXPECT_EQ(DateFormat::dateFromComponents({2023, 11, 14, 22, 13, 20}, "UTC"), kInstant);
    // Month 13 is January of the next year; day 0 is the last day of the month before.
    EXPECT_EQ(DateFormat::dateFromComponents({2023, 13, 1}, "UTC"),
              DateFormat::dateFromComponents({2024, 1, 1}, "UTC"));
    EXPECT_EQ(DateFormat::dateFromComponents({2024, 3, 0}, "UTC"),
              DateFormat::dateFromComponents({2024, 2, 29}, "UTC"));
    // Weekday and day of year are ignored when building.
    DateComponents c{2023, 11, 15, 6, 13, 20, 1, 1};
    EXPECT_EQ(DateFormat::dateFromComponents(c, kShanghai), kInstant);
}

TEST(DateFormat, ParsesWholeTextOnly) {
    EXPECT_EQ(DateFormat::parse("2023-11-15 06:13:20", "yyyy-MM-dd HH:mm:ss", DateFormat::kPosixLocale, kShanghai),
              kInstant);
    // A pattern without seconds parses to the start of the minute, 20 seconds before kInstant.
    EXPECT_EQ(DateFormat("yyyy-MM-dd HH:mm", DateFormat::kPosixLocale, kShanghai).parse("2023-11-15 06:13"),
              kInstant.byAdding(-20));
    EXPECT_EQ(DateFormat("yyyy年M月d日", "zh_CN", "UTC").parse("2023年11月14日"), Date(1699920000));
    // These are refused in turn: trailing text, an out-of-range month and day, a missing time
    // part, empty input, and a word that matches no field.
    for (const char* bad : {"2023-11-15 06:13:20x", "2023-13-45 06:13:20", "2023-11-15", "", "yesterday"})
        EXPECT_FALSE(DateFormat::parse(bad, "yyyy-MM-dd HH:mm:ss", DateFormat::kPosixLocale, kShanghai)) << bad;
}

TEST(DateFormat, DefaultZoneIsSettable) {
    std::string system = DateFormat::defaultTimeZone();
    EXPECT_FALSE(system.empty());
    DateFormat::setDefaultTimeZone(kShanghai);
    EXPECT_EQ(DateFormat::defaultTimeZone(), kShanghai);
    EXPECT_EQ(DateFormat::format(kInstant, "HH:mm"), "06:13");
    EXPECT_EQ(DateFormat::components(kInstant).day, 15);
    DateFormat::setDefaultTimeZone("UTC");
    EXPECT_EQ(DateFormat::format(kInstant, "HH:mm"), "22:13");
    DateFormat::setDefaultTimeZone("");
    EXPECT_EQ(DateFormat::defaultTimeZone(), system);
    // An unknown zone reads as UTC.
    EXPECT_EQ(DateFormat::format(kInstant, "HH:mm", DateFormat::kPosixLocale, "Mars/Olympus"), "22:13");
}

TEST(DateFormat, UsableFromManyThreads) {
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            std::string out;
            for (int k = 0; k < 100; ++k)
                out = DateFormat::format(kInstant.byAdding(86400.0 * k), "yyyy-MM-dd EEEE", "zh_CN", kShanghai);
            results[i] = out;
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, "2024-02-22 星期四");
}
