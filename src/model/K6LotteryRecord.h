// The user's prizes.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class K6LotteryMeed;

// Holds only the prize list; built from a dictionary through recordWithDictionary.
class K6LotteryRecord : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6LotteryRecord> recordWithDictionary(const pf::Value& d) { return build<K6LotteryRecord>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Each element is a K6LotteryMeed built from one entry of "meedList".
    JV_PROPERTY(JVList<K6LotteryMeed>, meeds, setMeeds)
};
