/*
 * Reads a conversation line: the other user from "user", the last message from "letter" and the
 * unread count.
 */
#include "model/Conversation.h"

#include "model/JVUser.h"
#include "model/PrivateMessage.h"

void Conversation::initWithDictionary(const pf::Dictionary& d) {
    user_ = JVUser::userWithDictionary(JVRead::value(d, "user"));
    message_ = PrivateMessage::messageWithDictionary(JVRead::value(d, "letter"));
    unreadCount_ = JVRead::int32(d, "unReadCount");
}
