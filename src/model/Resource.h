// The resource selection of an article (a set of options); an info's detail carries it under
// "resource".
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class VoteItem;

class Resource : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Resource> resourceWithDictionary(const pf::Value& d) { return build<Resource>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, desc, setDesc)
    JV_PROPERTY(JVList<VoteItem>, resourceItems, setResourceItems)
};
