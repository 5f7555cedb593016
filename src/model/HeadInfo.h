// An item of the start-up cover. The loading screen keeps the cover list as a keyed archive under
// "kKeyOfHeadInfos", so the archive keys are a stored format.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class HeadInfo : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    static pf::Ref<HeadInfo> headInfoWithDictionary(const pf::Value& d) { return build<HeadInfo>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    JV_PROPERTY(std::string, infoId, setInfoId)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, desc, setDesc)
    JV_PROPERTY(std::string, sourceId, setSourceId)
    JV_PROPERTY(std::string, sourceName, setSourceName)
};
