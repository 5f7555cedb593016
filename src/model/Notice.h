// An entry of a notice list: who, when (server milliseconds) and what.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVUser;

class Notice : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Notice> noticeWithDictionary(const pf::Value& d) { return build<Notice>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)  // only from a JSON object
    JV_PROPERTY(int64_t, createTime, setCreateTime)
    JV_PROPERTY(std::string, content, setContent)
};
