// A user's registration and follow status, the element of the check-users reply.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// One element of the check-users reply; as a pf::Object and a JVResponseObject, it is held by
// pf::Ref and filled by initWithDictionary.
class FriendStatus : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<FriendStatus> statusWithDictionary(const pf::Value& d) { return build<FriendStatus>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Every property below mirrors the reply key of the same name. Only status differs in type,
    // from the integer sent to a boolean.
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(std::string, userId, setUserId)
    JV_PROPERTY(std::string, username, setUsername)
    JV_PROPERTY(std::string, foreignNickname, setForeignNickname)
    JV_PROPERTY(std::string, nickname, setNickname)
    JV_PROPERTY(std::string, avatar, setAvatar)
    JV_PROPERTY(int32_t, userAttr, setUserAttr)
    JV_PROPERTY(bool, follow, setFollow)
    JV_PROPERTY(bool, followed, setFollowed)
    JV_PROPERTY(bool, status, setStatus)  // registered: only the integer 1
};
