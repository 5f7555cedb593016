// A gallery info; its pictures come from "gallery".
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageItem;

class GalleryInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(JVList<ImageItem>, imageItems, setImageItems)
};
