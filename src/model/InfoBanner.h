// A page of the home banner, pointing at an info of a type. The home screen keeps its banners as
// a keyed archive under "banners": the archive keys are a stored format.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoBanner : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    static pf::Ref<InfoBanner> bannerWithDictionary(const pf::Value& d) { return build<InfoBanner>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    JV_PROPERTY(std::string, infoId, setInfoId)
    JV_PROPERTY(int32_t, infoType, setInfoType)
    JV_PROPERTY(std::string, bannerText, setBannerText)
    JV_PROPERTY(std::string, bannerImage, setBannerImage)
};
