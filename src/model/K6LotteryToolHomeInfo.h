// The home of the prize-lottery tool: pictures, rules, draws left and the next draw.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// The lottery tool's home screen data, built from a dictionary through homeInfoWithDictionary and
// initWithDictionary.
class K6LotteryToolHomeInfo : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6LotteryToolHomeInfo> homeInfoWithDictionary(const pf::Value& d) {
        return build<K6LotteryToolHomeInfo>(d);
    }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // The raw array as read from "imageList"; its elements are neither checked nor converted to
    // strings here.
    JV_PROPERTY(pf::Array, imageUrls, setImageUrls)
    JV_PROPERTY(std::string, ruleUrl, setRuleUrl)
    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(int32_t, remainCount, setRemainCount)
    JV_PROPERTY(bool, isShared, setIsShared)
    JV_PROPERTY(int32_t, nextTime, setNextTime)
    JV_PROPERTY(bool, hasAward, setHasAward)
};
