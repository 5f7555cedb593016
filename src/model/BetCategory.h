// A leader-board category.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// A category of the boards. Its type and style stay the server's plain numbers and are given no
// meaning here.
class BetCategory : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetCategory> categoryWithDictionary(const pf::Value& d) { return build<BetCategory>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(int32_t, style, setStyle)
};
