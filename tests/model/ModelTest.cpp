/*
 * Parses the core social models (users, friend status, subjects, sources, private messages,
 * trends, conversations and notices) from inline JSON and checks key mapping, type coercion and
 * null handling. A second strand archives objects with KeyedArchiver and decodes them with
 * KeyedUnarchiver to pin down exactly which fields persist. The last test checks the
 * JVResponseObject registry that builds these classes from a class-name string. No measurer is
 * installed for these tests.
 */
#include <gtest/gtest.h>

#include "pf/foundation/Json.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "model/Conversation.h"
#include "model/FriendStatus.h"
#include "model/JVUser.h"
#include "model/Notice.h"
#include "model/PrivateMessage.h"
#include "model/Source.h"
#include "model/Subject.h"
#include "model/Trend.h"

namespace {

// A syntax error fails the current test without aborting it, and the caller then gets an empty
// pf::Value, which the constructors treat as a missing dictionary.
pf::Value json(const char* text) {
    auto v = pf::Json::parse(std::string_view(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : pf::Value();
}

template <class T>
pf::Ref<T> roundTrip(const pf::Ref<T>& object) {
    // Encodes the object wrapped in a pf::Value, expects a non-empty archive, and decodes it as T;
    // callers assert the result before reading any field.
    pf::Data bytes = pf::KeyedArchiver::archivedData(pf::Value(object));
    EXPECT_FALSE(bytes.empty());
    return pf::KeyedUnarchiver::unarchiveObjectOfClass<T>(bytes);
}

}  // namespace

TEST(JVUser, NothingFromAMissingOrNonObjectDictionary) {
    // A null value or a non-object such as a string yields no user at all, while an empty object
    // yields a user with every field at its default.
    EXPECT_EQ(JVUser::userWithDictionary(pf::Value()), nullptr);
    EXPECT_EQ(JVUser::userWithDictionary(pf::Value("user")), nullptr);
    EXPECT_EQ(FriendStatus::statusWithDictionary(pf::Value()), nullptr);
    EXPECT_NE(JVUser::userWithDictionary(json("{}")), nullptr);
}

TEST(JVUser, ReadsEveryFieldByItsKey) {
    auto u = JVUser::userWithDictionary(json(R"({
        "userId":"u1","nickname":"Nick","foreignNickname":"Weibo Nick","avatar":"https://i/a.png",
        "userType":3,"userAttr":"6","signature":"hi","gender":1,"birthday":946684800123,
        "province":"Zhejiang","city":"Hangzhou","loginType":4,"username":"138","password":"pw",
        "focusCount":1,"fansCount":2,"infoCount":3,"subscribeCount":4,"praiseCount":5,"commentCount":6,
        "liveCount":7,"follow":true,"followed":1,"shareLocation":false,"integration":8589934597,
        "reason":"because","flag":9,"recommendFlag":5,"time":1700000000123})"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->userId(), "u1");
    EXPECT_EQ(u->nickname(), "Nick");
    EXPECT_EQ(u->foreignNickname(), "Weibo Nick");
    EXPECT_EQ(u->userAttr(), 6);                     // a numeric string counts
    EXPECT_DOUBLE_EQ(u->birthday(), 946684800.123);  // milliseconds become seconds
    EXPECT_EQ(u->time(), 1700000000123);             // while "time" stays in milliseconds
    EXPECT_EQ(u->points(), 8589934597);              // above 2^32, whole
    EXPECT_EQ(u->recommendFlag(), 9);                // only "flag"
    EXPECT_EQ(u->liveCount(), 7);
    EXPECT_TRUE(u->follow());
    EXPECT_TRUE(u->followed());
    // userType 3 makes the user a source and userAttr 6 makes the user a VIP; the table in
    // TypeAndAttributeChecks shows that nearby values do not.
    EXPECT_TRUE(u->isSource());
    EXPECT_TRUE(u->isVIP());
}

TEST(JVUser, NullsAndMissingKeysReadAsAbsent) {
    // JSON null is read as if the key were missing: strings come back empty, numbers 0, bools
    // false and the subject list null.
    auto u = JVUser::userWithDictionary(json(R"({"userId":null,"fansCount":null,"follow":null})"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->userId(), "");
    EXPECT_EQ(u->fansCount(), 0);
    EXPECT_FALSE(u->follow());
    EXPECT_EQ(u->subjects(), nullptr);
}

TEST(JVUser, TypeAndAttributeChecks) {
    // Each row sets the two fields directly on a default JVUser, so only the isSource and isVIP
    // checks are exercised, not parsing; among these values only type 3 is a source and only attr
    // 6 a VIP.
    const struct {
        int type, attr;
        bool source, vip;
    } cases[] = {
        {3, 6, true, true},
        {4, 5, false, false},
        {2, 7, false, false},
        {0, 0, false, false},
    };
    for (const auto& c : cases) {
        JVUser u;
        u.setUserType(c.type);
        u.setUserAttr(c.attr);
        EXPECT_EQ(u.isSource(), c.source) << c.type;
        EXPECT_EQ(u.isVIP(), c.vip) << c.attr;
    }
}

TEST(JVUser, SubjectListAbsentEmptyOrFailing) {
    // An empty subjectList gives a null list, a list of only non-objects gives an empty non-null
    // list, and a mixed list keeps its objects in order with the 7 skipped, so index 1 is s2.
    EXPECT_EQ(JVUser::userWithDictionary(json(R"({"subjectList":[]})"))->subjects(), nullptr);
    auto failing = JVUser::userWithDictionary(json(R"({"subjectList":[1,"x",null]})"));
    ASSERT_TRUE(failing->subjects());
    EXPECT_TRUE(failing->subjects()->empty());
    auto some = JVUser::userWithDictionary(json(R"({"subjectList":[{"subjectId":"s1"},7,{"subjectId":"s2"}]})"));
    ASSERT_EQ(some->subjects()->size(), 2u);
    EXPECT_EQ(some->subjects()->at(1)->subjectId(), "s2");
}

TEST(JVUser, ArchiveKeepsExactlyTheNineStoredFields) {
    // The reply fills far more fields than the archive keeps, so the checks below show which nine
    // survive encoding and that every other field comes back at its default.
    auto u = JVUser::userWithDictionary(json(R"({
        "userId":"u1","nickname":"Nick","avatar":"a","userType":2,"userAttr":6,"signature":"sig",
        "loginType":4,"username":"138","password":"secret","foreignNickname":"F","gender":1,
        "birthday":1000,"province":"P","city":"C","fansCount":10,"integration":99,"follow":true,
        "time":5,"reason":"r","flag":3,"subjectList":[{"subjectId":"s"}]})"));
    auto back = roundTrip(u);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId(), "u1");
    EXPECT_EQ(back->nickname(), "Nick");
    EXPECT_EQ(back->avatar(), "a");
    EXPECT_EQ(back->userType(), 2);
    EXPECT_EQ(back->userAttr(), 6);
    EXPECT_EQ(back->signature(), "sig");
    EXPECT_EQ(back->loginType(), 4);
    EXPECT_EQ(back->username(), "138");
    EXPECT_EQ(back->password(), "secret");
    // Everything else is filled in again from the server.
    EXPECT_EQ(back->foreignNickname(), "");
    EXPECT_EQ(back->gender(), 0);
    EXPECT_EQ(back->birthday(), 0);
    EXPECT_EQ(back->province(), "");
    EXPECT_EQ(back->city(), "");
    EXPECT_EQ(back->fansCount(), 0);
    EXPECT_EQ(back->points(), 0);
    EXPECT_FALSE(back->follow());
    EXPECT_EQ(back->time(), 0);
    EXPECT_EQ(back->reason(), "");
    EXPECT_EQ(back->recommendFlag(), 0);
    EXPECT_EQ(back->subjects(), nullptr);
}

TEST(JVUser, CopySharesSubjectsAndCopiesTheRest) {
    // Both "points" and "integration" are present; the copy reports 7, so points() is read from
    // "integration" alone.
    auto u = JVUser::userWithDictionary(json(R"({"userId":"u","points":1,"integration":7,"subjectList":[{}]})"));
    auto c = u->copy();
    // The copy refers to the same subject list object, yet its scalar and string fields are
    // independent, as the nickname change on the copy shows.
    EXPECT_EQ(c->subjects(), u->subjects());
    EXPECT_EQ(c->points(), 7);
    c->setNickname("changed");
    EXPECT_EQ(u->nickname(), "");
}

TEST(FriendStatus, OnlyStatusOneIsRegistered) {
    const struct {
        const char* reply;
        bool status;
    } cases[] = {
        {R"({"status":1})", true},
        {R"({"status":2})", false},
        {R"({"status":"1"})", true},
        {R"({})", false},
    };
    // Only status 1, as a number or as the string "1", counts; 2 and a missing key read false.
    // Every reply here is an object, so a status object is always returned.
    for (const auto& c : cases)
        EXPECT_EQ(FriendStatus::statusWithDictionary(json(c.reply))->status(), c.status) << c.reply;
}

TEST(SubjectAndSource, ListsAreNoneWhenAbsent) {
    // sourceNum fills sourceCount even without a sourceList, and the source list stays null until
    // its key appears; "desc" maps to sourceDesc.
    auto subject = Subject::subjectWithDictionary(json(R"({"subjectId":"s","sourceNum":4})"));
    EXPECT_EQ(subject->sources(), nullptr);
    EXPECT_EQ(subject->sourceCount(), 4);
    auto withSources = Subject::subjectWithDictionary(json(R"({"sourceList":[{"sourceId":"a","desc":"d"}]})"));
    ASSERT_EQ(withSources->sources()->size(), 1u);
    EXPECT_EQ(withSources->sources()->front()->sourceDesc(), "d");
    EXPECT_EQ(Source::sourceWithDictionary(json(R"({"sourceId":"x"})"))->editors(), nullptr);
}

TEST(Source, ArchiveKeepsIdNameDescriptionAndAvatarOnly) {
    // The reply also carries subject, header image, subscription and editor data, so the round
    // trip shows that none of them is archived.
    auto s = Source::sourceWithDictionary(json(R"({"sourceId":"1","sourceName":"N","desc":"D","avatar":"A",
        "subjectId":"s","subjectName":"SN","headImageUrl":"H","subscribeCount":3,"isSubscribed":true,"userAttr":6,
        "editorList":[{"userId":"e"}]})"));
    auto back = roundTrip(s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sourceId(), "1");
    EXPECT_EQ(back->sourceName(), "N");
    EXPECT_EQ(back->sourceDesc(), "D");
    EXPECT_EQ(back->avatar(), "A");
    EXPECT_EQ(back->subjectId(), "");
    EXPECT_EQ(back->headImageUrl(), "");
    EXPECT_EQ(back->subscribeCount(), 0);
    EXPECT_FALSE(back->isSubscribed());
    EXPECT_EQ(back->editors(), nullptr);
}

TEST(PrivateMessage, ArchiveKeepsAllTenFields) {
    // A duration of 6000000000 exceeds 32 bits and must come back whole; createTimeLocal is not in
    // the reply but set afterwards, so the round trip shows it is archived on its own.
    auto m = PrivateMessage::messageWithDictionary(json(R"({"id":"m1","userId":"u","read":true,"type":2,
        "picture":"p","audio":"a","duration":6000000000,"msg":"hello","createTime":1700000000001})"));
    m->setCreateTimeLocal(1700000000999);
    auto back = roundTrip(m);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->msgId(), "m1");
    EXPECT_EQ(back->userId(), "u");
    EXPECT_TRUE(back->isRead());
    EXPECT_EQ(back->type(), 2);
    EXPECT_EQ(back->imageUrl(), "p");
    EXPECT_EQ(back->audioUrl(), "a");
    EXPECT_EQ(back->duration(), 6000000000);
    EXPECT_EQ(back->text(), "hello");
    EXPECT_EQ(back->createTime(), 1700000000001);
    EXPECT_EQ(back->createTimeLocal(), 1700000000999);
}

TEST(MessageModels, ReadTheirOwnKeys) {
    // Trend takes its user from "userVO", not "user", and its content from "dynamicInfo"; the
    // decoy "user" key shows the other key is ignored.
    auto trend = Trend::trendWithDictionary(json(R"({"user":{"userId":"wrong"},"userVO":{"userId":"right"},
        "dynamicInfo":"did","createTime":5})"));
    EXPECT_EQ(trend->user()->userId(), "right");
    EXPECT_EQ(trend->content(), "did");

    auto conversation = Conversation::conversationWithDictionary(
        json(R"({"user":{"userId":"u"},"letter":{"msg":"last"},"unReadCount":3,"unreadCount":9})"));
    EXPECT_EQ(conversation->unreadCount(), 3);
    EXPECT_EQ(conversation->message()->text(), "last");
    EXPECT_EQ(Conversation::conversationWithDictionary(json("{}"))->message(), nullptr);

    // A user value that is not an object leaves the notice without a user rather than preventing
    // the notice from being built.
    EXPECT_EQ(Notice::noticeWithDictionary(json(R"({"user":"not an object"})"))->user(), nullptr);
    EXPECT_EQ(Notice::noticeWithDictionary(json(R"({"user":{"userId":"n"}})"))->user()->userId(), "n");
}

TEST(JVResponseObject, ClassesAreFoundByName) {
    // Each listed name must be registered, must build from an empty dictionary an object whose
    // className is that same name, and must return null for a null value, like the per-class
    // constructors.
    for (const char* name :
         {"JVUser", "FriendStatus", "Subject", "Source", "Notice", "PrivateMessage", "Conversation", "Trend"}) {
        EXPECT_TRUE(JVResponseObject::conforms(name)) << name;
        EXPECT_EQ(JVResponseObject::objectOfClass(name, json("{}"))->className(), name);
        EXPECT_EQ(JVResponseObject::objectOfClass(name, pf::Value()), nullptr) << name;
    }
    // A name that is not registered can neither be found nor built.
    EXPECT_FALSE(JVResponseObject::conforms("NoSuchClass"));
    EXPECT_EQ(JVResponseObject::objectOfClass("NoSuchClass", json("{}")), nullptr);
}
