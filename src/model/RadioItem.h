// A radio stream attached to an info.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// Element type of RadioInfoSummary's list of radio streams.
class RadioItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<RadioItem> itemWithDictionary(const pf::Value& d) { return build<RadioItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Both fields are plain text read from the reply keys "title" and "url".
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, url, setUrl)
};
