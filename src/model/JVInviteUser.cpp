/*
 * Reads the follow status through FriendStatus first, then the four platform texts, each empty
 * when absent.
 */
#include "model/JVInviteUser.h"

void JVInviteUser::initWithDictionary(const pf::Dictionary& d) {
    FriendStatus::initWithDictionary(d);
    headUrl_ = JVRead::text(d, "headUrl");
    opNickname_ = JVRead::text(d, "opNickname");
    opAtName_ = JVRead::text(d, "opAtName");
    opUid_ = JVRead::text(d, "opUid");
}
