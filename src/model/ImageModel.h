// The picture attached to a post being written: the files of the edited, the filtered and the
// original picture, and the filter applied.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageModel : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<ImageModel> imageModelWithDictionary(const pf::Value& d) { return build<ImageModel>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, editeImage, setEditeImage)
    JV_PROPERTY(std::string, editeFilterImage, setEditeFilterImage)
    JV_PROPERTY(std::string, originalImage, setOriginalImage)
    JV_PROPERTY(int32_t, filtertype, setFiltertype)
    // The sharp band of the tilt-shift filter, as fractions of the picture height from the top;
    // none (both 0) until the filter screen sets one.
    JV_PROPERTY(float, tiltShiftTop, setTiltShiftTop)
    JV_PROPERTY(float, tiltShiftBottom, setTiltShiftBottom)
public:
    bool hasTiltShiftBand() const { return tiltShiftBottom_ > tiltShiftTop_; }
};
