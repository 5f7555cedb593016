// A special (a collection of infos), read from the object under "special".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class SpecialItem;

class SpecialInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, resId, setResId)
    // The head picture; none when the reply has no "imageUrl" (an empty text still counts: the
    // row keeps the head area for it).
    JV_PROPERTY(std::optional<std::string>, imageUrl, setImageUrl)
    JV_PROPERTY(JVList<SpecialItem>, specialItems, setSpecialItems)
};
