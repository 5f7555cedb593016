// The probe tool in a real browser engine (WebKitGTK under a private Xvfb): downloaded from the
// in-process portal by the tool manager, installed, opened by the tool screen; its own page asks
// the application through the bridge and shows every answer, its "toView" reaches the router and
// its "closeWebView" pops the screen. A signal from a frame inside the page is not listened to.
#include <gtest/gtest.h>

#include "model/JVTool.h"
#include "model/JVToolServices.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/host/Host.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/WebViewBackend.h"
#include "pf/net/HttpConfiguration.h"
#include "support/base/Installed.h"
#include "support/base/TempDir.h"
#include "support/host/XvfbDisplay.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriver.h"
#include "tools/JVDB_Tool.h"
#include "tools/JVToolManager.h"
#include "tools/JVToolWebViewController.h"
#include "ui/ScreenServices.h"

namespace {

class ToolProbeWebKitTest : public pftest::ScreenTest {
    // The tools' services as they were: the manager installs its own when it is made.
    const pftest::Installed toolServices_{&JVToolServices::install, &JVToolServices::current};
    // The web views' factory as the test found it. The host installs WebKit's when it starts GTK,
    // once a process: the test installs it again for its own time, and a later test of the process
    // makes the web views it made before.
    const pftest::Installed webViews_{&pf::WebViewBackend::setFactory, &pf::WebViewBackend::factory};

protected:
    ~ToolProbeWebKitTest() override { JVToolManager::releaseInstance(); }
    void SetUp() override {
        display = pftest::XvfbDisplay::shared();
        ASSERT_TRUE(display->ok()) << display->failure();
        ASSERT_TRUE(pf::Host::initializeGtk());
        pf::WebKitWebViewBackend::install();
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        pf::Reachability::shared().stopMonitoring();
    }
    // Turns GTK and the run loop in real time until `done`.
    static bool until(const std::function<bool()>& done, double seconds = 30) {
        return pf::Host::runUntil(done, seconds);
    }
    std::string inPage(const pf::Ref<JVToolWebViewController>& screen, const std::string& script) {
        return screen->webView()->stringByEvaluatingJavaScriptFromString(script);
    }

    std::shared_ptr<pftest::XvfbDisplay> display;
    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
};

TEST_F(ToolProbeWebKitTest, TheDownloadedProbeHearsEveryAnswerInABrowser) {
    // The probe as the home lists it, downloaded and installed by the manager.
    auto tool = pf::make<JVTool>();
    tool->setToolId("t08");
    tool->setName("工具探针");
    tool->setType(2);
    tool->setVersion("1.0");
    tool->setLoginType(1);  // the probe asks for the signed-in user
    tool->setActUrl(portal()->origin() + "/tools/packages/probe-1.0.tkset");
    auto manager = JVToolManager::instance();
    ASSERT_TRUE(JVDB_Tool::instance()->insertToolRecord({JVLocalToolRecord::initWithJVTool(tool)}));
    tool->observerDownloadState();
    manager->downloadToolWithId(tool->toolId(), tool->actUrl());
    ASSERT_TRUE(
        until([&] { return tool->localToolState() == 0 && manager->isDirExistForUrlFile(tool->actUrl(), "t08"); }));

    show(pf::make<pf::ViewController>());
    JVToolWebViewController::openTool(tool, navigation().self<pf::NavigationController>());
    auto screen = std::dynamic_pointer_cast<JVToolWebViewController>(navigation().topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return inPage(screen, "document.getElementById('answer-getAppInfo').className") != ""; }));

    for (const char* name : {"getJovaInfo", "getAuthInfo", "getAppInfo"}) {
        const std::string row = std::string("document.getElementById('answer-") + name + "')";
        EXPECT_EQ(inPage(screen, row + ".className"), "ok") << name << ": " << inPage(screen, row + ".textContent");
    }
    auto answer = [&](const char* name) {
        const std::string text =
            inPage(screen, std::string("document.getElementById('answer-") + name + "').lastElementChild.textContent");
        return pf::Json::parse(text.substr(2)).value_or(pf::Value());
    };
    EXPECT_EQ(answer("getJovaInfo")["appName"].stringValue(), "Jova");
    EXPECT_EQ(answer("getAuthInfo")["nickname"].stringValue(), "云中漫步");
    // The tool's own page hears the anti-forgery cookie, never the HttpOnly session.
    EXPECT_NE(answer("getAuthInfo")["cookie"].stringValue().find("X-AntiCsrf="), std::string::npos);
    EXPECT_EQ(answer("getAuthInfo")["cookie"].stringValue().find("K5SESSION"), std::string::npos);
    pf::Host::writeScreenshot(pftest::UiDriver::artifactsDir() + "/screens/JVToolWebViewController-probe.png");

    // A frame's signal is not listened to: only the page's own makes the application fetch.
    inPage(screen, R"(
        window.fetches = 0;
        var exec = k5bridge.require('k5bridge/exec'), fetch = exec.nativeFetchMessages;
        exec.nativeFetchMessages = function () { window.fetches++; return fetch(); };
        var frame = document.createElement('iframe');
        frame.src = 'k5bridge://frame/exec';
        document.body.appendChild(frame);)");
    until([] { return false; }, 1.0);
    EXPECT_EQ(inPage(screen, "String(window.fetches)"), "0");
    // With a frame in it, no signal can be told to be the page's own: the frame goes first.
    inPage(screen, "document.body.removeChild(frame); location.href = 'k5bridge://page/exec'");
    ASSERT_TRUE(until([&] { return inPage(screen, "String(window.fetches)") == "1"; }, 10));

    // toView reaches the router; closeWebView pops the tool.
    inPage(screen, "probe.toView('infoDetail')");
    ASSERT_TRUE(until([&] { return !router->payloads.empty(); }, 10));
    pf::Value payload(router->payloads[0]);
    EXPECT_EQ(payload["atype"].stringValue(), "1");
    EXPECT_EQ(payload["apid"].stringValue(), "5001");
    inPage(screen, "probe.closeWebView()");
    ASSERT_TRUE(until(
        [&] {
            fastForwardBy(0.5);
            return navigation().topViewController() != screen;
        },
        10));
}

// The bridge's half of a page: commands queued for the application, answers recorded.
const char* const kBridgeShim = R"(<script>
window.queue = []; window.fetches = 0; window.answers = [];
window.k5bridge = { require: function () { return {
  nativeFetchMessages: function () { window.fetches++; var q = JSON.stringify(window.queue); window.queue = []; return q; },
  nativeCallback: function (id) { window.answers.push(id); document.title = 'answered ' + id; } }; } };
</script>)";

TEST_F(ToolProbeWebKitTest, AnOnlineToolsAnswersNeverReachAnotherPage) {
    // The tool's pages on a host of their own, trusted beside the portal.
    pftest::TestHttpServer server;
    pftest::TempDir cas("cas");
    const std::string both = cas.file("both.pem");
    ASSERT_TRUE(pf::FileManager::writeFile(
        both, std::string_view(pf::FileManager::readFile(pf::HttpConfiguration::extraCaFile())->toString() +
                               pf::FileManager::readFile(server.caFile())->toString())));
    const pftest::TrustedCa trusted(both);
    const std::string elsewhere = "https://localhost:" + std::to_string(server.port());
    server.respond("/tool.html",
                   {.status = 200,
                    .body = std::string("<!doctype html><title>tool</title>") + kBridgeShim + "<p>工具</p>",
                    .contentType = "text/html; charset=utf-8"});
    server.redirect("/away", elsewhere + "/evil.html");
    server.respond("/evil.html", {.status = 200,
                                  .body = std::string("<!doctype html><title>evil</title>") + kBridgeShim,
                                  .contentType = "text/html; charset=utf-8"});

    auto tool = pf::make<JVTool>();
    tool->setToolId("t05");
    tool->setName("卡组查询");
    tool->setType(3);
    tool->setActUrl(server.url("/tool.html"));
    show(pf::make<pf::ViewController>());
    JVToolWebViewController::openTool(tool, navigation().self<pf::NavigationController>());
    auto screen = std::dynamic_pointer_cast<JVToolWebViewController>(navigation().topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return screen->webView() && inPage(screen, "document.title") == "tool"; }));

    // A page cannot make a frame's signal pass for its own by redefining what tells frames apart.
    inPage(screen, R"(
        window.frames = { length: 0 };
        window.queue.push(['f1', 'getAppInfo']);
        var frame = document.createElement('iframe');
        frame.src = 'k5bridge://frame/exec';
        document.body.appendChild(frame); 1)");
    until([] { return false; }, 1.0);
    EXPECT_EQ(inPage(screen, "String(window.fetches)"), "0") << "a frame's signal was taken for the page's";
    inPage(screen, "document.body.removeChild(frame); window.queue = []; 1");

    // startLogin waits on the portal's sign-in check while the page is sent to another host.
    portal::Fault slow;
    slow.path = "/info/getUnReadInfoCount.json";
    slow.delayMs = 3000;
    portal()->addFault(slow);
    inPage(screen, "window.queue.push(['c1', 'startLogin']); location.href = 'k5bridge://page/exec'; 1");
    ASSERT_TRUE(until([&] { return inPage(screen, "String(window.fetches)") == "1"; }, 10));
    inPage(screen, "location.href = '/away'; 1");
    ASSERT_TRUE(until([&] { return inPage(screen, "document.title") == "evil"; }, 20));
    EXPECT_EQ(screen->webView()->activeUrl(), elsewhere + "/evil.html");
    // The check answers; the answer goes nowhere.
    ASSERT_TRUE(until([&] { return portal()->pendingFaultCount() == 0; }, 20));
    until([] { return false; }, 4.0);
    EXPECT_EQ(inPage(screen, "JSON.stringify(window.answers)"), "[]");
    EXPECT_EQ(inPage(screen, "document.title"), "evil");
}

}  // namespace
