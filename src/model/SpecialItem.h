// An entry of a special (a collection of infos): the info it opens, with a title and picture.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class SpecialItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<SpecialItem> itemWithDictionary(const pf::Value& d) { return build<SpecialItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, infoId, setInfoId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, desc, setDesc)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
};
