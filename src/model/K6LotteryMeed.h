// A prize of the lottery.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// A prize as built from a server dictionary; contentTitle and content are raw arrays kept as read,
// with no conversion of their elements.
class K6LotteryMeed : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6LotteryMeed> meedWithDictionary(const pf::Value& d) { return build<K6LotteryMeed>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // JV_DESCRIPTION_PROPERTY stands where the description field goes; initWithDictionary sets it
    // as description_.
    JV_PROPERTY(std::string, lotteryId, setLotteryId)
    JV_PROPERTY(std::string, name, setName)
    JV_DESCRIPTION_PROPERTY
    JV_PROPERTY(pf::Array, contentTitle, setContentTitle)
    JV_PROPERTY(pf::Array, content, setContent)
    JV_PROPERTY(bool, isAward, setIsAward)
    JV_PROPERTY(int32_t, lotteryTime, setLotteryTime)
};
