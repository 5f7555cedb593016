// The head of a non-discussion info (title and picture), read from the info's own object.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoHead : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<InfoHead> headWithDictionary(const pf::Value& d) { return build<InfoHead>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(std::string, fullImageUrl, setFullImageUrl)
};
