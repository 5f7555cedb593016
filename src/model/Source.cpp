/*
 * Builds a Source from a reply with all eleven of its fields, but archives only four of them: id,
 * name, description and avatar, under capitalised keys. initWithCoder reads those four back and
 * leaves the other seven fields untouched.
 */
#include "model/Source.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "model/JVUser.h"

namespace {
// Empty text is written as a null value instead of an empty string.
pf::Value textOrNull(const std::string& s) { return s.empty() ? pf::Value() : pf::Value(s); }
}  // namespace

void Source::initWithDictionary(const pf::Dictionary& d) {
    sourceId_ = JVRead::text(d, "sourceId");
    sourceName_ = JVRead::text(d, "sourceName");
    sourceDesc_ = JVRead::text(d, "desc");
    subjectId_ = JVRead::text(d, "subjectId");
    subjectName_ = JVRead::text(d, "subjectName");
    avatar_ = JVRead::text(d, "avatar");
    headImageUrl_ = JVRead::text(d, "headImageUrl");
    editors_ = JVRead::list<JVUser>(d, "editorList");
    subscribeCount_ = JVRead::int32(d, "subscribeCount");
    isSubscribed_ = JVRead::boolean(d, "isSubscribed");
    userAttr_ = JVRead::int32(d, "userAttr");
}

void Source::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(textOrNull(sourceId_), "SourceId");
    coder.encodeObject(textOrNull(sourceName_), "SourceName");
    coder.encodeObject(textOrNull(sourceDesc_), "SourceDesc");
    coder.encodeObject(textOrNull(avatar_), "Avatar");
}

// Keys must match encodeWithCoder exactly, capital letters included.
void Source::initWithCoder(const pf::KeyedUnarchiver& coder) {
    sourceId_ = coder.decodeString("SourceId");
    sourceName_ = coder.decodeString("SourceName");
    sourceDesc_ = coder.decodeString("SourceDesc");
    avatar_ = coder.decodeString("Avatar");
}
