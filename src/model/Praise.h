// A praise of an info; the info is measured as a timeline item and carries the praise's time.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoSummary;
class JVUser;

class Praise : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Praise> praiseWithDictionary(const pf::Value& d) { return build<Praise>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, praiseId, setPraiseId)
    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)
    JV_PROPERTY(pf::Ref<InfoSummary>, info, setInfo)
    JV_PROPERTY(int64_t, createTime, setCreateTime)
};
