// The detail of one info. A discussion (type 10) is its body block and the reposted item, if any;
// any other info is a head and its content blocks in order, with tool and game blocks left out
// (the detail screen shows neither), and the resource under "resource", when the info has one.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class DiscussInfoBlock;
class InfoBlock;
class InfoHead;
class InfoSummary;
class JVUser;
class Resource;

class Info : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Info> infoWithDictionary(const pf::Value& d) { return build<Info>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, infoId, setInfoId)
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(bool, isDeleted, setIsDeleted)
    JV_PROPERTY(int64_t, createTime, setCreateTime)
    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)
    JV_PROPERTY(pf::Ref<DiscussInfoBlock>, discuss, setDiscuss)
    JV_PROPERTY(pf::Ref<InfoSummary>, originInfoSummary, setOriginInfoSummary)
    JV_PROPERTY(pf::Ref<InfoHead>, head, setHead)
    JV_PROPERTY(JVList<InfoBlock>, blocks, setBlocks)
    JV_PROPERTY(pf::Ref<Resource>, resource, setResource)
    JV_PROPERTY(int32_t, commentCount, setCommentCount)
    JV_PROPERTY(int32_t, forwardCount, setForwardCount)
    JV_PROPERTY(int32_t, praiseCount, setPraiseCount)
    JV_PROPERTY(bool, praised, setPraised)
    JV_PROPERTY(bool, isSubscribed, setIsSubscribed)
};
