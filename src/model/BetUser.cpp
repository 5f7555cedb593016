/*
 * Reads a board user, taking the points from "integration". No key fills rank, which the board
 * sets afterwards.
 */
#include "model/BetUser.h"

void BetUser::initWithDictionary(const pf::Dictionary& d) {
    userType_ = JVRead::int32(d, "userType");
    userAttr_ = JVRead::int32(d, "userAttr");
    userId_ = JVRead::text(d, "userId");
    nickname_ = JVRead::text(d, "nickname");
    avatar_ = JVRead::text(d, "avatar");
    signature_ = JVRead::text(d, "signature");
    points_ = JVRead::int64(d, "integration");
}
