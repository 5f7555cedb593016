// A game of the guess centre with its number of matches and award.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class BetGame : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetGame> gameWithDictionary(const pf::Value& d) { return build<BetGame>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, gameId, setGameId)
    JV_PROPERTY(std::string, name, setName)
    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(int32_t, award, setAward)
};
