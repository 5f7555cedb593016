/*
 * Fills a notice: the user from the object under "user", then the time and content.
 */
#include "model/Notice.h"

#include "model/JVUser.h"

void Notice::initWithDictionary(const pf::Dictionary& d) {
    user_ = JVUser::userWithDictionary(JVRead::value(d, "user"));
    createTime_ = JVRead::int64(d, "createTime");
    content_ = JVRead::text(d, "content");
}
