/*
 * Implements the calendar functions by splitting a date into Gregorian components in the given
 * zone through pf::DateFormat, changing those components, and building a date from them again.
 * Month moves and month comparisons share one running month count, so stepping across a year's end
 * needs no special case. Functions that move a date add back the fraction of a second that the
 * components lose.
 */
#include "tools/NSDateCalendar.h"

#include <cmath>

#include "pf/foundation/DateFormat.h"

namespace calendar {
namespace {

pf::DateComponents parts(pf::Date date, std::string_view tz) { return pf::DateFormat::components(date, tz); }

// Components drop the fraction of a second; keep it so moved dates keep their exact time of day.
double fraction(pf::Date date) { return date.secondsSince1970 - std::floor(date.secondsSince1970); }

// Consecutive months differ by exactly 1 even across a year's end: December 2023 is 2023*12+11 =
// 24287 and January 2024 is 24288.
int monthIndex(const pf::DateComponents& c) { return c.year * 12 + (c.month - 1); }

}  // namespace

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Leap years follow the Gregorian rule: 2024 and 2000 have 29 days in February, 1900 has 28.
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

int year(pf::Date date, std::string_view tz) { return parts(date, tz).year; }
int month(pf::Date date, std::string_view tz) { return parts(date, tz).month; }
int day(pf::Date date, std::string_view tz) { return parts(date, tz).day; }

int getWeekdayFromDate(pf::Date date, std::string_view tz) {
    int w = parts(date, tz).weekday;  // 1 = Sunday
    // The components count 1 = Sunday ... 7 = Saturday; this shifts them so Monday is 1 and Sunday
    // becomes 7.
    return w == 1 ? 7 : w - 1;
}

int firstWeekDayInMonth(pf::Date date, std::string_view tz) {
    pf::DateComponents c = parts(date, tz);
    return getWeekdayFromDate(dateWithYear(c.year, c.month, 1, tz), tz);
}

pf::Date offsetMonth(pf::Date date, int months, std::string_view tz) {
    pf::DateComponents c = parts(date, tz);
    int index = monthIndex(c) + months;
    // Rounds toward minus infinity so negative counts work: an index of -1 gives y = -((1+11)/12)
    // = -1 and month -1 - (-12) + 1 = 12, December of year -1. An index of 24290 gives 2024 and
    // month 3.
    int y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    c.year = y;
    c.month = index - y * 12 + 1;
    // The day is clamped to the target month's length: 31 January 2023 moved by one month becomes
    // 28 February.
    c.day = std::min(c.day, daysInMonth(c.year, c.month));
    return pf::DateFormat::dateFromComponents(c, tz).byAdding(fraction(date));
}

pf::Date offsetDay(pf::Date date, int days, std::string_view tz) {
    pf::DateComponents c = parts(date, tz);
    c.day += days;  // carries over into months and years
    return pf::DateFormat::dateFromComponents(c, tz).byAdding(fraction(date));
}

// Adds whole hours to the absolute time, with no time zone, so the local clock hour can differ by
// a daylight saving change.
pf::Date offsetHours(pf::Date date, int hours) { return date.byAdding(double(hours) * 3600.0); }

int numDaysInCurrMonth(pf::Date date, std::string_view tz) {
    pf::DateComponents c = parts(date, tz);
    return daysInMonth(c.year, c.month);
}
// Goes through offsetMonth, whose clamping keeps 31 March in February, so the count is February's
// length.
int numDaysInPreMonth(pf::Date date, std::string_view tz) { return numDaysInCurrMonth(offsetMonth(date, -1, tz), tz); }
int numDaysInNextMonth(pf::Date date, std::string_view tz) { return numDaysInCurrMonth(offsetMonth(date, 1, tz), tz); }

bool isEqualYearWithDate(pf::Date date, pf::Date other, std::string_view tz) {
    return parts(date, tz).year == parts(other, tz).year;
}
bool isEqualMonthWithDate(pf::Date date, pf::Date other, std::string_view tz) {
    pf::DateComponents a = parts(date, tz), b = parts(other, tz);
    return a.year == b.year && a.month == b.month;
}
bool isEqualDayWithDate(pf::Date date, pf::Date other, std::string_view tz) {
    pf::DateComponents a = parts(date, tz), b = parts(other, tz);
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// True when `other` comes one month after `date`: date December 2023 (24287) and other January
// 2024 (24288) give 1.
bool isPreMonthWithDate(pf::Date date, pf::Date other, std::string_view tz) {
    return monthIndex(parts(other, tz)) - monthIndex(parts(date, tz)) == 1;
}
bool isNextMonthWithDate(pf::Date date, pf::Date other, std::string_view tz) {
    return monthIndex(parts(date, tz)) - monthIndex(parts(other, tz)) == 1;
}

std::string dateStringFromType(pf::Date date, std::string_view pattern, std::string_view tz) {
    // Formats with a fixed POSIX locale, so the text follows only the pattern and not the device's
    // language settings.
    return pf::DateFormat::format(date, pattern, pf::DateFormat::kPosixLocale, tz);
}

pf::Date dateWithYear(int year, int month, int day, std::string_view tz) {
    pf::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return pf::DateFormat::dateFromComponents(c, tz);
}

}  // namespace calendar
