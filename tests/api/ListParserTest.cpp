// The list parsers and the parsers with reply layouts of their own, on JSON fixtures.
#include <gtest/gtest.h>

#include "api/InfoIdsResponseParser.h"
#include "api/InfoSummaryDataResponseParser.h"
#include "api/JovaResponseParser.h"
#include "api/ListResponseParser.h"
#include "api/ResponseBuilding.h"
#include "pf/foundation/ClassRegistry.h"
#include "model/AppSetting.h"
#include "model/HanziAndPinYinModel.h"
#include "model/JVUser.h"
#include "model/Source.h"
#include "model/Subject.h"

namespace {

// Looks up a parser by name and runs it on the JSON bytes. An unknown name fails the current test
// and yields null, so callers that assert on the result stop there. The result can also be null
// for a known parser, because some parsers return no task result at all when the payload is
// missing.
pf::Ref<ZVTaskResult> parse(const std::string& parser, const std::string& json) {
    auto p = JovaResponseParser::parserWithName(parser);
    EXPECT_TRUE(p) << parser;
    if (!p) return nullptr;
    // The request's names must not matter to these parsers.
    p->setListKeyName("other");
    p->setObjectClassName("Source");
    return p->parseData(pf::Data::fromString(json));
}

// Names an item by its registered class rather than its C++ type name, so expectations use the
// same strings as the list-type table. A value that is not a model object and an object of an
// unregistered class each give their own marker string, so either mismatch reads plainly in the
// failure message.
std::string className(const pf::Value& v) {
    if (!v.asObject()) return "<not an object>";
    const pf::Object& o = *v.asObject();
    return pf::ClassRegistry::nameOf(typeid(o)).value_or("<unregistered>");
}

// Collects nicknames in array order and skips every entry that is not a JVUser. A value that is
// not an array yields an empty vector, so a missing group compares equal to {} instead of
// crashing.
std::vector<std::string> nicknames(const pf::Value& users) {
    std::vector<std::string> out;
    if (const pf::Array* a = users.asArray())
        for (const pf::Value& u : *a)
            if (auto user = pf::cast<JVUser>(u.asObject())) out.push_back(user->nickname());
    return out;
}

}  // namespace

// Each list parser builds objects of its list type's class and drops nulls and non-dictionaries,
// so the four raw user entries give two JVUsers. A parser with no model class (Topic_Name) keeps
// its elements raw, both the dictionary and the string. A list that is null, a dictionary or
// missing, and data that is an array, all still succeed with an empty array.
TEST(ListParser, BuildsTheClassOfItsListType) {
    const std::string users = R"({"resCode":0,"data":{"list":[{"nickname":"a"},null,7,{"nickname":"b"}]}})";
    const struct {
        const char* parser;
        std::string json;
        // Number of items left after filtering, not the number of entries in the JSON.
        size_t count;
        const char* cls;  // "" for raw elements
    } cases[] = {
        {"List_User_Fan_Parser", users, 2, "JVUser"},
        {"List_User_Follow_Parser", users, 2, "JVUser"},
        {"List_User_Subject_Parser", R"({"resCode":0,"data":{"list":[{"subjectId":"s"}]}})", 1, "Subject"},
        {"List_Subs_Latest_Source_Parser", R"({"resCode":0,"data":{"list":[{"sourceId":"1"},{}]}})", 2, "Source"},
        {"List_Me_Message_Parser", R"({"resCode":0,"data":{"list":[{"content":"n"}]}})", 1, "Notice"},
        {"List_Me_Conversation_Parser", R"({"resCode":0,"data":{"list":[{}]}})", 1, "Conversation"},
        {"List_Topic_Name_Parser", R"({"resCode":0,"data":{"list":[{"x":1},"t"]}})", 2, ""},
        {"List_User_Fan_Parser", R"({"resCode":0,"data":{"list":null}})", 0, ""},
        {"List_User_Fan_Parser", R"({"resCode":0,"data":{"list":{"a":1}}})", 0, ""},
        {"List_User_Fan_Parser", R"({"resCode":0})", 0, ""},
        {"List_User_Fan_Parser", R"({"resCode":0,"data":[1]})", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + " " + c.json);
        auto result = parse(c.parser, c.json);
        // Success is required even for the empty and malformed list shapes at the end of the
        // table.
        ASSERT_TRUE(result && result->isSuccess());
        const pf::Array* items = result->data().asArray();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), c.count);
        for (const pf::Value& item : *items) {
            // A non-empty class name requires that class for every item. The empty name requires
            // that no item be a model object.
            if (*c.cls) {
                EXPECT_EQ(className(item), c.cls);
            } else {
                EXPECT_FALSE(item.asObject());
            }
        }
    }
    // Filtering keeps order: the two JVUsers come out as "a" then "b", the positions they had
    // around the null and the 7.
    EXPECT_EQ(nicknames(parse("List_User_Fan_Parser", users)->data()), (std::vector<std::string>{"a", "b"}));
}

// Several list types share one model class. A type with no class gives an empty C string rather
// than null, which is what EXPECT_STREQ against "" requires.
TEST(ListParser, ModelClassesByListType) {
    const std::pair<int, const char*> table[] = {
        {1, "InfoSummary"},
        {12, "InfoSummary"},
        {14, "InfoSummary"},
        {21, "InfoSummary"},
        {2, "Subject"},
        {46, "Subject"},
        {3, "Praise"},
        {24, "Praise"},
        {22, "Comment"},
        {15, "Comment"},
        {5, "JVUser"},
        {11, "Notice"},
        {16, "PrivateMessage"},
        {17, "Conversation"},
        {23, "DiscussInfoSummary"},
        {25, "HeadInfo"},
        {43, "Source"},
        {31, ""},
        {18, ""},
        {0, ""},
    };
    for (const auto& [type, cls] : table) EXPECT_STREQ(ListResponseParser::modelClassForListType(type), cls) << type;
}

// A non-zero resCode passes through as the error code (7, 104). Input that is not JSON, or data of
// the wrong shape, fails with 999. In this table the trends parser is the only case where resCode
// 0 still fails: a present but empty dynamicList gives an error whose code is 0.
TEST(ListParser, FailedEnvelopes) {
    const struct {
        const char* parser;
        const char* json;
        int64_t code;
    } cases[] = {
        {"List_Info_Parser", R"({"resCode":7,"resReason":"no"})", 7},
        {"List_Info_Parser", "not json", 999},
        {"TopicListParser", "[1]", 999},
        {"PopUserListResponseParser", R"({"resCode":0,"data":[]})", 999},
        {"UserListResponseParser", R"({"resCode":0})", 999},
        {"SourceTipResponseParser", R"({"resCode":0,"data":"x"})", 999},
        {"K6HomeInfoResponseParser", R"({"resCode":0})", 999},
        {"TopicInfoListResponseParser", R"({"resCode":0,"data":null})", 999},
        {"JoinResponseParser", R"({"resCode":0,"data":{"comment":{}}})", 999},
        {"SendResultResponseParser", R"({"resCode":0,"data":3})", 999},
        {"GalleryInfoResponseParse", R"({"resCode":0})", 999},
        {"MentionResponseParser", R"({"resCode":0,"data":{"other":1}})", 999},
        {"JovaTrendsResponseParser", R"({"resCode":0,"resReason":"空","data":{"dynamicList":[]}})", 0},
        {"InfoIdsResponseParser", R"({"resCode":104})", 104},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + " " + c.json);
        auto result = parse(c.parser, c.json);
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->isSuccess());
        ASSERT_TRUE(result->error());
        EXPECT_EQ(result->error()->code(), c.code);
    }
    // cases[12] is the trends row, and its resReason becomes the error's localized description.
    EXPECT_EQ(parse("JovaTrendsResponseParser", cases[12].json)->error()->localizedDescription(), "空");
}

// These parsers return no result object at all, not a failed one, when resCode is 0 but the
// payload is missing or null, so callers have to handle null.
TEST(SpecialParsers, NoResultWithoutPayload) {
    EXPECT_EQ(parse("SearchSAndCResponseParser", R"({"resCode":0})"), nullptr);
    EXPECT_EQ(parse("MentionResponseParser", R"({"resCode":0,"data":null})"), nullptr);
}

// Without infoIds the result is a successful empty dictionary, even though infoList has an entry.
// With infoIds present, the dictionary holds exactly three keys: the ids, the built summaries (an
// array even when infoList is empty) and the untouched reply bytes. infoBanners is left out when
// the reply has none.
TEST(SpecialParsers, InfoIdsEndAtTheFirstMissingEntry) {
    auto noIds = parse("InfoIdsResponseParser", R"({"resCode":0,"data":{"infoList":[{"infoId":"1"}]}})");
    ASSERT_TRUE(noIds && noIds->isSuccess());
    EXPECT_TRUE(noIds->data().asDictionary()->empty());

    const std::string json = R"({"resCode":0,"data":{"infoIds":["1","2"],"infoList":[]}})";
    auto r = parse("InfoIdsResponseParser", json);
    const pf::Dictionary* d = r->data().asDictionary();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), 3u);
    EXPECT_EQ((*d)["infoIds"].asArray()->size(), 2u);
    EXPECT_TRUE((*d)["infoSummaries"].asArray());
    ASSERT_TRUE((*d)["rawData"].asData());
    // rawData equals the input string byte for byte, so it can later be fed back to
    // infoSummariesWithData.
    EXPECT_EQ((*d)["rawData"].asData()->toString(), json);
    EXPECT_FALSE(d->has("infoBanners"));
    // The static helper rebuilds from stored bytes: a valid reply gives a truthy result and a
    // non-zero resCode gives a falsy one.
    EXPECT_TRUE(InfoIdsResponseParser::infoSummariesWithData(pf::Data::fromString(json)));
    EXPECT_FALSE(InfoIdsResponseParser::infoSummariesWithData(pf::Data::fromString(R"({"resCode":3})")));
}

// The parser keeps the reply bytes as its data instead of building models. infoSummaryWithData
// rebuilds only a single summary, so a stored list of two gives nothing, and so does an empty
// object. OneStoredSummaryRebuilds covers the one-entry case.
TEST(SpecialParsers, InfoSummaryDataKeepsTheBytes) {
    const std::string two = R"({"resCode":0,"data":{"list":[{"infoId":"1"},{"infoId":"2"}]}})";
    auto r = parse("InfoSummaryDataResponseParser", two);
    ASSERT_TRUE(r && r->isSuccess() && r->data().asData());
    EXPECT_EQ(r->data().asData()->toString(), two);
    EXPECT_FALSE(InfoSummaryDataResponseParser::infoSummaryWithData(pf::Data::fromString(two)));
    EXPECT_FALSE(InfoSummaryDataResponseParser::infoSummaryWithData(pf::Data::fromString("{}")));
}

// trendIds appears only when dynamicIds is in the reply, and each dynamicList entry becomes a
// Trend. A reply without ids still succeeds, just without that key.
TEST(SpecialParsers, TrendsWithIds) {
    auto r = parse("JovaTrendsResponseParser",
                   R"({"resCode":0,"data":{"dynamicIds":[5],"dynamicList":[{"dynamicInfo":"x"}]}})");
    ASSERT_TRUE(r && r->isSuccess());
    EXPECT_EQ(r->data()["trendIds"].asArray()->size(), 1u);
    ASSERT_EQ(r->data()["trends"].asArray()->size(), 1u);
    EXPECT_EQ(className((*r->data()["trends"].asArray())[0]), "Trend");
    auto withoutIds = parse("JovaTrendsResponseParser", R"({"resCode":0,"data":{"dynamicList":[{}]}})");
    ASSERT_TRUE(withoutIds->isSuccess());
    EXPECT_FALSE(withoutIds->data().asDictionary()->has("trendIds"));
}

// Data is the model object itself, not a dictionary. When both a source and a user are present,
// the Source wins, and a user alone becomes a JVUser.
TEST(SpecialParsers, MentionPrefersTheSource) {
    auto both = parse("MentionResponseParser", R"({"resCode":0,"data":{"source":{"sourceId":"s"},"user":{}}})");
    EXPECT_EQ(className(both->data()), "Source");
    auto user = parse("MentionResponseParser", R"({"resCode":0,"data":{"user":{"nickname":"n"}}})");
    EXPECT_EQ(className(user->data()), "JVUser");
}

// Keys are renamed in the result: subjectList becomes subjects and sourceList becomes sources,
// with each source built as a Source.
TEST(SpecialParsers, SubjectsAndSourcesOfASearch) {
    auto r = parse("SearchSAndCResponseParser",
                   R"({"resCode":0,"data":{"subjectList":[{},{}],"sourceList":[{"sourceId":"1"}]}})");
    ASSERT_TRUE(r && r->isSuccess());
    EXPECT_EQ(r->data()["subjects"].asArray()->size(), 2u);
    EXPECT_EQ(className((*r->data()["sources"].asArray())[0]), "Source");
}

// Users are keyed by nickname. Entries with an empty or missing nickname are dropped, so three
// entries give a one-key dictionary whose "a" is user 1.
TEST(SpecialParsers, UsersByNickname) {
    auto r = parse("UserListResponseParser",
                   R"({"resCode":0,"data":{"list":[{"nickname":"a","userId":"1"},{"nickname":""},{"userId":"3"}]}})");
    ASSERT_TRUE(r && r->isSuccess());
    const pf::Dictionary* d = r->data().asDictionary();
    ASSERT_EQ(d->size(), 1u);
    EXPECT_EQ(pf::cast<JVUser>((*d)["a"].asObject())->userId(), "1");
}

// Groups are keyed by the section letter of each nickname. Latin initials are upper-cased, Chinese
// names go by their pinyin initial, and anything else goes under "#". So 张三 and 赵四 join Zed under
// Z, and 1abc lands in #.
TEST(SpecialParsers, FriendsGroupedBySectionLetter) {
    auto r = parse("FriendsTipResponseParser", R"({"resCode":0,"data":{"list":[
        {"nickname":"阿明"},{"nickname":"Zed"},{"nickname":"Alice"},{"nickname":"张三"},{"nickname":"bob"},
        {"nickname":"1abc"},{"nickname":"赵四"}]}})");
    ASSERT_TRUE(r && r->isSuccess());
    const pf::Value& groups = r->data();
    // "Zed" and "bob" sort between "Alice" and "阿明", yet both A names share one group in name order.
    EXPECT_EQ(nicknames(groups["A"]), (std::vector<std::string>{"Alice", "阿明"}));
    EXPECT_EQ(nicknames(groups["B"]), (std::vector<std::string>{"bob"}));
    EXPECT_EQ(nicknames(groups["Z"]), (std::vector<std::string>{"Zed", "张三", "赵四"}));
    EXPECT_EQ(nicknames(groups["#"]), (std::vector<std::string>{"1abc"}));
    // Only letters that have members appear: A, B, Z and # make four keys.
    EXPECT_EQ(groups.asDictionary()->size(), 4u);
}

// Sources group by the section letter of sourceName. 星港 and xyz share X, with xyz first, and the
// empty name is not counted in X.
TEST(SpecialParsers, SourcesGroupedByName) {
    auto r = parse("SourceTipResponseParser",
                   R"({"resCode":0,"data":{"list":[{"sourceName":"星港"},{"sourceName":""},{"sourceName":"xyz"}]}})");
    ASSERT_TRUE(r && r->isSuccess());
    ASSERT_EQ(r->data()["X"].asArray()->size(), 2u);
    EXPECT_EQ(pf::cast<Source>((*r->data()["X"].asArray())[0].asObject())->sourceName(), "xyz");
}

// For empty data these parsers still emit their fixed keys: banners, news and tools on the home
// reply, and Infos on the topic list. Topic is omitted when the reply has none, and the send
// result of empty data is an empty dictionary.
TEST(SpecialParsers, ResultShapesWithAllKeys) {
    auto home = parse("K6HomeInfoResponseParser", R"({"resCode":0,"data":{}})");
    ASSERT_TRUE(home && home->isSuccess());
    for (const char* key : {"banners", "news", "tools"}) EXPECT_TRUE(home->data()[key].asArray()) << key;
    auto topic = parse("TopicInfoListResponseParser", R"({"resCode":0,"data":{"list":[]}})");
    ASSERT_TRUE(topic && topic->isSuccess());
    EXPECT_TRUE(topic->data()["Infos"].asArray());
    EXPECT_FALSE(topic->data().asDictionary()->has("Topic"));
    auto sent = parse("SendResultResponseParser", R"({"resCode":0,"data":{}})");
    ASSERT_TRUE(sent && sent->isSuccess());
    EXPECT_TRUE(sent->data().asDictionary()->empty());
}

// The section letter is the pinyin initial for Hanzi and the accent-stripped upper-case initial
// for Latin (éclair gives E). Digits, symbols and the empty name all give "#".
TEST(SectionLetter, InitialsOfNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"张", "Z"}, {"阿", "A"}, {"éclair", "E"}, {"bob", "B"}, {"9", "#"}, {"", "#"}, {"@x", "#"},
    };
    for (const auto& [name, letter] : cases) EXPECT_EQ(ResponseBuilding::sectionLetter(name), letter) << name;
}

// Each tip string becomes a HanziAndPinYinModel holding the original text, the full pinyin and the
// initials (张三 gives zhangsan and zs), and null entries drop out. A list that is not an array
// gives no result at all, while missing data gives error 999.
TEST(SpecialParsers, InputTipsAsPinyinModels) {
    auto r = parse("InputTipStringResponseParser", R"({"resCode":0,"data":{"list":["张三",null,"Bob"]}})");
    ASSERT_TRUE(r && r->isSuccess());
    const pf::Array* list = r->data()["list"].asArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    auto first = pf::cast<HanziAndPinYinModel>((*list)[0].asObject());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->originHanzi(), "张三");
    EXPECT_EQ(first->pinYin(), "zhangsan");
    EXPECT_EQ(first->jianPin(), "zs");
    // A Latin tip is lower-cased into its jianPin, so Bob gives bob.
    EXPECT_EQ(pf::cast<HanziAndPinYinModel>((*list)[1].asObject())->jianPin(), "bob");
    EXPECT_EQ(parse("InputTipStringResponseParser", R"({"resCode":0,"data":{"list":"x"}})"), nullptr);
    EXPECT_EQ(parse("InputTipStringResponseParser", R"({"resCode":0})")->error()->code(), 999);
}

// The name-to-avatar map covers every subject that has an avatar, subscribed or not: 甲 and 乙, but
// not 丙, which has none. The list holds only the subscribed subjects, 甲 and 丙, as pinyin models.
// Data that is an array gives no result.
TEST(SpecialParsers, SubjectTipsListOnlySubscribedButMapEveryAvatar) {
    auto r = parse("SubjectsTipResponseParser", R"({"resCode":0,"data":{"list":[
        {"subjectName":"甲","avatar":"https://a/1","isSubscribed":true},
        {"subjectName":"乙","avatar":"https://a/2","isSubscribed":false},
        {"subjectName":"丙","isSubscribed":true}]}})");
    ASSERT_TRUE(r && r->isSuccess());
    const pf::Dictionary* urls = r->data()["kKeyOfSubjectNameToUrl"].asDictionary();
    ASSERT_TRUE(urls);
    EXPECT_EQ(urls->size(), 2u);
    EXPECT_EQ((*urls)["乙"].stringValue(), "https://a/2");
    const pf::Array* list = r->data()["list"].asArray();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(pf::cast<HanziAndPinYinModel>((*list)[1].asObject())->originHanzi(), "丙");
    EXPECT_EQ(parse("SubjectsTipResponseParser", R"({"resCode":0,"data":[]})"), nullptr);
}

// The server's config replaces the app setting except for the two upload-quality fields. These
// keep the locally saved values, so 2 and false win over the reply's 0 and true. A flag absent
// from the config, such as praise, comes out false.
TEST(SpecialParsers, AppSettingKeepsTheLocalUploadQuality) {
    auto local = pf::make<AppSetting>();
    local->setUploadPictureQuality(2);
    local->setIsHighQualityUploadWhenWIFI(false);
    // Saved before parsing, because the expected 2 and false can only come from this stored
    // setting.
    local->saveToLocalData();
    auto r = parse("AppSettingResponseParser", R"({"resCode":0,"data":{"config":{
        "banPush":true,"uploadPictureQuality":0,"isHighQualityUploadWhenWIFI":true,"timestamp":12}}})");
    ASSERT_TRUE(r && r->isSuccess());
    auto setting = pf::cast<AppSetting>(r->data().asObject());
    ASSERT_TRUE(setting);
    EXPECT_TRUE(setting->banPush());
    EXPECT_FALSE(setting->praise());
    EXPECT_EQ(setting->uploadPictureQuality(), 2);
    EXPECT_FALSE(setting->isHighQualityUploadWhenWIFI());
    EXPECT_EQ(setting->timestamp().intValue(), 12);
}

// The plain info list picks each item's class from its infoType. In the mixed fixture, types 20,
// 10 and 21 give text, discussion and picture summaries, and 99 is dropped. The other lists use
// one class for every entry and drop nulls and non-dictionaries, as the Topic and ImageItem rows
// show.
TEST(ListParser, ModelsOfTheInfoLists) {
    const std::string mixed =
        R"({"resCode":0,"data":{"list":[{"infoType":20},{"infoType":10},{"infoType":99},{"infoType":21}]}})";
    const struct {
        const char* parser;
        std::string json;
        std::vector<std::string> classes;
    } cases[] = {
        // Unknown summary types are left out (silently); the factory picks each class.
        {"List_Info_Parser", mixed, {"TextInfoSummary", "DiscussInfoSummary", "PictureInfoSummary"}},
        // Reposts are discussions, whatever type they carry.
        {"List_Info_Repost_Parser",
         mixed,
         {"DiscussInfoSummary", "DiscussInfoSummary", "DiscussInfoSummary", "DiscussInfoSummary"}},
        {"List_Info_Comment_Parser", R"({"resCode":0,"data":{"list":[{},{}]}})", {"Comment", "Comment"}},
        {"List_Info_Praise_Parser", R"({"resCode":0,"data":{"list":[{}]}})", {"Praise"}},
        {"List_Info_Recommend_Parser", R"({"resCode":0,"data":{"list":[{}]}})", {"HeadInfo"}},
        {"TopicListParser", R"({"resCode":0,"data":{"list":[{},null]}})", {"Topic"}},
        {"GalleryInfoResponseParse", R"({"resCode":0,"data":{"gallery":[{},"x"]}})", {"ImageItem"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parser);
        auto r = parse(c.parser, c.json);
        ASSERT_TRUE(r && r->isSuccess() && r->data().asArray());
        std::vector<std::string> classes;
        for (const pf::Value& v : *r->data().asArray()) classes.push_back(className(v));
        EXPECT_EQ(classes, c.classes);
    }
}

// The vote under res and the comment each get their own key. A comment that builds nothing, like
// 5, just leaves its key out. Without res, the reply fails with 999 even when a comment is
// present, as FailedEnvelopes checks.
TEST(SpecialParsers, JoinKeepsTheVoteWhenTheCommentBuildsNothing) {
    auto both = parse("JoinResponseParser", R"({"resCode":0,"data":{"res":{"resId":"r"},"comment":{}}})");
    ASSERT_TRUE(both && both->isSuccess());
    EXPECT_EQ(className(both->data()["res"]), "Vote");
    EXPECT_EQ(className(both->data()["comment"]), "Comment");
    auto voteOnly = parse("JoinResponseParser", R"({"resCode":0,"data":{"res":{"resId":"r"},"comment":5}})");
    ASSERT_TRUE(voteOnly && voteOnly->isSuccess());
    EXPECT_EQ(voteOnly->data().asDictionary()->size(), 1u);
}

// A stored reply whose list has one entry rebuilds that entry, and infoType 20 gives
// TextInfoSummary just as it does in the list parser.
TEST(SpecialParsers, OneStoredSummaryRebuilds) {
    auto one = InfoSummaryDataResponseParser::infoSummaryWithData(
        pf::Data::fromString(R"({"resCode":0,"data":{"list":[{"infoType":20,"infoId":"5"}]}})"));
    ASSERT_TRUE(one);
    const pf::Object& o = *one;
    EXPECT_EQ(pf::ClassRegistry::nameOf(typeid(o)).value_or(""), "TextInfoSummary");
}
