// Private letters at the portal: letters sent one right after another come back to the peer in
// the order they were written.
#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

TEST(PortalLetters, LettersSentInOneBreathKeepTheirOrder) {
    RunningPortal portal;
    PortalTestClient yunzhong(portal.get());
    ASSERT_TRUE(yunzhong.fetchDeviceKey("letters-1"));
    ASSERT_EQ(yunzhong.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    const char* texts[] = {"第一句", "第二句", "第三句"};
    for (const char* text : texts) {
        auto sent =
            yunzhong.postForm("/message/private_reply.json", {{"userId", "10002"}, {"type", "1"}, {"msg", text}});
        ASSERT_EQ(sent.resCode(), 0) << sent.body;
    }
    PortalTestClient xiaomei(portal.get());
    ASSERT_TRUE(xiaomei.fetchDeviceKey("letters-2"));
    ASSERT_EQ(xiaomei.login("type=0&username=xiaomei&password=" + PortalTestClient::md5("k5demo456")).resCode(), 0);
    auto list = xiaomei.api("/message/peer_private_list.json", {{"userId", "10001"}, {"count", "3"}});
    ASSERT_EQ(list.resCode(), 0) << list.body;
    const pf::Array* rows = list.data()["list"].asArray();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    // Newest first, each strictly newer than the one written before it.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*rows)[i]["msg"].stringValue(), texts[2 - i]);
    EXPECT_GT((*rows)[0]["createTime"].longLongValue(), (*rows)[1]["createTime"].longLongValue());
    EXPECT_GT((*rows)[1]["createTime"].longLongValue(), (*rows)[2]["createTime"].longLongValue());
}

}  // namespace
}  // namespace pftest
