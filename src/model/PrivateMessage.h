// One private message. The whole message travels through keyed archives (the local message
// table keeps them); createTimeLocal is set by the client for messages it sends.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class PrivateMessage : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    static pf::Ref<PrivateMessage> messageWithDictionary(const pf::Value& d) { return build<PrivateMessage>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

    JV_PROPERTY(std::string, msgId, setMsgId)    // "id"
    JV_PROPERTY(std::string, userId, setUserId)  // the sender
    JV_PROPERTY(bool, isRead, setIsRead)         // "read"
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)  // "picture"
    JV_PROPERTY(std::string, audioUrl, setAudioUrl)  // "audio"
    JV_PROPERTY(int64_t, duration, setDuration)
    JV_PROPERTY(std::string, text, setText)  // "msg"
    JV_PROPERTY(int64_t, createTime, setCreateTime)
    JV_PROPERTY(int64_t, createTimeLocal, setCreateTimeLocal)
};
