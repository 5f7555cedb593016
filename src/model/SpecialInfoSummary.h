// A special (a collection of infos), read from the object under "special".
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class SpecialItem;

class SpecialInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(JVList<SpecialItem>, specialItems, setSpecialItems)
};
