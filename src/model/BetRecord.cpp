/*
 * Reads the side voted for and the points, the latter as 64-bit from the "point" key.
 */
#include "model/BetRecord.h"

void BetRecord::initWithDictionary(const pf::Dictionary& d) {
    voteTeam_ = JVRead::text(d, "voteTeam");
    betPoints_ = JVRead::int64(d, "point");
}
