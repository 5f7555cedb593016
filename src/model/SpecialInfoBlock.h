// A special (a collection of infos) inside an article.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class SpecialItem;

// An article block that shows a special. All of its own fields come from the block's nested
// "special" object.
class SpecialInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // The special's title and description, then the caption and URL of its picture.
    JV_PROPERTY(std::string, specialTitle, setSpecialTitle)
    JV_PROPERTY(std::string, specialDesc, setSpecialDesc)
    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(JVList<SpecialItem>, specialItems, setSpecialItems)
};
