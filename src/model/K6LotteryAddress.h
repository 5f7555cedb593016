// A field that the winner of a prize fills in, with its length limits.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class K6LotteryAddress : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6LotteryAddress> addressWithDictionary(const pf::Value& d) { return build<K6LotteryAddress>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, addressId, setAddressId)
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(std::string, addressName, setAddressName)
    JV_PROPERTY(std::string, content, setContent)
    JV_PROPERTY(int32_t, minLength, setMinLength)
    JV_PROPERTY(int32_t, maxLength, setMaxLength)
};
