// The result of one lottery draw: hit or not, the prize and the fields to fill in.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class K6LotteryMeed;
class K6LotteryAddress;

class K6LotteryResult : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6LotteryResult> resultWithDictionary(const pf::Value& d) { return build<K6LotteryResult>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(bool, isHit, setIsHit)
    JV_PROPERTY(int32_t, index, setIndex)
    JV_PROPERTY(pf::Ref<K6LotteryMeed>, meed, setMeed)
    JV_PROPERTY(JVList<K6LotteryAddress>, addresses, setAddresses)
    JV_PROPERTY(bool, isShared, setIsShared)
    JV_PROPERTY(int32_t, nextTime, setNextTime)
    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(int32_t, remainCount, setRemainCount)
};
