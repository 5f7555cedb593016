#include "model/BetCompetition.h"

PF_REGISTER_CLASS(BetCompetition, pf::Object);

void BetCompetition::initWithDictionary(const pf::Dictionary& d) {
    competitionId_ = JVRead::text(d, "leagueId");
    competitionName_ = JVRead::text(d, "leagueName");
}
