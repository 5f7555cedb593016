/*
 * Copies one check-users element field by field from keys of the same names; status alone changes
 * type, from an integer to a boolean comparison.
 */
#include "model/FriendStatus.h"

void FriendStatus::initWithDictionary(const pf::Dictionary& d) {
    type_ = JVRead::int32(d, "type");
    userId_ = JVRead::text(d, "userId");
    username_ = JVRead::text(d, "username");
    foreignNickname_ = JVRead::text(d, "foreignNickname");
    nickname_ = JVRead::text(d, "nickname");
    avatar_ = JVRead::text(d, "avatar");
    userAttr_ = JVRead::int32(d, "userAttr");
    follow_ = JVRead::boolean(d, "follow");
    followed_ = JVRead::boolean(d, "followed");
    status_ = JVRead::int32(d, "status") == 1;
}
