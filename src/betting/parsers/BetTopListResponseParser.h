// The reply of the leader-board request: the board types ("indexList" as BetCategory), the users
// ("dataList" as BetUser, ranked here: equal points share a rank and the next distinct score
// skips, 1, 2, 2, 4) and the user's rank among friends. The data is a dictionary with
// "Categories" and "Users" (each only when non-empty) and "MyRank" (0 when missing).
#pragma once

#include "api/JovaResponseParser.h"

class BetTopListResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
