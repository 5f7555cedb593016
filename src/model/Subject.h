// A game subject (a name between two "*" in posts) with the information sources under it.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class Source;

class Subject : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Subject> subjectWithDictionary(const pf::Value& d) { return build<Subject>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, subjectId, setSubjectId)
    JV_PROPERTY(std::string, subjectName, setSubjectName)
    JV_PROPERTY(std::string, subjectDesc, setSubjectDesc)
    JV_PROPERTY(int32_t, subscribeCount, setSubscribeCount)
    JV_PROPERTY(int32_t, sourceCount, setSourceCount)  // from "sourceNum"
    JV_PROPERTY(std::string, avatar, setAvatar)
    JV_PROPERTY(std::string, headImageUrl, setHeadImageUrl)
    JV_PROPERTY(std::string, bannerUrl, setBannerUrl)
    JV_PROPERTY(int32_t, mySubCount, setMySubCount)
    JV_PROPERTY(JVList<Source>, sources, setSources)  // none when the reply has no sources
};
