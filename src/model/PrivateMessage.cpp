/*
 * Fills a PrivateMessage from a server reply dictionary or from a keyed archive, and writes it
 * back to an archive. The reply and the archive name the same fields differently ("id" against
 * "msgId", "read" against "isRead"). Only the archive carries createTimeLocal.
 */
#include "model/PrivateMessage.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

// createTimeLocal is not read here, so a message built from a reply keeps whatever value that
// field already held.
void PrivateMessage::initWithDictionary(const pf::Dictionary& d) {
    msgId_ = JVRead::text(d, "id");
    userId_ = JVRead::text(d, "userId");
    isRead_ = JVRead::boolean(d, "read");
    type_ = JVRead::int32(d, "type");
    imageUrl_ = JVRead::text(d, "picture");
    audioUrl_ = JVRead::text(d, "audio");
    duration_ = JVRead::int64(d, "duration");
    text_ = JVRead::text(d, "msg");
    createTime_ = JVRead::int64(d, "createTime");
}

// Each key must match one that encodeWithCoder writes, or archives already stored no longer give
// back that value.
void PrivateMessage::initWithCoder(const pf::KeyedUnarchiver& coder) {
    setMsgId(coder.decodeString("msgId"));
    setUserId(coder.decodeString("userId"));
    setImageUrl(coder.decodeString("imageUrl"));
    setAudioUrl(coder.decodeString("audioUrl"));
    setText(coder.decodeString("text"));
    setDuration(coder.decodeInt64("duration"));
    setType(coder.decodeInt32("type"));
    setIsRead(coder.decodeBool("isRead"));
    setCreateTime(coder.decodeInt64("createTime"));
    setCreateTimeLocal(coder.decodeInt64("createTimeLocal"));
}

// Strings go through textOrNull; the numbers and the flag are written as they are.
void PrivateMessage::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(msgId_), "msgId");
    coder.encodeObject(JVRead::textOrNull(userId_), "userId");
    coder.encodeObject(JVRead::textOrNull(imageUrl_), "imageUrl");
    coder.encodeObject(JVRead::textOrNull(audioUrl_), "audioUrl");
    coder.encodeObject(JVRead::textOrNull(text_), "text");
    coder.encodeInt64(duration_, "duration");
    coder.encodeInt32(type_, "type");
    coder.encodeBool(isRead_, "isRead");
    coder.encodeInt64(createTime_, "createTime");
    coder.encodeInt64(createTimeLocal_, "createTimeLocal");
}
