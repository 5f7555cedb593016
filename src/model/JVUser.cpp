/*
 * Fills a user from a server dictionary, duplicates it property by property, and writes or reads a
 * keyed archive of it. The dictionary path sets every field and the subject list. The archive path
 * carries only nine fields under capitalized keys, so a user restored from an archive has none of
 * the counts, flags, profile details or subjects until a dictionary fills them in again.
 */
#include "model/JVUser.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "model/Subject.h"

// Copies through the setters, so a field added to the class needs a line here too. The subject
// list is handed over as the same shared list, so adding to it in one user shows in the other.
pf::Ref<JVUser> JVUser::copy() const {
    auto u = pf::make<JVUser>();
    u->setUserId(userId());
    u->setNickname(nickname());
    u->setForeignNickname(foreignNickname());
    u->setAvatar(avatar());
    u->setUserType(userType());
    u->setUserAttr(userAttr());
    u->setSignature(signature());
    u->setGender(gender());
    u->setBirthday(birthday());
    u->setProvince(province());
    u->setCity(city());
    u->setLoginType(loginType());
    u->setUsername(username());
    u->setPassword(password());
    u->setSubjects(subjects());
    u->setFocusCount(focusCount());
    u->setFansCount(fansCount());
    u->setInfoCount(infoCount());
    u->setSubscribeCount(subscribeCount());
    u->setPraiseCount(praiseCount());
    u->setCommentCount(commentCount());
    u->setLiveCount(liveCount());
    u->setFollow(follow());
    u->setFollowed(followed());
    u->setShareLocation(shareLocation());
    u->setPoints(points());
    u->setReason(reason());
    u->setRecommendFlag(recommendFlag());
    u->setTime(time());
    return u;
}

void JVUser::initWithDictionary(const pf::Dictionary& d) {
    userId_ = JVRead::text(d, "userId");
    nickname_ = JVRead::text(d, "nickname");
    foreignNickname_ = JVRead::text(d, "foreignNickname");
    avatar_ = JVRead::text(d, "avatar");
    userType_ = JVRead::int32(d, "userType");
    userAttr_ = JVRead::int32(d, "userAttr");
    signature_ = JVRead::text(d, "signature");
    gender_ = JVRead::int32(d, "gender");
    // Server milliseconds become seconds with the fraction kept: 631152000500 gives 631152000.5.
    birthday_ = JVRead::number(d, "birthday") / 1000.0;
    province_ = JVRead::text(d, "province");
    city_ = JVRead::text(d, "city");
    loginType_ = JVRead::int32(d, "loginType");
    username_ = JVRead::text(d, "username");
    password_ = JVRead::text(d, "password");
    focusCount_ = JVRead::int32(d, "focusCount");
    fansCount_ = JVRead::int32(d, "fansCount");
    infoCount_ = JVRead::int32(d, "infoCount");
    subscribeCount_ = JVRead::int32(d, "subscribeCount");
    praiseCount_ = JVRead::int32(d, "praiseCount");
    commentCount_ = JVRead::int32(d, "commentCount");
    liveCount_ = JVRead::int32(d, "liveCount");
    follow_ = JVRead::boolean(d, "follow");
    followed_ = JVRead::boolean(d, "followed");
    shareLocation_ = JVRead::boolean(d, "shareLocation");
    points_ = JVRead::int64(d, "integration");
    reason_ = JVRead::text(d, "reason");
    recommendFlag_ = JVRead::int32(d, "flag");
    // Unlike the birthday, the time stays in milliseconds.
    time_ = JVRead::int64(d, "time");

    // A list with elements is kept even when none of them builds (an empty list, not none).
    const pf::Array* list = JVRead::value(d, "subjectList").asArray();
    // A missing or empty list leaves subjects_ as it was. Elements that fail to build are skipped,
    // so three entries with one bad give a list of two.
    if (list && !list->empty()) {
        subjects_ = std::make_shared<std::vector<pf::Ref<Subject>>>();
        for (const pf::Value& item : *list) {
            if (auto s = build<Subject>(item)) subjects_->push_back(std::move(s));
        }
    }
}

// The key names here must match initWithCoder one for one; a field left out of both is lost on
// archiving.
void JVUser::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(userId_), "UserId");
    coder.encodeObject(JVRead::textOrNull(nickname_), "Nickname");
    coder.encodeObject(JVRead::textOrNull(avatar_), "Avatar");
    coder.encodeInteger(userType_, "UserType");
    coder.encodeInteger(userAttr_, "UserAttr");
    coder.encodeObject(JVRead::textOrNull(signature_), "Signature");
    coder.encodeInteger(loginType_, "LoginType");
    coder.encodeObject(JVRead::textOrNull(username_), "Username");
    coder.encodeObject(JVRead::textOrNull(password_), "Password");
}

// Only these nine fields are set; every other field keeps whatever value the object already had.
void JVUser::initWithCoder(const pf::KeyedUnarchiver& coder) {
    userId_ = coder.decodeString("UserId");
    nickname_ = coder.decodeString("Nickname");
    avatar_ = coder.decodeString("Avatar");
    userType_ = int32_t(coder.decodeInteger("UserType"));
    userAttr_ = int32_t(coder.decodeInteger("UserAttr"));
    signature_ = coder.decodeString("Signature");
    loginType_ = int32_t(coder.decodeInteger("LoginType"));
    username_ = coder.decodeString("Username");
    password_ = coder.decodeString("Password");
}
