// The shared session as a scope found it: the signed-in account, the accounts of the device, the
// device's key pair, the unread counters of the last poll, the reason a refusal gave for the
// forced login and the screens' flags and picture preferences (ApiServices::currentRunInfo())
// come back when the scope ends, and the device-key
// refetcher goes if the scope made it (a sign-in does). The test fixtures keep one around each
// test, so a test that signs in, or takes a key pair from its own server, leaves no account and
// no key for a later test of the process to offer another server, nothing that fetches a key for
// a later test that signs no one in, and no counts of its account's unread letters and mentions
// (the hub polls them every 30 s of a signed-in clock) for the screens of a later test to open by.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <string>

#include "api/ApiServices.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/RunInfo.h"
#include "support/api/SessionFlags.h"

namespace pftest {

class SessionAsFound {
public:
    SessionAsFound()
        : info_(ApiServices::currentRunInfo()),
          user_(info_.user()),
          users_(copyOf(info_.users())),
          keys_(info_.keyPair()),
          forceLoginReason_(info_.forceLoginReason()),
          hadRefetcher_(DeviceInitIdRefetcher::hasSharedInstance()),
          counts_(info_.unreadCounts()),
          flags_(SessionFlags::of(info_)) {}
    ~SessionAsFound() {
        info_.setUnreadCounts(counts_);
        if (!hadRefetcher_) DeviceInitIdRefetcher::resetSharedInstance();
        if (info_.user() != user_) info_.setUser(user_);
        info_.setUsers(users_);
        if (info_.encryptedKey() != keys_.encryptedKey) info_.setEncryptedKey(keys_.encryptedKey);
        if (info_.deviceInitId() != keys_.deviceInitId) info_.setDeviceInitId(keys_.deviceInitId);
        info_.setForceLoginReason(forceLoginReason_);
        flags_.putBackInto(info_);
    }
    SessionAsFound(const SessionAsFound&) = delete;
    SessionAsFound& operator=(const SessionAsFound&) = delete;

private:
    // The accounts as they were, not the list itself, which a sign-in changes in place.
    static JVList<JVUser> copyOf(const JVList<JVUser>& users) {
        return users ? std::make_shared<std::vector<pf::Ref<JVUser>>>(*users) : nullptr;
    }

    RunInfo& info_;
    pf::Ref<JVUser> user_;
    JVList<JVUser> users_;
    RunInfo::KeyPair keys_;
    std::string forceLoginReason_;
    bool hadRefetcher_;
    RunInfo::UnreadCounts counts_;
    SessionFlags flags_;
};

}  // namespace pftest
