/*
 * Copies one suggestion's name, avatar and subscription flag from the reply.
 */
#include "model/SubjectTip.h"

void SubjectTip::initWithDictionary(const pf::Dictionary& d) {
    subjectName_ = JVRead::text(d, "subjectName");
    avatarUrl_ = JVRead::text(d, "avatar");
    subscribed_ = JVRead::boolean(d, "isSubscribed");
}
