// The reply of the match-list request: the game's competitions ("leagueList") and its matches
// ("guessingList") grouped by the local day of their end time. The data is a dictionary:
// "BetCompetitions" -> array of BetCompetition (only when the reply lists any) and "BetMatches" ->
// dictionary day key -> array of BetMatch in reply order (always present).
#pragma once

#include <cstdint>
#include <string>

#include "api/JovaResponseParser.h"

class BetMatchesResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
    static std::string dayTimeStampWithTimestamp(int64_t seconds);
};
