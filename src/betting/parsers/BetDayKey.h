// The day key of the betting lists: the start of a moment's local calendar day, in whole seconds
// since 1970, as text ("%.f"). Match lists group by a match's end time, my bets by the bet's time.
#pragma once

#include <cstdint>
#include <string>

namespace BetDayKey {

// "" for the time 0 (no time given).
std::string dayKeyWithTimestamp(int64_t seconds);

}  // namespace BetDayKey
