// A subject suggestion while typing a subject name.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// A subject suggestion: its name, its avatar picture and whether the user follows it.
class SubjectTip : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<SubjectTip> tipWithDictionary(const pf::Value& d) { return build<SubjectTip>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // avatarUrl is read from the reply key "avatar" and subscribed from "isSubscribed".
    JV_PROPERTY(std::string, subjectName, setSubjectName)
    JV_PROPERTY(std::string, avatarUrl, setAvatarUrl)
    JV_PROPERTY(bool, subscribed, setSubscribed)
};
