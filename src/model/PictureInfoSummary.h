// A picture info; its image list is empty (not none) without "images".
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageItem;

class PictureInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(JVList<ImageItem>, imageItems, setImageItems)
};
