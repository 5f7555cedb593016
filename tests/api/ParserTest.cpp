/*
 * Checks how server replies are turned into results. Envelope accessors read resCode and
 * resReason, ErrorUtil maps codes to fixed texts and builds errors, and JovaResponseParser
 * extracts a single object or a list and builds model instances by class name. The other parsers
 * are then exercised through the same name lookup. The parse helper takes each parser by name,
 * sets its list key, object key and class, and feeds it the reply bytes, so every test goes
 * through the same path that request tasks configure.
 */
#include <gtest/gtest.h>

#include "api/ErrorUtil.h"
#include "api/Jova.h"
#include "api/JovaResponseParser.h"
#include "pf/foundation/Json.h"
#include "model/JVUser.h"
#include "model/Source.h"

namespace {

// Yields a null value when the text is not valid JSON, so a malformed expectation turns into a
// failed comparison instead of an exception.
pf::Value json(std::string_view text) { return pf::Json::parse(text).value_or(pf::Value()); }
pf::Data bytes(std::string_view text) { return pf::Data::fromString(text); }

// Always sets all three names, with empty meaning unused, so a parser from the registry starts in
// plain mode. Returns null after a failed expectation when the name is unknown.
pf::Ref<ZVTaskResult> parse(const std::string& parser, std::string_view reply, const std::string& list = "",
                            const std::string& objectKey = "", const std::string& objectClass = "") {
    auto p = JovaResponseParser::parserWithName(parser);
    EXPECT_TRUE(p) << parser;
    if (!p) return nullptr;
    p->setListKeyName(list);
    p->setObjectKeyName(objectKey);
    p->setObjectClassName(objectClass);
    return p->parseData(bytes(reply));
}

}  // namespace

// Only the number 0 counts as success. A string "0", null or a missing resCode gives code -1.
// errDesc is present only when resReason is a string, so 7 yields none.
TEST(Envelope, Accessors) {
    const struct {
        const char* reply;
        int64_t code;
        bool success;
        const char* desc;
    } cases[] = {
        {R"({"resCode":0,"resReason":"ok"})", 0, true, "ok"},
        {R"({"resCode":"0"})", -1, false, nullptr},
        {R"({"resCode":null,"resReason":7})", -1, false, nullptr},
        {R"({"resReason":"x"})", -1, false, "x"},
        {R"({"resCode":104})", 104, false, nullptr},
    };
    for (const auto& c : cases) {
        pf::Value v = json(c.reply);
        // Every reply in the table is a JSON object, so asDictionary is non-null here.
        EXPECT_EQ(Jova::errCode(*v.asDictionary()), c.code) << c.reply;
        EXPECT_EQ(Jova::isSuccess(*v.asDictionary()), c.success) << c.reply;
        auto desc = Jova::errDesc(*v.asDictionary());
        EXPECT_EQ(desc.has_value(), c.desc != nullptr) << c.reply;
        if (desc && c.desc) {
            EXPECT_EQ(*desc, c.desc);
        }
    }
}

// Codes 13, 16 and 999 share the network failure text, and other listed codes have fixed texts. A
// code without a fixed text, such as 7 or 0, returns the server text passed in.
TEST(ErrorUtil, FixedTextsByCode) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {13, "网络请求失败"},    {16, "网络请求失败"},  {999, "网络请求失败"}, {104, "用户名或密码错误"},
        {105, "该用户已被锁定"}, {111, "这名字太逆天"}, {1002, "内容不河蟹"},  {2004, "未激活竞猜功能"},
        {7, "server said"},      {0, "server said"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorUtil::descriptionWithCode(c.code, "server said"), c.text) << c.code;
}

// Per the rows, a string "0" fails with code 0 and the server reason, or with an empty reason when
// there is none. A null code, or a reply that is not a JSON object, fails with 999. A non-object
// or unreadable reply gets the network text as description but a format-error text as reason.
TEST(ErrorUtil, ErrorsOfFailedReplies) {
    const struct {
        const char* reply;
        int64_t code;
        const char* description;
        const char* reason;
    } cases[] = {
        {R"({"resCode":"0"})", 0, "", ""},
        {R"({"resCode":"0","resReason":"text"})", 0, "text", "text"},
        {R"({"resCode":104,"resReason":"bad"})", 104, "用户名或密码错误", "用户名或密码错误"},
        {R"({"resCode":7,"resReason":"seven"})", 7, "seven", "seven"},
        {R"({"resCode":null,"resReason":"x"})", 999, "网络请求失败", "网络请求失败"},
        {R"([1,2])", 999, "网络请求失败", "服务器返回数据格式错误"},
        {"not json", 999, "网络请求失败", "服务器返回数据格式错误"},
        {"", 999, "网络请求失败", "服务器返回数据格式错误"},
    };
    for (const auto& c : cases) {
        auto result = parse("JovaResponseParser", c.reply);
        // ASSERT stops the test at the first reply that did not fail, before the error is
        // dereferenced.
        ASSERT_TRUE(result && result->isFail()) << c.reply;
        const pf::Error& e = *result->error();
        EXPECT_EQ(e.domain(), "kJovaResponseErrorDomain");
        EXPECT_EQ(e.code(), c.code) << c.reply;
        EXPECT_EQ(e.localizedDescription(), c.description) << c.reply;
        EXPECT_EQ(e.userInfo()["NSLocalizedFailureReason"].stringValue(), c.reason) << c.reply;
    }
}

// For code 15, data.updateUrl is copied into the error's userInfo. Without it, userInfo holds just
// two entries.
TEST(ErrorUtil, ForcedUpdateCarriesTheUpdateUrl) {
    auto with = ErrorUtil::errorWithResponseDic(
        json(R"({"resCode":15,"resReason":"old","data":{"updateUrl":"https://u.example/app"}})"));
    EXPECT_EQ(with.code(), 15);
    EXPECT_EQ(with.localizedDescription(), "old");
    EXPECT_EQ(with.userInfo()["updateUrl"].stringValue(), "https://u.example/app");
    auto without = ErrorUtil::errorWithResponseDic(json(R"({"resCode":15,"resReason":"old"})"));
    EXPECT_EQ(without.userInfo().size(), 2u);
}

// In object mode, the object key picks a member of data and the class name builds it. Here "user"
// becomes a JVUser with id "u7".
TEST(JovaResponseParser, ObjectMode) {
    const char* reply = R"({"resCode":0,"data":{"user":{"userId":"u7"},"n":1}})";
    auto user = parse("JovaResponseParser", reply, "", "user", "JVUser");
    ASSERT_TRUE(user && user->isSuccess());
    ASSERT_TRUE(user->data().as<JVUser>());
    EXPECT_EQ(user->data().as<JVUser>()->userId(), "u7");

    const struct {
        const char* objectKey;
        const char* objectClass;
    } empty[] = {
        {"user", "NoSuchClass"},         // unknown class: success with no data
        {"user", "JovaResponseParser"},  // a registered class that builds nothing from JSON
        {"missing", "JVUser"},
    };
    // An unknown class, a class that builds nothing from JSON and a missing key all still give
    // success with null data, not a failure.
    for (const auto& c : empty) {
        auto r = parse("JovaResponseParser", reply, "", c.objectKey, c.objectClass);
        ASSERT_TRUE(r && r->isSuccess()) << c.objectClass;
        EXPECT_TRUE(r->data().isNull()) << c.objectKey << " " << c.objectClass;
    }
    // Without a class or a key the payload comes back untouched.
    auto raw = parse("JovaResponseParser", reply, "", "user", "");
    EXPECT_EQ(raw->data(), json(R"({"user":{"userId":"u7"},"n":1})"));
    // A null payload with resCode 0 is a success that carries no data.
    auto nullData = parse("JovaResponseParser", R"({"resCode":0,"data":null})");
    EXPECT_TRUE(nullData->isSuccess());
    EXPECT_TRUE(nullData->data().isNull());
}

// The numbers 3 and null are dropped from the list, so four elements yield two Sources, and index
// 1 is the one with sourceId "b".
TEST(JovaResponseParser, ListMode) {
    const char* reply = R"({"resCode":0,"data":{"list":[{"sourceId":"a"},3,null,{"sourceId":"b"}],"nolist":null}})";
    auto sources = parse("JovaResponseParser", reply, "list", "", "Source");
    ASSERT_TRUE(sources->data().isArray());
    ASSERT_EQ(sources->data().count(), 2u);
    EXPECT_EQ(sources->data()[1].as<Source>()->sourceId(), "b");

    // A null or absent list with a class gives an empty array, as does an unknown class. With no
    // class, the raw value at the key comes back, which is null for "nolist".
    const struct {
        const char* list;
        const char* cls;
        pf::Value expected;
    } cases[] = {
        {"nolist", "Source", pf::Value(pf::Array())},  // JSON null: empty array
        {"absent", "Source", pf::Value(pf::Array())},
        {"list", "NoSuchClass", pf::Value(pf::Array())},
        {"nolist", "", pf::Value()},  // no class: the absent list itself
    };
    for (const auto& c : cases) {
        auto r = parse("JovaResponseParser", reply, c.list, "", c.cls);
        ASSERT_TRUE(r && r->isSuccess());
        EXPECT_EQ(r->data(), c.expected) << c.list << " " << c.cls;
    }
    // A list key without a class returns the list unchanged, with all four elements including 3
    // and null.
    auto untouched = parse("JovaResponseParser", reply, "list");
    EXPECT_EQ(untouched->data().count(), 4u);
    // A payload that is not an object has no list.
    EXPECT_EQ(parse("JovaResponseParser", R"({"resCode":0,"data":[1]})", "list", "", "Source")->data(),
              pf::Value(pf::Array()));
}

// The factory registered for "Source" builds each list element and stamps it, while a single
// object is built by Source itself and stays unstamped.
TEST(JovaResponseParser, TypeFactoryBuildsListElements) {
    JVResponseObject::registerTypeFactory("Source", [](const pf::Value& d) -> pf::Ref<pf::Object> {
        auto s = Source::sourceWithDictionary(d);
        if (s) s->setSourceName("from factory");
        return s;
    });
    auto r = parse("JovaResponseParser", R"({"resCode":0,"data":{"list":[{}],"one":{}}})", "list", "", "Source");
    EXPECT_EQ(r->data()[0].as<Source>()->sourceName(), "from factory");
    // A single object is built by the class itself.
    auto one = parse("JovaResponseParser", R"({"resCode":0,"data":{"one":{}}})", "", "one", "Source");
    EXPECT_EQ(one->data().as<Source>()->sourceName(), "");
    // The factory registry is shared across tests, so passing nullptr removes the factory again
    // for later tests.
    JVResponseObject::registerTypeFactory("Source", nullptr);
}

// None means the parser returned no result at all. Expected data is compared after parsing as
// JSON, and a code is checked only for failures. RawData succeeds even on garbage, RegisterPush
// succeeds on 200 and fails on 0, and the unread-count data is wrapped under "counts".
TEST(PlainParsers, Outcomes) {
    enum Outcome { None, Success, Fail };
    const struct {
        const char* parser;
        const char* reply;
        Outcome outcome;
        const char* data;
        int64_t code;
    } cases[] = {
        {"CommResponseParser", R"({"resCode":0,"resReason":"r","data":1})", Success,
         R"({"resCode":0,"resReason":"r","data":1})", 0},
        {"CommResponseParser", R"({"resCode":3})", Fail, nullptr, 3},
        {"RawDataResponseParser", R"({"resCode":5})", Success, R"({"resCode":5})", 0},
        {"RawDataResponseParser", "garbage", Success, "null", 0},
        {"UploadResponseParser", R"({"resCode":0,"data":{"url":"https://f/x"}})", Success, R"("https://f/x")", 0},
        {"UploadResponseParser", R"({"resCode":0,"data":"x"})", Fail, nullptr, 999},
        {"KeyResponseParser", R"({"resCode":0,"data":{"initId":"i","encryptedKey":"k"}})", Success,
         R"({"initId":"i","encryptedKey":"k"})", 0},
        {"KeyResponseParser", R"({"resCode":0})", None, nullptr, 0},
        {"LoginResponseParser", R"({"resCode":0,"data":null})", None, nullptr, 0},
        {"LoginResponseParser", R"({"resCode":104})", Fail, nullptr, 104},
        {"VerifyCodeResponseParser", R"({"resCode":0,"data":{"mobileCode":"1234"}})", Success, R"("1234")", 0},
        {"VerifyCodeResponseParser", R"({"resCode":0})", Success, "null", 0},
        {"RegisterPushResponseParser", R"({"resCode":200,"x":1})", Success, R"({"resCode":200,"x":1})", 0},
        {"RegisterPushResponseParser", R"({"resCode":0})", Fail, nullptr, 0},
        {"JovaUnreadCountParser", R"({"resCode":0,"data":{"letterCount":2}})", Success,
         R"({"counts":{"letterCount":2}})", 0},
        {"JovaUnreadCountParser", R"({"resCode":0})", Success, "{}", 0},
        {"SnycDownSNSAccountParser", R"({"resCode":0,"data":{"list":[{"a":1}]}})", Success, R"([{"a":1}])", 0},
        {"SnycUpSNSAccountParser", "nope", Fail, nullptr, 999},
    };
    for (const auto& c : cases) {
        auto r = parse(c.parser, c.reply);
        std::string label = std::string(c.parser) + " " + c.reply;
        if (c.outcome == None) {
            EXPECT_EQ(r, nullptr) << label;
            continue;
        }
        ASSERT_TRUE(r) << label;
        EXPECT_EQ(r->isSuccess(), c.outcome == Success) << label;
        // A null data entry skips the payload check. That covers Fail rows, where only the error
        // code matters.
        if (c.data) {
            EXPECT_EQ(r->data(), json(c.data)) << label;
        }
        if (c.outcome == Fail) {
            EXPECT_EQ(r->error()->code(), c.code) << label;
        }
    }
    // The login reply's "integration" field becomes the user's points, so 5 reads back as 5.
    auto login = parse("LoginResponseParser", R"({"resCode":0,"data":{"userId":"me","integration":5}})");
    ASSERT_TRUE(login->data().as<JVUser>());
    EXPECT_EQ(login->data().as<JVUser>()->points(), 5);
}

// Lookup by name only returns parser classes. JVUser, which object mode can build by name, is not
// returned, nor is an unknown or empty name.
TEST(JovaResponseParser, OnlyParserClassesAreFoundByName) {
    EXPECT_TRUE(JovaResponseParser::parserWithName("JovaResponseParser"));
    EXPECT_TRUE(JovaResponseParser::parserWithName("LoginResponseParser"));
    EXPECT_FALSE(JovaResponseParser::parserWithName("JVUser"));
    EXPECT_FALSE(JovaResponseParser::parserWithName("NoSuchParser"));
    EXPECT_FALSE(JovaResponseParser::parserWithName(""));
}
