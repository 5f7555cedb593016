// A gallery of an article.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageItem;

// Created for resType 26 by InfoBlock's factory; it adds only the picture list.
class GalleryInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(JVList<ImageItem>, imageItems, setImageItems)
};
