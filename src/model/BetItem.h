// One option of a bettable match, with its odds.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// An option of a match, held in BetMatch::betItems in the order the server lists them.
// getActiveBetItem picks one of them by position, counting from 1.
class BetItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetItem> itemWithDictionary(const pf::Value& d) { return build<BetItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, itemId, setItemId)
    JV_PROPERTY(std::string, rate, setRate)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(int32_t, joinCount, setJoinCount)
    JV_PROPERTY(int32_t, score, setScore)
    JV_PROPERTY(int64_t, points, setPoints)
};
