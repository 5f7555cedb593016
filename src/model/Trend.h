// An activity entry of a followed user.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVUser;

// One line of a followed user's activity feed: who acted, when, and the text that describes it.
class Trend : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Trend> trendWithDictionary(const pf::Value& d) { return build<Trend>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Built through JVUser's own factory from the reply value, not through JVRead.
    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)  // "userVO"
    JV_PROPERTY(int64_t, createTime, setCreateTime)
    JV_PROPERTY(std::string, content, setContent)  // "dynamicInfo"
};
