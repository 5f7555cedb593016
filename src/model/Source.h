// An information source. Its id, name, description and avatar travel through keyed archives
// (the cached source tips); the other fields come only from replies.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVUser;

class Source : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    static pf::Ref<Source> sourceWithDictionary(const pf::Value& d) { return build<Source>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    JV_PROPERTY(std::string, sourceId, setSourceId)
    JV_PROPERTY(std::string, sourceName, setSourceName)
    JV_PROPERTY(std::string, sourceDesc, setSourceDesc)  // from "desc"
    JV_PROPERTY(std::string, subjectId, setSubjectId)
    JV_PROPERTY(std::string, subjectName, setSubjectName)
    JV_PROPERTY(std::string, avatar, setAvatar)
    JV_PROPERTY(std::string, headImageUrl, setHeadImageUrl)
    JV_PROPERTY(JVList<JVUser>, editors, setEditors)  // from "editorList"; none when empty
    JV_PROPERTY(int32_t, subscribeCount, setSubscribeCount)
    JV_PROPERTY(bool, isSubscribed, setIsSubscribed)
    JV_PROPERTY(int32_t, userAttr, setUserAttr)
};
