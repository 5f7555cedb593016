/*
 * Builds the author as a JVUser, then copies the creation time and the activity text.
 */
#include "model/Trend.h"

#include "model/JVUser.h"

void Trend::initWithDictionary(const pf::Dictionary& d) {
    user_ = JVUser::userWithDictionary(JVRead::value(d, "userVO"));
    createTime_ = JVRead::int64(d, "createTime");
    content_ = JVRead::text(d, "dynamicInfo");
}
