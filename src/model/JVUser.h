// The one user type of the system: the signed-in account of the session state, the result of a
// login, and the author, commenter, fan or followee inside every reply. Stored accounts are
// keyed archives of it holding exactly nine fields (ids, names, type, login name and password);
// everything else is filled in again from the server.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class Subject;

class JVUser : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    // Login types shared by the user, the login engine and the request task.
    enum LoginType : int32_t {
        kLoginTypePassport = 0,
        kLoginTypeTencentWeibo = 1,
        kLoginTypeSinaWeibo = 2,
        kLoginTypeRenren = 3,
        kLoginTypePhone = 4,
        kLoginTypeGuest = 5,
        kLoginTypeQQ = 6,
    };

    // initWithDictionary: — no user for a missing dictionary.
    static pf::Ref<JVUser> userWithDictionary(const pf::Value& dictionary) { return build<JVUser>(dictionary); }

    // copyWithZone: — a new user with every property; strings are copies, `subjects` is shared.
    pf::Ref<JVUser> copy() const;

    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    bool isSource() const { return userType_ == 3; }
    bool isVIP() const { return userAttr_ == 6; }

    JV_PROPERTY(std::string, userId, setUserId)
    JV_PROPERTY(std::string, nickname, setNickname)
    JV_PROPERTY(std::string, foreignNickname, setForeignNickname)
    JV_PROPERTY(std::string, avatar, setAvatar)
    JV_PROPERTY(int32_t, userType, setUserType)
    JV_PROPERTY(int32_t, userAttr, setUserAttr)
    JV_PROPERTY(std::string, signature, setSignature)
    JV_PROPERTY(int32_t, gender, setGender)
    JV_PROPERTY(double, birthday, setBirthday)  // seconds since 1970
    JV_PROPERTY(std::string, province, setProvince)
    JV_PROPERTY(std::string, city, setCity)
    JV_PROPERTY(int32_t, loginType, setLoginType)
    JV_PROPERTY(std::string, username, setUsername)
    JV_PROPERTY(std::string, password, setPassword)
    JV_PROPERTY(JVList<Subject>, subjects, setSubjects)
    JV_PROPERTY(int32_t, focusCount, setFocusCount)
    JV_PROPERTY(int32_t, fansCount, setFansCount)
    JV_PROPERTY(int32_t, infoCount, setInfoCount)
    JV_PROPERTY(int32_t, subscribeCount, setSubscribeCount)
    JV_PROPERTY(int32_t, praiseCount, setPraiseCount)
    JV_PROPERTY(int32_t, commentCount, setCommentCount)
    JV_PROPERTY(int32_t, liveCount, setLiveCount)
    JV_PROPERTY(bool, follow, setFollow)
    JV_PROPERTY(bool, followed, setFollowed)
    JV_PROPERTY(bool, shareLocation, setShareLocation)
    JV_PROPERTY(int64_t, points, setPoints)  // betting points, from "integration"
    JV_PROPERTY(std::string, reason, setReason)
    JV_PROPERTY(int32_t, recommendFlag, setRecommendFlag)
    JV_PROPERTY(int64_t, time, setTime)  // milliseconds as sent
};
