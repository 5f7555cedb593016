/*
 * Reads a betting match; its id comes from the server's "guessingId" key.
 */
#include "model/InfoBetMatch.h"

void InfoBetMatch::initWithDictionary(const pf::Dictionary& d) {
    matchId_ = JVRead::text(d, "guessingId");
    title_ = JVRead::text(d, "title");
    teamA_ = JVRead::text(d, "teamA");
    teamB_ = JVRead::text(d, "teamB");
    gameName_ = JVRead::text(d, "gameName");
}
