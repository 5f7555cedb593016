// The reply of the user's bets: "betList" as Bet, grouped by the local day of the bet's time
// (newest first is the screen's business; here each day keeps the reply's order). The data is a
// dictionary {"Count": the number of bets in the reply, "Bets": day key -> array of Bet}; a bet
// without a time is left out of the days but still counted, since paging goes by the count.
#pragma once

#include <cstdint>
#include <string>

#include "api/JovaResponseParser.h"

class MyBetsResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
    static std::string dayTimeStampWithTimestamp(int64_t seconds);
};
