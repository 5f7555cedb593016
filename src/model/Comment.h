// A comment on an info, or a repost in a repost list; its info is measured as a quoted item.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoSummary;
class JVUser;

class Comment : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Comment> commentWithDictionary(const pf::Value& d) { return build<Comment>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)
    JV_PROPERTY(std::string, commentId, setCommentId)
    JV_PROPERTY(std::string, text, setText)
    JV_PROPERTY(int64_t, createTime, setCreateTime)
    JV_PROPERTY(pf::Ref<InfoSummary>, info, setInfo)
};
