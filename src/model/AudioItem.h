// A voice clip or audio file attached to an info.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// One parsed clip of an info. itemWithDictionary goes through JVResponseObject's build helper with
// this type, and initWithDictionary fills the fields.
class AudioItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<AudioItem> itemWithDictionary(const pf::Value& d) { return build<AudioItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Each field is read from the dictionary key of the same name.
    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, url, setUrl)
    JV_PROPERTY(std::string, mime, setMime)
    JV_PROPERTY(int32_t, duration, setDuration)
};
