/*
 * Maps seconds since 1970 to the start of that local day by keeping only year, month and day, so
 * every moment of one day shares one key.
 */
#include "betting/parsers/BetDayKey.h"

#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Text.h"

namespace BetDayKey {

std::string dayKeyWithTimestamp(int64_t seconds) {
    if (seconds == 0) return {};
    pf::DateComponents c = pf::DateFormat::components(pf::Date(double(seconds)));
    pf::DateComponents start;
    start.year = c.year;
    start.month = c.month;
    start.day = c.day;
    return pf::format("%.f", pf::DateFormat::dateFromComponents(start).timeIntervalSince1970());
}

}  // namespace BetDayKey
