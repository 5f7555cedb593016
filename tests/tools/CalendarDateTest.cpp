/*
 * Tests the calendar helpers against one fixed zone, Asia/Shanghai, with every date built by at()
 * from local wall-clock fields, so each expectation is a local date and time. They cover month
 * lengths and leap years, Monday-first weekday numbers, local midnight in dateWithYear and the
 * field readers, month offsets that clamp to the month's last day, day and hour offsets across
 * month and year ends, same-day, month and year comparisons with neighbour months, and the zone
 * used when none is passed.
 */
#include <gtest/gtest.h>

#include "pf/foundation/DateFormat.h"
#include "tools/NSDateCalendar.h"

namespace {

// Shanghai is UTC+8 all year with no daylight saving, so every offset below is a fixed 8 hours.
constexpr const char* kTz = "Asia/Shanghai";

// Builds the instant for a local wall-clock time in kTz; the time defaults to midnight. For
// example at(2024, 3, 1) is 2024-02-29 16:00 UTC.
pf::Date at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    pf::DateComponents c;
    c.year = y;
    c.month = m;
    c.day = d;
    c.hour = hh;
    c.minute = mm;
    c.second = ss;
    return pf::DateFormat::dateFromComponents(c, kTz);
}

TEST(CalendarDate, MonthLengthsAndLeapYears) {
    struct Case {
        int y, m, days;
    } cases[] = {
        {2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {2000, 2, 29},  {1900, 2, 28},  {2100, 2, 28},
        {2024, 4, 30}, {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30}, {2024, 12, 31}, {2024, 7, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m));
        // The last second of the month and the first of it both belong to it.
        EXPECT_EQ(calendar::numDaysInCurrMonth(at(c.y, c.m, 1), kTz), c.days);
        EXPECT_EQ(calendar::numDaysInCurrMonth(at(c.y, c.m, c.days, 23, 59, 59), kTz), c.days);
    }
    // Any day of March looks back at February; November looks ahead at December.
    EXPECT_EQ(calendar::numDaysInPreMonth(at(2024, 3, 31), kTz), 29);
    EXPECT_EQ(calendar::numDaysInPreMonth(at(2023, 3, 15), kTz), 28);
    EXPECT_EQ(calendar::numDaysInNextMonth(at(2024, 11, 30), kTz), 31);
    EXPECT_EQ(calendar::numDaysInPreMonth(at(2024, 1, 10), kTz), 31);  // December of 2023
    // Any day of January, even the 31st, looks ahead at February 2024's 29 days.
    EXPECT_EQ(calendar::numDaysInNextMonth(at(2024, 1, 31), kTz), 29);
}

TEST(CalendarDate, WeekdaysBeginOnMonday) {
    struct Case {
        // Weekdays run from 1 for Monday to 7 for Sunday; firstOfMonth is the weekday of the
        // month's first day.
        int y, m, d, weekday, firstOfMonth;
    } cases[] = {
        {2024, 9, 1, 7, 7},                         // a month that begins on a Sunday
        {2024, 1, 1, 1, 1},                         // one that begins on a Monday
        {2024, 1, 7, 7, 1},   {2024, 2, 29, 4, 4},  // Thursday; February 2024 began on a Thursday
        {2026, 12, 12, 6, 2},                       // Saturday; December 2026 began on a Tuesday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        // Taken at local noon, so no case sits near a day boundary.
        pf::Date date = at(c.y, c.m, c.d, 12);
        EXPECT_EQ(calendar::getWeekdayFromDate(date, kTz), c.weekday);
        EXPECT_EQ(calendar::firstWeekDayInMonth(date, kTz), c.firstOfMonth);
    }
    // Shanghai is 8 hours ahead of UTC: 23:30 local on Sunday is still Sunday there.
    EXPECT_EQ(calendar::getWeekdayFromDate(at(2024, 9, 1, 23, 30), kTz), 7);
    // 00:30 local on September 2 is still 16:30 on September 1 in UTC, yet the result is Monday
    // (1), so the weekday follows kTz.
    EXPECT_EQ(calendar::getWeekdayFromDate(at(2024, 9, 2, 0, 30), kTz), 1);
}

TEST(CalendarDate, ComponentsAndDateWithYearUseLocalMidnight) {
    pf::Date d = calendar::dateWithYear(2024, 3, 1, kTz);
    EXPECT_EQ(calendar::dateStringFromType(d, "yyyy-MM-dd HH:mm:ss", kTz), "2024-03-01 00:00:00");
    EXPECT_DOUBLE_EQ(d.secondsSince1970, 1709222400.0);  // 2024-02-29 16:00 UTC
    EXPECT_EQ(calendar::year(d, kTz), 2024);
    EXPECT_EQ(calendar::month(d, kTz), 3);
    EXPECT_EQ(calendar::day(d, kTz), 1);
    // One second earlier is still February in Shanghai.
    EXPECT_EQ(calendar::day(d.byAdding(-1), kTz), 29);
    EXPECT_EQ(calendar::month(d.byAdding(-1), kTz), 2);
}

TEST(CalendarDate, OffsetMonthClampsToTheLastDayAndKeepsTheTime) {
    struct Case {
        pf::Date from;
        int n;
        const char* want;
    } cases[] = {
        {at(2023, 1, 31, 9, 15, 30), 1, "2023-02-28 09:15:30"}, {at(2024, 1, 31, 9, 15, 30), 1, "2024-02-29 09:15:30"},
        {at(2024, 3, 31, 18), -1, "2024-02-29 18:00:00"},       {at(2024, 12, 15), 1, "2025-01-15 00:00:00"},
        {at(2024, 1, 15), -1, "2023-12-15 00:00:00"},           {at(2024, 5, 31), -15, "2023-02-28 00:00:00"},
        {at(2024, 2, 29), 12, "2025-02-28 00:00:00"},           {at(2024, 10, 31), 0, "2024-10-31 00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar::dateStringFromType(calendar::offsetMonth(c.from, c.n, kTz), "yyyy-MM-dd HH:mm:ss", kTz),
                  c.want)
            << c.n;
    }
    // A fraction of a second survives the move.
    pf::Date frac = at(2024, 1, 31, 10).byAdding(0.25);
    // The quarter second survives the clamp from January 31 to February 29.
    EXPECT_DOUBLE_EQ(calendar::offsetMonth(frac, 1, kTz).secondsSince1970, at(2024, 2, 29, 10).secondsSince1970 + 0.25);
}

TEST(CalendarDate, OffsetDayAndHoursCrossMonthAndYearBoundaries) {
    const char* f = "yyyy-MM-dd HH:mm";
    EXPECT_EQ(calendar::dateStringFromType(calendar::offsetDay(at(2024, 2, 28, 7, 5), 1, kTz), f, kTz),
              "2024-02-29 07:05");
    EXPECT_EQ(calendar::dateStringFromType(calendar::offsetDay(at(2024, 2, 28, 7, 5), 2, kTz), f, kTz),
              "2024-03-01 07:05");
    EXPECT_EQ(calendar::dateStringFromType(calendar::offsetDay(at(2024, 1, 1), -1, kTz), f, kTz), "2023-12-31 00:00");
    // 2024 has 366 days, so 366 days from its first day is exactly 2025-01-01 with the time kept.
    EXPECT_EQ(calendar::dateStringFromType(calendar::offsetDay(at(2024, 1, 1), 366, kTz), f, kTz), "2025-01-01 00:00");
    // offsetHours takes no zone and shifts the instant itself; only the formatting reads kTz.
    EXPECT_EQ(calendar::dateStringFromType(calendar::offsetHours(at(2024, 12, 31, 23), 2), f, kTz), "2025-01-01 01:00");
    EXPECT_EQ(calendar::dateStringFromType(calendar::offsetHours(at(2024, 3, 1, 1), -2), f, kTz), "2024-02-29 23:00");
}

TEST(CalendarDate, ComparisonsByDayMonthYearAndNeighbourMonths) {
    // Two seconds apart, yet they differ in day, month and year.
    pf::Date jan1 = at(2025, 1, 1, 0, 0, 1), dec31 = at(2024, 12, 31, 23, 59, 59);
    EXPECT_FALSE(calendar::isEqualDayWithDate(jan1, dec31, kTz));
    EXPECT_FALSE(calendar::isEqualMonthWithDate(jan1, dec31, kTz));
    EXPECT_FALSE(calendar::isEqualYearWithDate(jan1, dec31, kTz));
    EXPECT_TRUE(calendar::isEqualDayWithDate(at(2024, 5, 5, 0), at(2024, 5, 5, 23, 59), kTz));
    EXPECT_TRUE(calendar::isEqualMonthWithDate(at(2024, 5, 1), at(2024, 5, 31), kTz));
    EXPECT_FALSE(calendar::isEqualMonthWithDate(at(2024, 5, 1), at(2023, 5, 1), kTz));  // month alone is not enough
    EXPECT_TRUE(calendar::isEqualYearWithDate(at(2024, 1, 1), at(2024, 12, 31), kTz));

    // December before January and January after December across the year's end.
    EXPECT_TRUE(calendar::isPreMonthWithDate(dec31, jan1, kTz));
    EXPECT_FALSE(calendar::isPreMonthWithDate(jan1, dec31, kTz));
    EXPECT_TRUE(calendar::isNextMonthWithDate(jan1, dec31, kTz));
    EXPECT_FALSE(calendar::isNextMonthWithDate(dec31, jan1, kTz));
    EXPECT_TRUE(calendar::isPreMonthWithDate(at(2024, 4, 30), at(2024, 5, 1), kTz));
    // A previous month must be the adjacent one: the same month numbers a year apart, or December
    // two years before, do not count.
    EXPECT_FALSE(calendar::isPreMonthWithDate(at(2024, 4, 30), at(2025, 5, 1), kTz));  // a year apart
    EXPECT_FALSE(calendar::isPreMonthWithDate(at(2023, 12, 1), at(2025, 1, 1), kTz));  // December of two years before
    EXPECT_FALSE(calendar::isNextMonthWithDate(at(2024, 5, 1), at(2024, 5, 31), kTz));
}

TEST(CalendarDate, DefaultZoneIsTheDevicesZone) {
    pf::DateFormat::setDefaultTimeZone(kTz);
    pf::Date d = pf::Date(1709222400.0);  // 2024-03-01 00:00 in Shanghai, still February in UTC
    EXPECT_EQ(calendar::month(d), 3);
    // Without a zone, dateWithYear uses the default just set and gives the same instant as kTz.
    EXPECT_EQ(calendar::dateWithYear(2024, 3, 1).secondsSince1970, d.secondsSince1970);
    pf::DateFormat::setDefaultTimeZone("");
}

}  // namespace
