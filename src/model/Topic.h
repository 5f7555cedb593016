// A hot topic (a name between two "#" in posts) with its leading discussion, measured as a
// quoted item.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoSummary;

class Topic : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Topic> topicWithDictionary(const pf::Value& d) { return build<Topic>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, topicId, setTopicId)
    JV_PROPERTY(std::string, name, setName)
    JV_PROPERTY(int32_t, num, setNum)
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(std::string, introduction, setIntroduction)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(pf::Ref<InfoSummary>, discuss, setDiscuss)
};
