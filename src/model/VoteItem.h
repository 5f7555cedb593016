// An option of a vote or a PK; the screens update `selected` and `count` as the user votes.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class VoteItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<VoteItem> itemWithDictionary(const pf::Value& d) { return build<VoteItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, itemId, setItemId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, desc, setDesc)
    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(bool, selected, setSelected)
};
