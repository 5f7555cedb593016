// The SNS bindings the client's account sync downloads and uploads: a session is needed, an SNS
// sign-in starts with its own platform's binding, an upload is stored per user (an entry holding
// only "ver" unbinds), and a malformed list changes nothing.
#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "pf/foundation/Json.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

// Each test gets a fresh RunningPortal and a client bound to it. `portal` is declared before
// `client`, so it is built first and is still alive when the client takes its reference.
class PortalSnsBinding : public ::testing::Test {
protected:
    // The login body is enciphered with the key this call stores, so the key must be fetched
    // before any signIn.
    void SetUp() override { ASSERT_TRUE(client.fetchDeviceKey()); }
    // A fatal assertion inside a void helper only leaves the helper, so the calling test goes on
    // after a failed sign-in.
    void signIn(const std::string& body) { ASSERT_EQ(client.login(body).resCode(), 0); }
    // type → the binding's raw object, from a reply's list.
    static std::map<int, pf::Value> bindings(const PortalReply& reply) {
        // rawInfo is JSON text held in a string, so it is parsed a second time. Unparsable text
        // maps to an empty Value, a reply without a list gives an empty map, and a repeated type
        // keeps its last entry.
        std::map<int, pf::Value> out;
        if (const pf::Array* list = reply.data()["list"].asArray())
            for (const auto& item : *list)
                out[item["type"].intValue()] = pf::Json::parse(item["rawInfo"].stringValue()).value_or(pf::Value());
        return out;
    }
    // Builds the upload format that bindings() reads back: an array of {type, rawInfo} objects
    // whose rawInfo stays a string, e.g. [{"type":4,"rawInfo":"{\"ver\":\"2\"}"}].
    static std::string accountList(const std::vector<std::pair<int, std::string>>& entries) {
        pf::Array list;
        for (const auto& [type, raw] : entries) {
            pf::Value item;
            item.set("type", type);
            item.set("rawInfo", raw);
            list.push_back(item);
        }
        return pf::Json::write(pf::Value(std::move(list)));
    }

    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

TEST_F(PortalSnsBinding, NeedsASessionAndStartsWithTheSignInsOwnPlatform) {
    // Before any sign-in the client holds no session cookie, so the call is refused with code 11
    // instead of 0.
    EXPECT_EQ(client.api("/set/get_bindingInfo.json").resCode(), 11);
    signIn("type=2&username=sina_20001&password=sina-token-20001");
    auto reply = client.api("/set/get_bindingInfo.json");
    ASSERT_EQ(reply.resCode(), 0) << reply.body;
    auto list = bindings(reply);
    // Exactly one binding exists, under the same type (2) that the sign-in body names, holding the
    // sign-in's username as uid and its password as token.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[2]["uid"].stringValue(), "sina_20001");
    EXPECT_EQ(list[2]["token"].stringValue(), "sina-token-20001");
    // A binding created by the sign-in itself reports a timeDiff of 0, unlike an uploaded one.
    EXPECT_EQ(reply.data()["list"][0]["timeDiff"].longLongValue(), 0);
}

TEST_F(PortalSnsBinding, UploadsAreKeptPerUserAndAVersionAloneUnbinds) {
    signIn("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123"));
    // A type-0 sign-in with a password starts with no bindings at all.
    EXPECT_TRUE(bindings(client.api("/set/get_bindingInfo.json")).empty());

    auto reply =
        client.postForm("/set/uploadBindingAccount.json",
                        {{"accountlist", accountList({{4, R"({"token":"q1","uid":"o1","ver":"2"})"},
                                                      {1, R"({"token":"t1","token_secret":"s1","ver":"1"})"}})}});
    // The upload's reply already carries the stored list, so it can be checked without another
    // read.
    ASSERT_EQ(reply.resCode(), 0) << reply.body;
    auto list = bindings(reply);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[4]["uid"].stringValue(), "o1");
    // An uploaded binding reports a positive timeDiff, unlike the sign-in binding in the test
    // above.
    EXPECT_GT(reply.data()["list"][0]["timeDiff"].longLongValue(), 0);
    EXPECT_EQ(bindings(client.api("/set/get_bindingInfo.json")).size(), 2u);

    // An entry holding only "ver" removes type 4. Type 1 is not named in this upload and stays, so
    // one binding is left.
    reply = client.postForm("/set/uploadBindingAccount.json", {{"accountlist", accountList({{4, R"({"ver":"2"})"}})}});
    list = bindings(reply);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(list.count(4));

    // Another user sees none of them.
    PortalTestClient other(portal.get());
    // A second device id gives the second client its own initId and key.
    ASSERT_TRUE(other.fetchDeviceKey("test-device-2"));
    ASSERT_EQ(other.login("type=0&username=xiaomei&password=" + PortalTestClient::md5("k5demo456")).resCode(), 0);
    EXPECT_TRUE(bindings(other.api("/set/get_bindingInfo.json")).empty());
}

TEST_F(PortalSnsBinding, MalformedListsAreRefused) {
    signIn("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123"));
    // Four refusals: text that is not JSON, an object instead of an array, an unknown type 7, and
    // a rawInfo that parses but is an array.
    for (const std::string& list : {std::string("not json"), std::string(R"({"type":4})"),
                                    accountList({{7, R"({"ver":"2"})"}}), accountList({{4, "[1]"}})})
        EXPECT_EQ(client.postForm("/set/uploadBindingAccount.json", {{"accountlist", list}}).resCode(), 998) << list;
    // None of the refused uploads stored anything.
    EXPECT_TRUE(bindings(client.api("/set/get_bindingInfo.json")).empty());
}

}  // namespace
}  // namespace pftest
