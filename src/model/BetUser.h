// A user of a betting leader board; the rank is set by the board.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// A board entry. rank is the one field initWithDictionary leaves alone, so it holds whatever the
// board assigns.
class BetUser : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetUser> userWithDictionary(const pf::Value& d) { return build<BetUser>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // Compares userAttr with 6 only; every other value answers false.
    bool isVIP() const { return userAttr_ == 6; }

    JV_PROPERTY(int32_t, userType, setUserType)
    JV_PROPERTY(int32_t, userAttr, setUserAttr)
    JV_PROPERTY(std::string, userId, setUserId)
    JV_PROPERTY(std::string, nickname, setNickname)
    JV_PROPERTY(std::string, avatar, setAvatar)
    JV_PROPERTY(std::string, signature, setSignature)
    JV_PROPERTY(int64_t, points, setPoints)
    JV_PROPERTY(int32_t, rank, setRank)
};
