// Date operations of the calendar tool: Gregorian year, month and day, weekdays with Monday = 1
// ... Sunday = 7, moving a date by months, days or hours, month lengths, comparisons by day, month
// and year, and formatting. They stand in for a category on the date type, so they are free
// functions in the namespace `calendar`. Everything works in a time zone: "" is the device's zone.
//
//   calendar::firstWeekDayInMonth(date);              // 7 when the month begins on a Sunday
//   calendar::offsetMonth(date, 1);                    // 31 January -> 28/29 February
#pragma once

#include <string>
#include <string_view>

#include "pf/foundation/Date.h"

namespace calendar {

int year(pf::Date date, std::string_view timeZone = "");
int month(pf::Date date, std::string_view timeZone = "");                // 1...12
int day(pf::Date date, std::string_view timeZone = "");                  // 1...31
int firstWeekDayInMonth(pf::Date date, std::string_view timeZone = "");  // Monday = 1 ... Sunday = 7
int getWeekdayFromDate(pf::Date date, std::string_view timeZone = "");   // Monday = 1 ... Sunday = 7

// The time of day stays; a day the target month lacks becomes its last day.
pf::Date offsetMonth(pf::Date date, int months, std::string_view timeZone = "");
pf::Date offsetDay(pf::Date date, int days, std::string_view timeZone = "");
pf::Date offsetHours(pf::Date date, int hours);

int numDaysInCurrMonth(pf::Date date, std::string_view timeZone = "");
int numDaysInPreMonth(pf::Date date, std::string_view timeZone = "");
int numDaysInNextMonth(pf::Date date, std::string_view timeZone = "");

bool isEqualDayWithDate(pf::Date date, pf::Date other, std::string_view timeZone = "");
bool isEqualMonthWithDate(pf::Date date, pf::Date other, std::string_view timeZone = "");
bool isEqualYearWithDate(pf::Date date, pf::Date other, std::string_view timeZone = "");
// The date's month is the one just before (after) the other's month, across a year's end too.
bool isPreMonthWithDate(pf::Date date, pf::Date other, std::string_view timeZone = "");
bool isNextMonthWithDate(pf::Date date, pf::Date other, std::string_view timeZone = "");

std::string dateStringFromType(pf::Date date, std::string_view pattern, std::string_view timeZone = "");

// 00:00 local time of that Gregorian day.
pf::Date dateWithYear(int year, int month, int day, std::string_view timeZone = "");

// Days of a Gregorian month (month 1...12).
int daysInMonth(int year, int month);

}  // namespace calendar
