// The current user's record on a match: the side voted for and the points put on it.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class BetRecord : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetRecord> recordWithDictionary(const pf::Value& d) { return build<BetRecord>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, voteTeam, setVoteTeam)
    JV_PROPERTY(int64_t, betPoints, setBetPoints)
};
