// A friend on an SNS platform or in the address book, as the invite list shows it: the
// registration and follow status of the check-users reply, plus the friend's platform facts.
#pragma once

#include "model/FriendStatus.h"

class JVInviteUser : public FriendStatus {
public:
    static pf::Ref<JVInviteUser> inviteUserWithDictionary(const pf::Value& d) { return build<JVInviteUser>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, headUrl, setHeadUrl)        // avatar on the platform
    JV_PROPERTY(std::string, opNickname, setOpNickname)  // nickname on the platform
    JV_PROPERTY(std::string, opAtName, setOpAtName)      // the name to mention on the platform
    JV_PROPERTY(std::string, opUid, setOpUid)            // the platform's user id
};
