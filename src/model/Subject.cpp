/*
 * Reads a subject's texts, counts and images from a reply, and builds its sources as Source
 * objects. sourceCount comes from the reply's "sourceNum", not from the size of the sources list.
 */
#include "model/Subject.h"

#include "model/Source.h"

void Subject::initWithDictionary(const pf::Dictionary& d) {
    subjectId_ = JVRead::text(d, "subjectId");
    subjectName_ = JVRead::text(d, "subjectName");
    subjectDesc_ = JVRead::text(d, "subjectDesc");
    subscribeCount_ = JVRead::int32(d, "subscribeCount");
    sourceCount_ = JVRead::int32(d, "sourceNum");
    avatar_ = JVRead::text(d, "avatar");
    headImageUrl_ = JVRead::text(d, "headImageUrl");
    bannerUrl_ = JVRead::text(d, "bannerUrl");
    mySubCount_ = JVRead::int32(d, "mySubCount");
    sources_ = JVRead::list<Source>(d, "sourceList");
}
