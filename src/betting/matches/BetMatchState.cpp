/*
 * Maps match statuses 1 to 7 to their state words. Status 2 puts the end time, in the caller's
 * format, before "截止"; any other status gives an empty string.
 */
#include "betting/matches/BetMatchState.h"

#include "model/BetMatch.h"
#include "pf/foundation/DateFormat.h"

std::string betMatchStateText(const BetMatch& match, const char* deadlineFormat) {
    switch (match.status()) {
        case 1: return "未开始";
        case 2: return pf::DateFormat::format(pf::Date(double(match.endTime())), deadlineFormat) + "截止";
        case 3: return "已截止";
        case 4: return "结算中";
        case 5: return "已结算";
        case 6: return "取消中";
        case 7: return "已取消";
        default: return "";
    }
}
