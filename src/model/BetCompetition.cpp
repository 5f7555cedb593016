/*
 * Reads a league from "leagueId" and "leagueName" into the id and name the tab strip shows.
 */
#include "model/BetCompetition.h"

void BetCompetition::initWithDictionary(const pf::Dictionary& d) {
    competitionId_ = JVRead::text(d, "leagueId");
    competitionName_ = JVRead::text(d, "leagueName");
}
