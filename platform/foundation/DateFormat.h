// Calendar arithmetic and date text for pf::Date, over ICU with the Gregorian calendar.
// Patterns use the phone's (ICU's) syntax: "yyyy-MM-dd HH:mm", "MM-dd HH:mm", "MMM", "EEEE".
// The locale defaults to "en_US_POSIX", which keeps fixed formats fixed; "zh_CN" gives Chinese
// month and weekday names. A time zone is an id ("Asia/Shanghai"); "" means the default zone,
// which comes from the system (TZ) unless a test sets it. An unknown id reads as UTC.
//
// Every function may be called from any thread: ICU formatters are cached per thread.
//
//   pf::DateFormat("MM-dd HH:mm").format(date);
//   pf::DateFormat::components(date, "Asia/Shanghai").weekday;   // 1 = Sunday
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Date.h"

namespace pf {

struct DateComponents {
    int year = 1970;
    int month = 1;  // 1...12
    int day = 1;    // 1...31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;    // 1 = Sunday ... 7 = Saturday; filled by components(), ignored when building
    int dayOfYear = 0;  // 1...366; filled by components(), ignored when building
    bool operator==(const DateComponents&) const = default;
};

class DateFormat {
public:
    static constexpr const char* kPosixLocale = "en_US_POSIX";

    explicit DateFormat(std::string pattern, std::string locale = kPosixLocale, std::string timeZone = "");

    std::string format(Date date) const;
    // The whole text must match the pattern; fields the pattern lacks take ICU's defaults
    // (1970-01-01 00:00:00 in the formatter's zone).
    std::optional<Date> parse(std::string_view text) const;

    const std::string& pattern() const { return pattern_; }
    const std::string& locale() const { return locale_; }
    const std::string& timeZone() const { return timeZone_; }

    static std::string format(Date date, std::string_view pattern, std::string_view locale = kPosixLocale,
                              std::string_view timeZone = "");
    static std::optional<Date> parse(std::string_view text, std::string_view pattern,
                                     std::string_view locale = kPosixLocale, std::string_view timeZone = "");

    // The calendar fields of a date in a zone; the fraction of a second is dropped.
    static DateComponents components(Date date, std::string_view timeZone = "");
    // The date of the given fields in a zone. Out-of-range fields carry over, as the phone's
    // calendar did (month 13 is January of the next year).
    static Date dateFromComponents(const DateComponents& components, std::string_view timeZone = "");

    // The zone that "" stands for. Setting "" returns to the system's zone.
    static void setDefaultTimeZone(std::string_view id);
    static std::string defaultTimeZone();

private:
    std::string pattern_, locale_, timeZone_;
};

}  // namespace pf
