// Every tool of the home list can be had: package tools download as zip packages holding the
// marker, the start page and the shared bridge script, online tools load their page; the
// withdrawn tool's detail says so; unknown packages and files are not found.
#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

class PortalToolPackages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.fetchDeviceKey());
        ASSERT_EQ(client.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    }
    pf::Value detail(const char* toolId) {
        return client.api("/tool/detail.json", {{"toolId", toolId}}).data()["tooldetail"];
    }

    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

bool holds(const std::string& zip, const std::string& name) { return zip.find(name) != std::string::npos; }

TEST_F(PortalToolPackages, EveryListedToolCanBeHad) {
    auto home = client.api("/gameAssistant/index.json");
    ASSERT_EQ(home.resCode(), 0);
    int packages = 0, online = 0;
    for (const auto& tool : *home.data()["toolList"].asArray()) {
        const std::string url = tool["linkUrl"].stringValue();
        const int type = tool["toolType"].intValue();
        if (type == 1) continue;
        ASSERT_EQ(url.rfind(portal->origin(), 0), 0u) << url;
        auto reply = client.getRaw(url.substr(portal->origin().size()));
        ASSERT_EQ(reply.status, 200) << url;
        if (type == 2) {
            ++packages;
            EXPECT_EQ(url.substr(url.size() - 6), ".tkset");
            EXPECT_EQ(reply.body.substr(0, 4), std::string("PK\x03\x04", 4)) << url;
            for (const char* entry : {"k5toolpackage", "index.html", "k5bridge.js", "version.js"})
                EXPECT_TRUE(holds(reply.body, entry)) << url << " " << entry;
        } else {
            ++online;
            EXPECT_NE(reply.body.find("<script src=\"k5bridge.js\">"), std::string::npos) << url;
        }
    }
    EXPECT_EQ(packages, 2);
    EXPECT_EQ(online, 4);
    // The online pages' shared script, beside them.
    auto bridge = client.getRaw("/tools/online/decks/k5bridge.js");
    EXPECT_EQ(bridge.status, 200);
    EXPECT_NE(bridge.body.find("nativeFetchMessages"), std::string::npos);
}

TEST_F(PortalToolPackages, WithdrawnAndTooNewToolsAndUnknownFiles) {
    EXPECT_TRUE(detail("t10")["offShelf"].boolValue());
    EXPECT_FALSE(detail("t08")["offShelf"].boolValue());
    EXPECT_EQ(detail("t09")["lowestVersion"].stringValue(), "99.0");
    // A version of its own in each package, as asked.
    EXPECT_NE(client.getRaw("/tools/packages/cards-1.4.tkset").body,
              client.getRaw("/tools/packages/cards-1.3.tkset").body);
    for (const char* path :
         {"/tools/packages/nosuch-1.0.tkset", "/tools/packages/cards.tkset", "/tools/packages/cards-1.3.zip",
          "/tools/online/decks/missing.html", "/tools/online/../home.json", "/tools/online/decks/..%2F..%2Fhome.json"})
        EXPECT_EQ(client.getRaw(path).status, 404) << path;
}

// A fault naming a package's path slows it (the body in pieces) and changes nothing else: the
// same bytes arrive, ranges included, and the request log names the fault.
TEST_F(PortalToolPackages, ASlowLinkDeliversThePackageWhole) {
    const std::string path = "/tools/packages/cards-1.3.tkset";
    const std::string whole = client.getRaw(path).body;
    ASSERT_GT(whole.size(), 100u);
    const pftest::PortalReply plainPart = client.getRaw(path, {{"Range", "bytes=10-59"}});
    portal::Fault slow;
    slow.path = path;
    slow.delayMs = 20;
    slow.count = 2;
    portal->addFault(slow);
    auto slowed = client.getRaw(path);
    EXPECT_EQ(slowed.status, 200);
    EXPECT_EQ(slowed.body, whole);
    auto part = client.getRaw(path, {{"Range", "bytes=10-59"}});
    EXPECT_EQ(part.status, plainPart.status);
    EXPECT_EQ(part.body, whole.substr(10, 50));
    EXPECT_EQ(portal->pendingFaultCount(), 0u);
    auto log = portal->requestLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().fault, slow.describe());
    // Faults for every API path leave the portal's other routes alone.
    portal::Fault everywhere;
    everywhere.malformed = true;
    portal->addFault(everywhere);
    EXPECT_EQ(client.getRaw(path).body, whole);
    EXPECT_EQ(portal->pendingFaultCount(), 1u);
}

}  // namespace
}  // namespace pftest
