// A picture of an article; 320 by 190 where the server gives no size.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(std::string, imageDesc, setImageDesc)
    JV_PROPERTY(float, imageWidth, setImageWidth)
    JV_PROPERTY(float, imageHeight, setImageHeight)
};
