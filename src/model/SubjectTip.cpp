#include "model/SubjectTip.h"

PF_REGISTER_CLASS(SubjectTip, pf::Object);

void SubjectTip::initWithDictionary(const pf::Dictionary& d) {
    subjectName_ = JVRead::text(d, "subjectName");
    avatarUrl_ = JVRead::text(d, "avatar");
    subscribed_ = JVRead::boolean(d, "isSubscribed");
}
