// A banner of the guess centre and the page it opens.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class BetBanner : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetBanner> bannerWithDictionary(const pf::Value& d) { return build<BetBanner>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, text, setText)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(std::string, activityUrl, setActivityUrl)
};
