#include "betting/parsers/BetDayKey.h"

#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Text.h"

namespace BetDayKey {

namespace {

// A reply's times mostly fall on a few days: the day last found (its start and the next day's
// start, so a day of 23 or 25 hours is right too) answers without asking the calendar again.
struct LastDay {
    double start = 0, end = 0;
    std::string zone;
    std::string key;
};
thread_local LastDay last;

}  // namespace

std::string dayKeyWithTimestamp(int64_t seconds) {
    if (seconds == 0) return {};
    const double t = double(seconds);
    const std::string zone = pf::DateFormat::defaultTimeZone();
    if (!last.key.empty() && t >= last.start && t < last.end && zone == last.zone) return last.key;
    pf::DateComponents c = pf::DateFormat::components(pf::Date(t));
    pf::DateComponents start;
    start.year = c.year;
    start.month = c.month;
    start.day = c.day;
    pf::DateComponents next = start;
    next.day += 1;
    last.start = pf::DateFormat::dateFromComponents(start).timeIntervalSince1970();
    last.end = pf::DateFormat::dateFromComponents(next).timeIntervalSince1970();
    last.zone = zone;
    last.key = pf::format("%.f", last.start);
    return last.key;
}

}  // namespace BetDayKey
