// Opening a tool: native codes go to their screens through the router; package tools show their
// folder's "index.html"; online tools ask the portal whether they are in service first. The bridge
// listens only to the tool's own documents in the main frame; failures end in one alert that
// leaves the screen.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "api/ApiConfiguration.h"
#include "api/RunInfo.h"
#include "model/JVTool.h"
#include "model/JVUser.h"
#include "pf/foundation/Url.h"
#include "pf/net/CookieStorage.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/base/TempDir.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "tools/JVToolWebViewController.h"
#include "ui/ScreenServices.h"

namespace {

// Type 1 tools are native and use code and refId; type 2 tools are packages; type 3 tools are
// online and use actUrl. The id defaults to "9001".
pf::Ref<JVTool> makeTool(int type, int code = 0, const std::string& refId = "", const std::string& actUrl = "",
                         const std::string& id = "9001") {
    auto tool = pf::make<JVTool>();
    tool->setToolId(id);
    tool->setName("测试工具");
    tool->setType(type);
    tool->setNativeToolCode(code);
    tool->setRefId(refId);
    tool->setActUrl(actUrl);
    return tool;
}

// nativeScreenFor maps a native code and the app version to a screen description, or to null when
// nothing opens. Code 3 depends on the version: "1.3.9" gives the subject screen, "1.4.0" the tool
// info screen, and an empty refId nothing. Codes 4 and 10 open nothing.
TEST(ToolOpening, NativeCodesOpenTheirScreens) {
    const struct {
        int code;
        const char* refId;
        const char* version;
        const char* screen;  // "" opens nothing
    } cases[] = {
        {1, "41", "4.2.0", "JVGameListViewController"},
        {3, "41", "1.3.9", "JVSubjectViewController"},
        {3, "41", "1.4.0", "JVToolInfoViewController"},
        {3, "", "4.2.0", ""},
        {4, "41", "4.2.0", ""},
        {5, "41", "4.2.0", "K6ToolGuideColumnsViewController"},
        {6, "41", "4.2.0", "K6ToolVideoColumnsViewController"},
        {7, "41", "4.2.0", "K6ToolCalendarViewController"},
        {8, "41", "4.2.0", "JVToolAlbumViewController"},
        {9, "41", "4.2.0", "K6ToolLotteryViewController"},
        {10, "41", "4.2.0", ""},
    };
    for (const auto& c : cases) {
        auto screen = JVToolWebViewController::nativeScreenFor(makeTool(1, c.code, c.refId), c.version);
        // A null result compares as "", so a row expecting nothing passes only on null.
        EXPECT_EQ(screen ? screen->className : "", c.screen) << c.code << " " << c.version;
    }
    // The subject screen for the older version carries a title parameter and the refId as
    // subjectId.
    auto news = JVToolWebViewController::nativeScreenFor(makeTool(1, 3, "41"), "1.3.9");
    EXPECT_EQ(pf::Value(news->parameters)["navTitle"].stringValue(), "新闻");
    EXPECT_EQ(pf::Value(news->parameters)["subjectId"].stringValue(), "41");
}

// The cases accept a bare name, nested folders joined by '/', the characters '_' and '-', and
// .html or .htm, up to 128 characters, with 129 failing. They reject an empty name, '..' anywhere,
// a leading or trailing '/', '//', other extensions such as .js, query text, a scheme, non-ASCII
// letters and a quote.
TEST(ToolOpening, StartPagesArePlainNames) {
    const struct {
        std::string page;
        bool safe;
    } cases[] = {
        {"index", true},
        {"cards/list.html", true},
        {"a_b-c/d.htm", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {"../x", false},
        {"/etc/passwd", false},
        {"a/../b", false},
        {"a//b", false},
        {"a.js", false},
        {"a?b=1", false},
        {"javascript:x", false},
        {"页面", false},
        {"a'b", false},
        {"a/b.html/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(JVToolWebViewController::isSafeStartPage(c.page), c.safe) << c.page;
}

// For a package tool, a file URL counts only below its folder, and a query is allowed. The folder
// itself, a sibling whose name merely starts with the folder's ("AB9001X"), and a climb out with
// '..' all fail. For an online tool, scheme, host and port must equal the actUrl's, and https is
// required. An omitted port differs from 8443. A tool whose actUrl is http owns nothing, not even
// its own address.
TEST(ToolOpening, OwnDocumentsOfPackageAndOnlineTools) {
    pftest::TempDir root("toolroot");
    std::filesystem::create_directories(root.file("AB9001"));
    std::filesystem::create_directories(root.file("CD9002"));
    // The same folder is passed as the tool's own in every case; CD9002 exists so that the
    // other-folder URLs point at a real directory.
    const std::string own = root.file("AB9001");
    auto package = makeTool(2);
    auto online = makeTool(3, 0, "", "https://tools.example:8443/app/index.html");
    auto plain = makeTool(3, 0, "", "http://tools.example/app/index.html");
    const struct {
        const char* name;
        pf::Ref<JVTool> tool;
        std::string url;
        bool own;
    } cases[] = {
        {"own package", package, "file://" + own + "/index.html", true},
        {"own package, deeper page", package, "file://" + own + "/pages/a.html?x=1", true},
        {"another tool's folder", package, "file://" + root.file("CD9002") + "/index.html", false},
        {"escape with ..", package, "file://" + own + "/../CD9002/index.html", false},
        {"folder itself", package, "file://" + own, false},
        {"prefix of another folder", package, "file://" + own + "X/index.html", false},
        {"web page in a package tool", package, "https://tools.example:8443/app/index.html", false},
        {"same https origin", online, "https://tools.example:8443/other/page.html", true},
        {"other host", online, "https://evil.example:8443/app/index.html", false},
        {"other port", online, "https://tools.example/app/index.html", false},
        {"http of the same host", online, "http://tools.example:8443/app/index.html", false},
        {"about:blank", online, "about:blank", false},
        {"data:", online, "data:text/html,<b>x</b>", false},
        {"non-https online tool", plain, "http://tools.example/app/index.html", false},
    };
    for (const auto& c : cases) EXPECT_EQ(JVToolWebViewController::isOwnDocument(*c.tool, own, c.url), c.own) << c.name;
}

// mayTellUser also needs loginType 1 on the tool. For an online tool the path must stay inside the
// folder of the actUrl. With "/app/index.html" that folder is "/app/", so
// "/app/deck/list.html?id=3#top" passes. "/appx/" fails, and so does climbing out with '..',
// whether literal or percent-encoded. A tool at "/index.html" has "/" as its folder, so any path
// on the same origin passes.
TEST(ToolOpening, OnlyAToolAskingForTheUserIsToldOnItsOwnAddress) {
    pftest::TempDir root("toolroot");
    std::filesystem::create_directories(root.file("AB9001"));
    const std::string own = root.file("AB9001");
    // Sets loginType 1 on the tool; the rows that are not asking use the same addresses with
    // loginType left as made.
    auto asking = [](pf::Ref<JVTool> tool) {
        tool->setLoginType(1);
        return tool;
    };
    auto package = asking(makeTool(2));
    auto online = asking(makeTool(3, 0, "", "https://tools.example:8443/app/index.html"));
    auto rooted = asking(makeTool(3, 0, "", "https://tools.example:8443/index.html"));
    const struct {
        const char* name;
        pf::Ref<JVTool> tool;
        std::string url;
        bool told;
    } cases[] = {
        {"own package", package, "file://" + own + "/index.html", true},
        {"package tool not asking", makeTool(2), "file://" + own + "/index.html", false},
        {"another folder", package, "file://" + root.file("CD9002") + "/index.html", false},
        {"online start page", online, "https://tools.example:8443/app/index.html", true},
        {"online deeper page", online, "https://tools.example:8443/app/deck/list.html?id=3#top", true},
        {"online tool not asking", makeTool(3, 0, "", "https://tools.example:8443/app/index.html"),
         "https://tools.example:8443/app/index.html", false},
        {"same origin, another tool's folder", online, "https://tools.example:8443/other/index.html", false},
        {"folder name as prefix", online, "https://tools.example:8443/appx/index.html", false},
        {"climbing out with ..", online, "https://tools.example:8443/app/../other/index.html", false},
        {"climbing out with escaped dots", online, "https://tools.example:8443/app/%2e%2e/other/index.html", false},
        {"other port", online, "https://tools.example/app/index.html", false},
        {"http", online, "http://tools.example:8443/app/index.html", false},
        {"tool at the host's root", rooted, "https://tools.example:8443/any/page.html", true},
    };
    for (const auto& c : cases) EXPECT_EQ(JVToolWebViewController::mayTellUser(*c.tool, own, c.url), c.told) << c.name;
}

// ---- The screen ---------------------------------------------------------------------------------

class ToolScreenTest : public pftest::ScreenTest {
protected:
    // Each test starts signed in as a guest; a failed sign-in stops the test here.
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsGuest());
    }
    // Scripted pages are kept by the backend as a whole, not per screen, so they are cleared after
    // each test.
    ~ToolScreenTest() override { pf::ScriptedWebViewBackend::clearPages(); }
    // Opens through the static entry point, then runs pending work and one second of clock so that
    // loading, bridge messages and alerts settle. Returns the top tool screen, or null when none
    // is left. The params are what the start page receives.
    pf::Ref<JVToolWebViewController> openTool(const pf::Ref<JVTool>& tool, std::optional<std::string> path = {},
                                              std::optional<std::string> page = {},
                                              std::optional<pf::Dictionary> params = {}) {
        JVToolWebViewController::openTool(tool, path, page, params, nav());
        runUntilIdle();
        fastForwardBy(1);
        return top<JVToolWebViewController>();
    }
    // The navigation controller, with a first screen of the test shown (so what the tool screen
    // starts is told apart from what was running before).
    pf::Ref<pf::NavigationController> nav() {
        // The first screen is shown only on the first call.
        if (!started_) show(pf::make<pf::ViewController>());
        started_ = true;
        return navigation().self<pf::NavigationController>();
    }
    // The cast relies on these web views running on the scripted backend, which records every
    // script the screen evaluates.
    std::vector<std::string> scripts(const pf::Ref<JVToolWebViewController>& screen) {
        return static_cast<pf::ScriptedWebViewBackend&>(screen->webView()->backend()).evaluatedScripts();
    }
    // Counts the scripts that contain part; a script holding it twice counts once.
    static size_t count(const std::vector<std::string>& scripts, const std::string& part) {
        size_t n = 0;
        for (const auto& s : scripts) n += s.find(part) != std::string::npos;
        return n;
    }
    // Creates the folder under the temporary root with a minimal index.html and returns its path.
    std::string packageWith(const std::string& folderName) {
        std::filesystem::create_directories(root.file(folderName));
        std::ofstream(root.file(folderName) + "/index.html") << "<html></html>";
        return root.file(folderName);
    }

    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
    pftest::TempDir root{"tools"};
    bool started_ = false;
};

TEST_F(ToolScreenTest, PackageToolAnswersItsOwnDocumentOnly) {
    const std::string folder = packageWith("own");
    const std::string index = pf::Url::fileUrl(folder + "/index.html").absoluteString();
    const std::string frame = "https://ads.example/frame.html";
    pf::ScriptedPage page;
    // Three bridge signals arrive on load. The first two come from the page itself; the third
    // carries the ad frame's address and must not be answered.
    page.navigationsOnLoad = {{"k5bridge://ready/onDOMLoaded"},
                              {"k5bridge://ready/exec"},
                              {"k5bridge://frame/exec", pf::WebViewNavigationType::Other, false, frame}};
    // The fetch script is answered with one queued call, "c1" asking for getJovaInfo, so exactly
    // one callback for c1 is expected.
    page.evaluations[JVNativeJsObject::kFetchScript] = R"([["c1","getJovaInfo"]])";
    pf::ScriptedWebViewBackend::definePage(index, page);

    // The start page "cards/list" with {"id":"7"} must reach k5client.navigate exactly once, with
    // the parameters written as JSON.
    auto screen =
        openTool(makeTool(2, 0, "", "https://portal.example/p.zip"), folder, "cards/list", pf::Dictionary{{"id", "7"}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->toolSetFilePath(), folder + "/index.html");
    EXPECT_EQ(screen->webView()->request().url(), index);
    EXPECT_TRUE(screen->webView()->superview());
    EXPECT_TRUE(navigation().isNavigationBarHidden());
    auto evaluated = scripts(screen);
    EXPECT_EQ(count(evaluated, "k5client.navigate(\"cards/list\",{\"id\":\"7\"})"), 1u);
    // One fetch from the page; the frame's signal is dropped.
    EXPECT_EQ(count(evaluated, "nativeFetchMessages"), 1u);
    EXPECT_EQ(count(evaluated, "nativeCallback(\"c1\""), 1u);
    writeScreenshot("JVToolWebViewController-package");
}

// Signed in through the portal (a session cookie marked HttpOnly and the anti-forgery one): a tool
// whose record asks for the user hears who it is without the session; one that does not, nothing.
TEST_F(ToolScreenTest, WhoIsSignedInGoesOnlyToAToolAskingForItWithoutTheSession) {
    // The second sign-in replaces the guest with the demo user.
    ASSERT_TRUE(pftest::signInAsDemoUser());
    const std::string folder = packageWith("who");
    const std::string index = pf::Url::fileUrl(folder + "/index.html").absoluteString();
    pf::ScriptedPage page;
    page.navigationsOnLoad = {{"k5bridge://ready/exec"}};
    page.evaluations[JVNativeJsObject::kFetchScript] = R"([["w1","getAuthInfo"]])";
    pf::ScriptedWebViewBackend::definePage(index, page);
    bool sawSession = false;
    // Scans the cookies set for the API address; at least one must be HttpOnly for the check below
    // to mean anything.
    for (const auto& c : pf::CookieStorage::shared().cookiesForUrl(APIBaseURL() + "/info/getUnReadInfoCount.json"))
        sawSession |= c.httpOnly;
    ASSERT_TRUE(sawSession) << "the portal's session cookie is HttpOnly";

    // The test runs loginType 1 first and then 0, each on a fresh screen that is popped at the
    // end.
    for (int loginType : {1, 0}) {
        auto tool = makeTool(2, 0, "", "https://portal.example/p.zip");
        tool->setLoginType(loginType);
        auto screen = openTool(tool, folder);
        ASSERT_TRUE(screen);
        std::string answer;
        for (const auto& s : scripts(screen))
            if (s.find("nativeCallback(\"w1\"") != std::string::npos) answer = s;
        ASSERT_FALSE(answer.empty()) << loginType;
        if (loginType == 1) {
            // The answer must hold 10001 and the anti-forgery cookie, and must never hold
            // K5SESSION.
            EXPECT_NE(answer.find("10001"), std::string::npos) << answer;
            EXPECT_NE(answer.find("X-AntiCsrf="), std::string::npos) << answer;
            EXPECT_EQ(answer.find("K5SESSION"), std::string::npos) << answer;
        } else {
            // Without loginType 1, the answer is exactly the empty result for w1: code 0 and empty
            // data.
            EXPECT_EQ(answer, JVNativeJsObject::callbackScript(*JVCommandResult::commandResultWithcallId("w1", 0, "")));
        }
        // Popping and settling first lets the next pass find its own screen on top.
        navigation().popViewControllerAnimated(false);
        runUntilIdle();
    }
}

// The start page with '..' and quotes is rejected, so the tool still opens at its index, but with
// no specific page and no navigate call.
TEST_F(ToolScreenTest, UnsafeStartPageOpensWithoutOne) {
    const std::string folder = packageWith("own");
    pf::ScriptedPage page;
    page.navigationsOnLoad = {{"k5bridge://ready/onDOMLoaded"}};
    pf::ScriptedWebViewBackend::definePage(pf::Url::fileUrl(folder + "/index.html").absoluteString(), page);
    auto screen = openTool(makeTool(2), folder, "../../x');alert(1);('", {});
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->specificPage());
    EXPECT_EQ(count(scripts(screen), "k5client.navigate"), 0u);
}

// A link click to about:blank during load leaves the request at the index.
TEST_F(ToolScreenTest, NavigationPolicy) {
    const std::string folder = packageWith("own");
    const std::string index = pf::Url::fileUrl(folder + "/index.html").absoluteString();
    pf::ScriptedPage page;
    page.navigationsOnLoad = {{"about:blank", pf::WebViewNavigationType::LinkClicked}};
    pf::ScriptedWebViewBackend::definePage(index, page);
    auto screen = openTool(makeTool(2), folder);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->webView()->request().url(), index);

    // Another site loads inside the tool screen, and its signals reach nothing.
    pf::ScriptedPage other;
    other.navigationsOnLoad = {{"k5bridge://x/exec"}};
    pf::ScriptedWebViewBackend::definePage("https://elsewhere.example/", other);
    // A load started directly on the web view does go through, but the other site's bridge signal
    // leads to no fetch.
    screen->webView()->loadRequest(pf::HttpRequest("https://elsewhere.example/"));
    runUntilIdle();
    fastForwardBy(1);
    EXPECT_EQ(screen->webView()->request().url(), "https://elsewhere.example/");
    EXPECT_EQ(count(scripts(screen), "nativeFetchMessages"), 0u);
}

// Each case makes the index load fail with a code and a failing URL. Code -1100 on the index
// alerts, and a cancellation does not. The same code with a later page as the failing URL does not
// alert either.
TEST_F(ToolScreenTest, PackageFailuresOfTheFirstAndLaterPages) {
    const std::string folder = packageWith("own");
    const std::string index = pf::Url::fileUrl(folder + "/index.html").absoluteString();
    const struct {
        const char* name;
        std::string failingUrl;
        int64_t code;
        bool alert;
    } cases[] = {
        {"index fails", index, -1100, true},
        {"cancelled", index, pf::WebView::kErrorCancelled, false},
        {"later page fails", pf::Url::fileUrl(folder + "/b.html").absoluteString(), -1100, false},
    };
    for (const auto& c : cases) {
        pf::ScriptedPage page;
        page.failure =
            pf::Error(pf::WebView::kErrorDomain, c.code, pf::Dictionary{{"NSErrorFailingURLStringKey", c.failingUrl}});
        pf::ScriptedWebViewBackend::definePage(index, page);
        auto screen = openTool(makeTool(2), folder);
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(bool(pftest::visibleAlert()), c.alert) << c.name;
        if (c.alert) {
            EXPECT_EQ(pftest::visibleAlert()->message(), "工具打开失败");
            // A second failure while the alert shows does not stack another.
            screen->failOpen();
            EXPECT_EQ(pf::AlertView::visibleAlerts().size(), 1u);
            // Pressing OK closes the alert, and the screen is gone a second later.
            ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
            fastForwardBy(1);
            EXPECT_FALSE(top<JVToolWebViewController>()) << c.name;
        } else {
            // With no alert, the screen stays, so it is left by hand before the next case.
            leaveScreens(false);
        }
    }
}

// The detail answer is delayed by 3000 ms so that the slide-in finishes first. After the answer,
// the web view replaces the placeholder and the page's one queued call is answered.
TEST_F(ToolScreenTest, OnlineToolShowsItsPageOnceLoaded) {
    const std::string url = "https://tool.example/app/index.html";
    pf::ScriptedPage page;
    page.navigationsOnLoad = {{"k5bridge://x/exec"}};
    page.evaluations[JVNativeJsObject::kFetchScript] = R"([["c1","getJovaInfo"]])";
    pf::ScriptedWebViewBackend::definePage(url, page);
    // The detail answers late, so the slide-in below surely ends before it.
    portal::Fault slow;
    slow.path = "/tool/detail.json";
    slow.delayMs = 3000;
    portal()->addFault(slow);
    auto tool = makeTool(3, 0, "", url);
    JVToolWebViewController::openTool(tool, nav());
    auto screen = top<JVToolWebViewController>();
    ASSERT_TRUE(screen);
    // The slide-in, before the portal answers.
    ui().advance(ZVViewController::kSlideDuration + 0.1);
    ui().layout();
    // Loading: the placeholder covers the screen, no page yet.
    EXPECT_TRUE(screen->loadingView() && screen->loadingView()->superview());
    EXPECT_FALSE(screen->webView());
    writeScreenshot("JVToolWebViewController-loading");
    runUntilIdle();
    fastForwardBy(1);
    ASSERT_TRUE(screen->webView());
    EXPECT_TRUE(screen->webView()->superview());
    EXPECT_FALSE(screen->loadingView()->superview());
    EXPECT_EQ(count(scripts(screen), "nativeCallback(\"c1\""), 1u);
}

// An online tool served over http still loads, but the bridge is off, so its signal leads to no
// fetch.
TEST_F(ToolScreenTest, NonHttpsOnlineToolRunsWithoutTheBridge) {
    const std::string url = "http://tool.example/app/index.html";
    pf::ScriptedPage page;
    page.navigationsOnLoad = {{"k5bridge://x/exec"}};
    pf::ScriptedWebViewBackend::definePage(url, page);
    auto screen = openTool(makeTool(3, 0, "", url));
    ASSERT_TRUE(screen && screen->webView());
    EXPECT_EQ(count(scripts(screen), "nativeFetchMessages"), 0u);
}

// isWebStartAddress accepts http and https addresses with a host. It rejects file URLs, bare
// paths, data and javascript URLs, the bridge scheme, and https without a host. Each address is
// also opened: a rejected one makes no web view, shows the failure alert, and the screen leaves
// after OK.
TEST_F(ToolScreenTest, AnOnlineToolLoadsOnlyAWebStartAddress) {
    const struct {
        const char* address;
        bool loads;
    } cases[] = {
        {"https://tool.example/app/index.html", true},
        {"http://tool.example/app/index.html", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"javascript:alert(document.cookie)", false},
        {"k5bridge://x/exec", false},
        {"https:///no-host", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(JVToolWebViewController::isWebStartAddress(c.address), c.loads);
        // Cleared on every case so that only this address is defined.
        pf::ScriptedWebViewBackend::clearPages();
        pf::ScriptedWebViewBackend::definePage(c.address, pf::ScriptedPage{});
        auto screen = openTool(makeTool(3, 0, "", c.address));
        ASSERT_TRUE(screen);
        if (c.loads) {
            ASSERT_TRUE(screen->webView());
            EXPECT_EQ(screen->webView()->request().url(), c.address);
            EXPECT_FALSE(pftest::visibleAlert());
            // Accepted screens are popped so the next case's top screen is its own.
            nav()->popViewControllerAnimated(false);
            runUntilIdle();
            continue;
        }
        EXPECT_FALSE(screen->webView()) << "nothing was loaded";
        auto alert = pftest::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "工具打开失败");
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
        fastForwardBy(1);
        EXPECT_FALSE(top<JVToolWebViewController>());
    }
}

// A detail answer with resCode 0 and offShelf true shows the withdrawn title with an empty
// message. A resCode of 500 shows the generic failure message. Neither case loads a page, and OK
// leaves the screen.
TEST_F(ToolScreenTest, OnlineToolWithdrawnOrDetailFailed) {
    const struct {
        const char* name;
        portal::Fault fault;
        const char* message;
    } cases[] = {
        {"withdrawn",
         [] {
             portal::Fault f;
             f.path = "/tool/detail.json";
             f.resCode = 0;
             // The record is for id 9001, the id makeTool gives by default.
             f.data = pf::Value(pf::Dictionary{{"tooldetail", pf::Dictionary{{"toolId", "9001"}, {"offShelf", true}}}});
             return f;
         }(),
         ""},
        {"detail fails",
         [] {
             portal::Fault f;
             f.path = "/tool/detail.json";
             f.resCode = 500;
             return f;
         }(),
         "工具打开失败"},
    };
    for (const auto& c : cases) {
        portal().get().addFault(c.fault);
        auto screen = openTool(makeTool(3, 0, "", "https://tool.example/app/index.html"));
        ASSERT_TRUE(screen) << c.name;
        EXPECT_FALSE(screen->webView()) << c.name;
        auto alert = pftest::visibleAlert();
        ASSERT_TRUE(alert) << c.name;
        EXPECT_EQ(alert->message(), c.message) << c.name;
        // Cases are told apart by name; only the failed-detail case saves a picture.
        if (std::string(c.name) == "withdrawn") {
            EXPECT_EQ(alert->title(), "该工具已暂停服务");
        } else pftest::writeScreenPNG(screensDir() + "/JVToolWebViewController-failed.png");
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
        fastForwardBy(1);
        EXPECT_FALSE(top<JVToolWebViewController>()) << c.name;
    }
}

// The first part defines the index with a connection failure, which alerts. The second part
// defines the failure only for b.html, so the index loads. A later failure on b.html shows no
// alert and leaves the screen on top.
TEST_F(ToolScreenTest, OnlineFirstPageFailureAlertsLaterOnesDoNot) {
    const std::string url = "https://tool.example/app/index.html";
    pf::ScriptedPage page;
    page.failure = pf::Error(pf::WebView::kErrorDomain, pf::WebView::kErrorCannotConnectToHost);
    pf::ScriptedWebViewBackend::definePage(url, page);
    auto screen = openTool(makeTool(3, 0, "", url));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->message(), "工具打开失败");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    fastForwardBy(1);

    // Clears the failing index page so the second opening loads normally.
    pf::ScriptedWebViewBackend::clearPages();
    pf::ScriptedWebViewBackend::definePage("https://tool.example/b.html", page);
    screen = openTool(makeTool(3, 0, "", url));
    ASSERT_TRUE(screen && screen->webView());
    screen->webView()->loadRequest(pf::HttpRequest("https://tool.example/b.html"));
    runUntilIdle();
    fastForwardBy(1);
    EXPECT_FALSE(pftest::visibleAlert());
    EXPECT_EQ(top<JVToolWebViewController>(), screen);
}

// The detail answer is delayed by 800 ms so the request is still pending when the screens are
// left. The local reference is dropped so the test itself keeps nothing alive. leftovers() lists
// whatever still runs, and each entry fails the test.
TEST_F(ToolScreenTest, LeavingCancelsTheDetailRequest) {
    portal::Fault slow;
    slow.path = "/tool/detail.json";
    slow.delayMs = 800;
    portal().get().addFault(slow);
    JVToolWebViewController::openTool(makeTool(3, 0, "", "https://tool.example/app/index.html"), nav());
    auto screen = top<JVToolWebViewController>();
    ASSERT_TRUE(screen && screen->task());
    screen.reset();
    leaveScreens();
    for (const auto& l : leftovers()) ADD_FAILURE() << l;
}

// Code 5 with a refId is pushed through the router as the guide columns screen. The same tool with
// an empty id opens nothing.
TEST_F(ToolScreenTest, NativeToolsGoThroughTheRouter) {
    JVToolWebViewController::openTool(makeTool(1, 5, "41"), nav());
    ASSERT_EQ(router->opened.size(), 1u);
    EXPECT_EQ(router->opened[0].className, "K6ToolGuideColumnsViewController");
    EXPECT_EQ(router->opened[0].presentation, JVRouter::Presentation::Push);
    router->opened.clear();
    JVToolWebViewController::openTool(makeTool(1, 5, "41", "", ""), nav());
    EXPECT_TRUE(router->opened.empty());
}

}  // namespace
