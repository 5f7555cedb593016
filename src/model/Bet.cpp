/*
 * Reads one bet of the user. The match id comes from "guessingId", and the vote time is kept both
 * as sent and in seconds.
 */
#include "model/Bet.h"

void Bet::initWithDictionary(const pf::Dictionary& d) {
    betMatchId_ = JVRead::text(d, "guessingId");
    betId_ = JVRead::text(d, "betId");
    gameName_ = JVRead::text(d, "gameName");
    teamA_ = JVRead::text(d, "teamA");
    teamB_ = JVRead::text(d, "teamB");
    betPoints_ = JVRead::int32(d, "betPoints");
    voteSide_ = JVRead::int32(d, "voteSide");
    winPoint_ = JVRead::int32(d, "winPoint");
    voteTimeMilliseconds_ = JVRead::int64(d, "date");
    // Integer division drops the remainder: 12345 ms gives 12 s.
    voteTime_ = voteTimeMilliseconds_ / 1000;
    status_ = JVRead::int32(d, "status");
}
