#include "model/BetRecord.h"

PF_REGISTER_CLASS(BetRecord, pf::Object);

void BetRecord::initWithDictionary(const pf::Dictionary& d) {
    voteTeam_ = JVRead::text(d, "voteTeam");
    betPoints_ = JVRead::int64(d, "point");
}
