// An image attached to an info: its address, the big image's, a caption and the size the
// server gives (no default size).
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<ImageItem> itemWithDictionary(const pf::Value& d) { return build<ImageItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, url, setUrl)
    JV_PROPERTY(std::string, bImageUrl, setBImageUrl)
    JV_PROPERTY(std::string, desc, setDesc)
    JV_PROPERTY(float, width, setWidth)
    JV_PROPERTY(float, height, setHeight)
    JV_PROPERTY(bool, isCover, setIsCover)
};
