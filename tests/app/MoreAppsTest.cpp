// The recommended applications: the list from the static host (kept for later), else the kept
// list, else the bundled one; the open or download button by scheme (empty, null, not installed,
// refused) and what a tap opens (only a web download address); the portal's list drawn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/RecommendApp.h"
#include "app/screens/JVMoreAppsViewController.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"
#include "support/base/ServiceAddress.h"
#include "support/screens/ScreenTest.h"

namespace {

// One entry in the list format the screen parses: the name the tests compare, the scheme that the
// button test registers, and a web download address.
const char* kServerList = R"([{"displayName":"星港卡牌助手","description":"卡组搭配","schema":"xgcards",
  "hIconUrl":"https://127.0.0.1:1/i.png","lIconUrl":"https://127.0.0.1:1/i.png","downloadUrl":"https://apps.example/cards"}])";

class MoreAppsTest : public pftest::ScreenTest {
protected:
    MoreAppsTest() : ScreenTest(pftest::ScreenServer::Scripted) {}
    // Points MoreAppsURL at the scripted server and clears the kept list, so each test starts with
    // nothing kept. path strips the server base from the screen's own listURL, so responses are
    // scripted for exactly what the screen asks for. The URL opener records each address and
    // reports success, so a tap opens nothing real.
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        moreApps_.pointServiceAt("MoreAppsURL", server().baseUrl());
        pf::UserDefaults::standard().removeObjectForKey(JVMoreAppsViewController::kKeyOfMoreApplicationsData);
        path = pf::make<JVMoreAppsViewController>()->listURL().substr(server().baseUrl().size());
        pf::Application::sharedApplication().setURLOpener([this](const pf::Url& url) {
            opened.push_back(url.absoluteString());
            return true;
        });
    }
    // Drops the recording opener and the scheme the button test registers, so later tests see
    // neither.
    void TearDown() override {
        pftest::ScreenTest::TearDown();
        pf::Application::sharedApplication().setURLOpener(nullptr);
        pf::Application::sharedApplication().unregisterURLScheme("xgcards");
    }
    // Names in list order; the tests compare the whole vector.
    std::vector<std::string> names(const JVMoreAppsViewController& screen) {
        std::vector<std::string> all;
        for (const auto& app : screen.apps()) all.push_back(app->displayName());
        return all;
    }
    std::string path;
    std::vector<std::string> opened;
    // Kept as a member so the service stays pointed at the scripted server for the whole test.
    pftest::ScopedConfiguration moreApps_;
};

// The three stages share the user defaults. First, a good server list is shown and stored. Next,
// an empty "[]" from the server still shows the stored list. Last, with nothing stored and a 500
// answer, the bundled two-entry list appears and isLocal is true.
TEST_F(MoreAppsTest, ServerListThenKeptListThenBundledList) {
    server().respond(path, {.body = kServerList, .contentType = "application/json"});
    auto first = show(pf::make<JVMoreAppsViewController>());
    EXPECT_EQ(names(*first), std::vector<std::string>{"星港卡牌助手"});
    EXPECT_FALSE(first->isLocal());
    EXPECT_TRUE(pf::UserDefaults::standard().dataForKey(JVMoreAppsViewController::kKeyOfMoreApplicationsData));
    leaveScreens(false);

    server().respond(path, {.body = "[]", .contentType = "application/json"});
    auto kept = show(pf::make<JVMoreAppsViewController>());
    EXPECT_EQ(names(*kept), std::vector<std::string>{"星港卡牌助手"});
    EXPECT_FALSE(kept->isLocal());
    leaveScreens(false);

    // Removing the stored list is what sends this stage to the bundled list.
    pf::UserDefaults::standard().removeObjectForKey(JVMoreAppsViewController::kKeyOfMoreApplicationsData);
    server().respond(path, {.status = 500, .body = "oops"});
    auto bundled = show(pf::make<JVMoreAppsViewController>());
    EXPECT_TRUE(bundled->isLocal());
    EXPECT_EQ(names(*bundled), (std::vector<std::string>{"星港卡牌助手", "攻略百科"}));
    // Its icons come from the recommended-apps server this installation is pointed at.
    ASSERT_TRUE(bundled->apps()[0]->iconURL(2.0f));
    EXPECT_EQ(bundled->apps()[0]->iconURL(2.0f)->absoluteString(), server().url("/icons/cards@2x.png"));
}

// A list that never ends fails as an unreachable host does, at the list's limit: the kept list
// shows, and what arrived is neither shown nor kept.
TEST_F(MoreAppsTest, AnEndlessListFallsBackToTheKeptOne) {
    // The first visit stores a list, whose bytes are kept for the final comparison.
    server().respond(path, {.body = kServerList, .contentType = "application/json"});
    show(pf::make<JVMoreAppsViewController>());
    leaveScreens(false);
    const auto keptBytes =
        pf::UserDefaults::standard().dataForKey(JVMoreAppsViewController::kKeyOfMoreApplicationsData);
    ASSERT_TRUE(keptBytes);

    // The endless body opens with "[" and never completes. The run loop waits up to 20 seconds for
    // the screen to fill from its fallback.
    server().respond(path, {.body = "[", .contentType = "application/json", .endless = true});
    auto screen = push(pf::make<JVMoreAppsViewController>());
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !screen->apps().empty(); }, 20.0));
    EXPECT_EQ(names(*screen), std::vector<std::string>{"星港卡牌助手"});
    // The client cut one endless body. More than kMaxListBytes but less than that plus
    // kBytesInFlight shows the cut came at the limit, neither early nor much later.
    EXPECT_TRUE(server().waitForEndlessBodiesCut(1));
    EXPECT_GT(server().endlessBytesSent(), JVMoreAppsViewController::kMaxListBytes);
    EXPECT_LT(server().endlessBytesSent(),
              JVMoreAppsViewController::kMaxListBytes + pftest::TestHttpServer::kBytesInFlight);
    // The stored bytes are unchanged, so nothing of the partial list was stored.
    EXPECT_EQ(pf::UserDefaults::standard().dataForKey(JVMoreAppsViewController::kKeyOfMoreApplicationsData), keptBytes);
}

// Only xgcards is registered, so it is the only scheme that counts as installed. The download
// button is hidden exactly when the open button shows. opens is both what openApp returns and what
// the opener must receive; "" means nothing is opened.
TEST_F(MoreAppsTest, TheButtonFollowsTheSchemeAndOnlyWebDownloadsOpen) {
    pf::Application::sharedApplication().registerURLScheme("xgcards");
    const struct {
        const char* name;
        pf::Value schema;
        const char* download;
        bool openButton;
        std::string opens;
    } cases[] = {
        {"installed", pf::Value("xgcards"), "https://apps.example/a", true, "xgcards://"},
        {"empty", pf::Value(""), "https://apps.example/a", false, "https://apps.example/a"},
        {"null", pf::Value(), "http://apps.example/a", false, "http://apps.example/a"},
        {"not installed", pf::Value("otherapp"), "https://apps.example/a", false, "https://apps.example/a"},
        {"refused scheme", pf::Value("javascript"), "https://apps.example/a", false, "https://apps.example/a"},
        {"own scheme", pf::Value("jova_cc"), "https://apps.example/a", false, "https://apps.example/a"},
        {"not a scheme name", pf::Value("xgcards://evil"), "https://apps.example/a", false, "https://apps.example/a"},
        {"no web download", pf::Value(""), "file:///etc/passwd", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry is built from a dictionary, so schema can be a string, an empty string or a
        // null value.
        pf::Dictionary entry{{"displayName", "应用"}, {"schema", c.schema}, {"downloadUrl", c.download}};
        auto app = RecommendApp::appWithDictionary(entry);
        auto cell = pf::make<JVMoreAppsTableViewCell>();
        cell->prepareWithApp(app, false);
        EXPECT_EQ(!cell->openButton()->isHidden(), c.openButton);
        EXPECT_EQ(cell->downloadButton()->isHidden(), c.openButton);
        opened.clear();
        EXPECT_EQ(JVMoreAppsViewController::openApp(*app), c.opens);
        // Exactly one address reaches the opener, or none when opens is empty.
        EXPECT_EQ(opened.size(), c.opens.empty() ? 0u : 1u);
    }
}

// The high-resolution address is a file: address, so scale 2.0 gives no icon at all; it does not
// fall back to the valid low-resolution one.
TEST_F(MoreAppsTest, IconsLoadOnlyOverTheWeb) {
    pf::Dictionary entry{{"hIconUrl", "file:///etc/hosts"}, {"lIconUrl", "https://cdn.example/l.png"}};
    auto app = RecommendApp::appWithDictionary(entry);
    EXPECT_FALSE(app->iconURL(2.0f));
    ASSERT_TRUE(app->iconURL(1.0f));
    EXPECT_EQ(app->iconURL(1.0f)->absoluteString(), "https://cdn.example/l.png");
}

// Uses the default ScreenTest server, whose portal supplies the list.
class MoreAppsPortalTest : public pftest::ScreenTest {};

TEST_F(MoreAppsPortalTest, ThePortalsListIsShown) {
    // The const holder keeps the service pointed at the portal until the test ends.
    const auto moreApps = pftest::pointServiceAt("MoreAppsURL", portal()->origin());
    pf::UserDefaults::standard().removeObjectForKey(JVMoreAppsViewController::kKeyOfMoreApplicationsData);
    auto screen = show(pf::make<JVMoreAppsViewController>());
    // The portal's three entries, not the bundled two, and not marked local.
    EXPECT_EQ(screen->apps().size(), 3u);
    EXPECT_FALSE(screen->isLocal());
    EXPECT_TRUE(ui().findByText("攻略百科"));
    // Advances the test clock by one second before the screenshot is written.
    fastForwardBy(1.0);
    writeScreenshot("JVMoreAppsViewController");
}

}  // namespace
