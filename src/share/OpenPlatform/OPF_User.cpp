/*
 * Archives the five string fields under fixed keys and reads them back under the same keys; the
 * head image address uses "headimageUrl", which both sides must keep matching.
 */
#include "share/OpenPlatform/OPF_User.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

void OPF_User::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(uid, "uid");
    coder.encodeObject(nickname, "nickname");
    coder.encodeObject(headImageUrl, "headimageUrl");
    coder.encodeObject(profileUrl, "profileUrl");
    coder.encodeObject(atName, "atName");
}

void OPF_User::initWithCoder(const pf::KeyedUnarchiver& coder) {
    uid = coder.decodeString("uid");
    nickname = coder.decodeString("nickname");
    headImageUrl = coder.decodeString("headimageUrl");
    profileUrl = coder.decodeString("profileUrl");
    atName = coder.decodeString("atName");
}
