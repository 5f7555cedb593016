// A line of the home screen's recommended news, kept between launches as a keyed archive under
// "news". The subtitle is the "slug" alone, with no fall-back to a title.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class RecommendInfoSummary : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    static pf::Ref<RecommendInfoSummary> summaryWithDictionary(const pf::Value& d) {
        return build<RecommendInfoSummary>(d);
    }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    JV_PROPERTY(std::string, infoId, setInfoId)
    JV_PROPERTY(std::string, subtitle, setSubtitle)
};
