// A line of the conversation list: the other user, the last message and the unread count.
#pragma once

#include <cstdint>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVUser;
class PrivateMessage;

class Conversation : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Conversation> conversationWithDictionary(const pf::Value& d) { return build<Conversation>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)
    JV_PROPERTY(pf::Ref<PrivateMessage>, message, setMessage)  // "letter"
    JV_PROPERTY(int32_t, unreadCount, setUnreadCount)          // "unReadCount"
};
