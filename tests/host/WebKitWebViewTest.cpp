// The WebKitGTK backend with a real page, under a private Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "pf/host/Host.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/runtime/RunLoop.h"
#include "support/host/HostAtRest.h"
#include "support/host/XvfbDisplay.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "pf/ui/WebView.h"

using pf::HttpRequest;
using pf::WebView;
using pf::WebViewNavigationType;

namespace {

struct Recorder : pf::Object, pf::WebViewDelegate {
    std::vector<std::string> asked;  // every should-start URL
    std::vector<std::string> refused;
    std::vector<std::string> answers;  // what the page said when a bridge call came
    int started = 0, finished = 0;
    std::optional<pf::Error> error;

    bool webViewShouldStartLoadWithRequest(WebView& web, const HttpRequest& r, WebViewNavigationType) override {
        asked.push_back(r.url());
        if (r.url().rfind("k5bridge:", 0) == 0) {
            refused.push_back(r.url());
            answers.push_back(web.stringByEvaluatingJavaScriptFromString("document.getElementById('msg').textContent"));
            return false;
        }
        return true;
    }
    void webViewDidStartLoad(WebView&) override { ++started; }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(WebView&, const pf::Error& e) override { error = e; }
};

class WebKitWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = pftest::XvfbDisplay::shared();
        ASSERT_TRUE(display->ok()) << display->failure();
        ASSERT_TRUE(pf::Host::initializeGtk());
        pf::WebKitWebViewBackend::registerScheme("k5bridge");
        web = pf::make<WebView>(pf::Rect(0, 0, 320, 480));
        ASSERT_NE(dynamic_cast<pf::WebKitWebViewBackend*>(&web->backend()), nullptr);
        web->setDelegate(recorder);
    }
    void TearDown() override {
        // The page's web process ends within the test, not in a later one's loop.
        web.reset();
        EXPECT_TRUE(pftest::hostAtRest()) << "a web process outlived its page";
    }

    // WebKit trusts a certificate it was once told to trust for the rest of the process (there is
    // no taking it back), so a test that trusts its server gives it certificates no other test's
    // server shows.
    static std::shared_ptr<pftest::TestCertificates> certificatesOfItsOwn() {
        return pftest::TestCertificates::generate();
    }

    std::shared_ptr<pftest::XvfbDisplay> display;
    pf::Ref<Recorder> recorder = pf::make<Recorder>();
    pf::Ref<WebView> web;
};

TEST_F(WebKitWebViewTest, ScriptNavigationsToTheBridgeAreRefusedAndJavaScriptAnswersInChinese) {
    const std::string html = R"(<!doctype html><html><head><meta charset="utf-8"><title>工具</title></head>
<body><p id="msg">你好，世界 🀄 &lt;ok&gt;</p>
<script>
  window.addEventListener('load', function () {
    location.href = 'k5bridge://call?cmd=ready';
    var f = document.createElement('iframe');
    f.src = 'k5bridge://frame?cmd=share';
    document.body.appendChild(f);
  });
</script></body></html>)";
    web->loadHTMLString(html, "https://tools.k5.test/index.html");
    ASSERT_TRUE(pf::Host::runUntil(
        [&] { return (recorder->refused.size() >= 2 && recorder->finished > 0) || recorder->error; }, 60))
        << "asked: " << recorder->asked.size();
    EXPECT_FALSE(recorder->error) << recorder->error->localizedDescription();

    EXPECT_EQ(recorder->asked.front(), "https://tools.k5.test/index.html");
    // The main frame's and the iframe's navigations, in whichever order the engine made them.
    std::sort(recorder->refused.begin(), recorder->refused.end());
    EXPECT_EQ(recorder->refused, (std::vector<std::string>{"k5bridge://call?cmd=ready", "k5bridge://frame?cmd=share"}));
    EXPECT_EQ(recorder->answers, (std::vector<std::string>(2, "你好，世界 🀄 <ok>")));
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(recorder->finished, 1);

    // The refused navigation left the page in place; scripts keep answering from it.
    EXPECT_EQ(web->request().url(), "https://tools.k5.test/index.html");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title + '|' + (6 * 7)"), "工具|42");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("undefined"), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("throw new Error('x')"), "");
    EXPECT_FALSE(web->isLoading());
}

// Which frame asks, and from which page, as WebKit tells it.
struct CallerRecorder : pf::Object, pf::WebViewDelegate {
    struct Asked {
        std::string url;
        bool mainFrame;
        bool byApplication;
        std::string initiator;
    };
    std::vector<Asked> asked;
    int started = 0, finished = 0;
    bool webViewShouldStartLoad(WebView&, const HttpRequest& r, const pf::WebViewNavigation& n) override {
        asked.push_back({r.url(), n.mainFrame, n.byApplication, n.initiatorUrl});
        return r.url().rfind("k5bridge:", 0) != 0;
    }
    void webViewDidStartLoad(WebView&) override { ++started; }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    const Asked* find(const std::string& prefix) const {
        for (const auto& a : asked)
            if (a.url.rfind(prefix, 0) == 0) return &a;
        return nullptr;
    }
};

TEST_F(WebKitWebViewTest, ASubframeNavigationReachesTheDelegateAsASubframeWithItsPage) {
    pftest::TestHttpServer server(pftest::TestHttpServer::Mode::Https, certificatesOfItsOwn());
    const pftest::TrustedCa trusted(server.caFile());
    server.respond("/main.html", {.status = 200,
                                  .body = R"(<!doctype html><title>主页</title>
<iframe src="/frame.html"></iframe>)",
                                  .contentType = "text/html; charset=utf-8"});
    server.respond("/frame.html", {.status = 200,
                                   .body = R"(<!doctype html><script>
setTimeout(function () { location.href = '/next.html'; }, 50);</script>)",
                                   .contentType = "text/html"});
    server.respond("/next.html", {.status = 200, .body = "<p>next</p>", .contentType = "text/html"});
    auto callers = pf::make<CallerRecorder>();
    web->setDelegate(callers);
    web->loadRequest(HttpRequest(server.url("/main.html")));
    ASSERT_TRUE(pf::Host::runUntil([&] { return callers->find(server.url("/next.html")) != nullptr; }, 60));

    const auto* page = callers->find(server.url("/main.html"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->mainFrame);
    EXPECT_TRUE(page->byApplication);
    const auto* frame = callers->find(server.url("/frame.html"));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->mainFrame);
    EXPECT_EQ(frame->initiator, server.url("/main.html"));
    const auto* next = callers->find(server.url("/next.html"));
    EXPECT_FALSE(next->mainFrame);
    EXPECT_FALSE(next->byApplication);
    EXPECT_EQ(next->initiator, server.url("/frame.html"));
    // The frame's loads never replaced the page.
    EXPECT_EQ(callers->started, 1);
    EXPECT_EQ(web->request().url(), server.url("/main.html"));
}

TEST_F(WebKitWebViewTest, ABridgeCallFromAPageWithoutFramesIsTheMainFrames) {
    auto callers = pf::make<CallerRecorder>();
    web->setDelegate(callers);
    web->loadHTMLString(R"(<!doctype html><p>工具</p><script>
window.addEventListener('load', function () { setTimeout(function () { location.href = 'k5bridge://call?cmd=ready'; }, 50); });
</script>)",
                        "https://tools.k5.test/index.html");
    ASSERT_TRUE(pf::Host::runUntil([&] { return callers->find("k5bridge://call") && callers->finished > 0; }, 60));
    const auto* call = callers->find("k5bridge://call");
    EXPECT_TRUE(call->mainFrame);
    EXPECT_FALSE(call->byApplication);
    EXPECT_EQ(call->initiator, "https://tools.k5.test/index.html");
    EXPECT_EQ(callers->started, 1);
    EXPECT_EQ(web->request().url(), "https://tools.k5.test/index.html");

    // With a frame in the page, a bridge call is not taken for the main frame's.
    callers->asked.clear();
    web->stringByEvaluatingJavaScriptFromString(
        "var f = document.createElement('iframe');"
        "f.srcdoc = \"<script>location.href = 'k5bridge://frame?cmd=steal';</script>\";"
        "document.body.appendChild(f); 1");
    ASSERT_TRUE(pf::Host::runUntil([&] { return callers->find("k5bridge://frame") != nullptr; }, 60));
    EXPECT_FALSE(callers->find("k5bridge://frame")->mainFrame);
    EXPECT_NE(callers->find("k5bridge://frame")->initiator, "https://tools.k5.test/index.html");
}

TEST_F(WebKitWebViewTest, ANewWindowIsNeverTheMainFramesNorArePagesAskedAboutTheirFrames) {
    auto callers = pf::make<CallerRecorder>();
    web->setDelegate(callers);
    web->loadHTMLString(R"(<!doctype html><p>工具</p>)", "https://tools.k5.test/index.html");
    ASSERT_TRUE(pf::Host::runUntil([&] { return callers->finished > 0; }, 60));

    // A link aimed at a new window, followed from inside a frame.
    web->stringByEvaluatingJavaScriptFromString(R"(
        var f = document.createElement('iframe');
        f.srcdoc = "<a id='a' href='k5bridge://newwin/exec' target='_blank'>go</a>" +
                   "<script>document.getElementById('a').click();</script>";
        document.body.appendChild(f); 1)");
    // The engine may block the window outright; if it asks, it is never as the page's own.
    pf::Host::runUntil([&] { return callers->find("k5bridge://newwin") != nullptr; }, 5);
    for (const auto& a : callers->asked) {
        if (a.url.rfind("k5bridge://newwin", 0) == 0) {
            EXPECT_FALSE(a.mainFrame);
        }
    }
    web->stringByEvaluatingJavaScriptFromString("document.body.removeChild(f); 1");

    // The page says it has no frames; whether it has any is not its own script's to say.
    callers->asked.clear();
    web->stringByEvaluatingJavaScriptFromString(R"(
        window.frames = { length: 0 };
        var g = document.createElement('iframe');
        g.srcdoc = "<script>location.href = 'k5bridge://lying/exec';</script>";
        document.body.appendChild(g); 1)");
    ASSERT_TRUE(pf::Host::runUntil([&] { return callers->find("k5bridge://lying") != nullptr; }, 30));
    EXPECT_FALSE(callers->find("k5bridge://lying")->mainFrame);
    EXPECT_EQ(web->request().url(), "https://tools.k5.test/index.html");
}

TEST_F(WebKitWebViewTest, UntrustedCertificateFailsTheLoad) {
    pftest::TestHttpServer server;  // its CA is not given to WebKit
    server.respond("/page", {.status = 200, .body = "<p>secret</p>", .contentType = "text/html"});
    web->loadRequest(HttpRequest(server.url("/page")));
    ASSERT_TRUE(pf::Host::runUntil([&] { return recorder->error || recorder->finished > 0; }, 60));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), WebView::kErrorDomain);
    EXPECT_EQ(recorder->error->code(), WebView::kErrorServerCertificateUntrusted);
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body ? document.body.textContent : ''"), "");
}

TEST_F(WebKitWebViewTest, ThePortalsCaFromConfigurationIsTrusted) {
    pftest::TestHttpServer server(pftest::TestHttpServer::Mode::Https, certificatesOfItsOwn());
    server.respond("/page",
                   {.status = 200, .body = "<title>门户</title><p>ok</p>", .contentType = "text/html; charset=utf-8"});
    const pftest::TrustedCa trusted(server.caFile());
    web->loadRequest(HttpRequest(server.url("/page")));
    ASSERT_TRUE(pf::Host::runUntil([&] { return recorder->error || recorder->finished > 0; }, 60));
    EXPECT_FALSE(recorder->error) << recorder->error->localizedDescription();
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(web->request().url(), server.url("/page"));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "门户")
        << web->stringByEvaluatingJavaScriptFromString("location.href + document.documentElement.outerHTML");
}

}  // namespace

namespace {

// As on the phone, waiting for the page runs nothing of the application's own meanwhile.
TEST_F(WebKitWebViewTest, EvaluationWaitsWithoutRunningTheApplicationsWork) {
    web->loadHTMLString("<p>x</p>", "https://tools.k5.test/");
    ASSERT_TRUE(pf::Host::runUntil([&] { return recorder->finished > 0; }, 60));
    bool ran = false;
    pf::RunLoop::main().perform([&] { ran = true; });
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("'等' + 1"), "等1");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(pf::Host::runUntil([&] { return ran; }, 10));
}

}  // namespace

namespace {

std::vector<std::string> cookieNames() {
    std::vector<std::string> out;
    for (const auto& c : pf::WebViewCookieJar::shared().allCookies()) out.push_back(c.name);
    std::sort(out.begin(), out.end());
    return out;
}

// Pages keep their cookies in WebKit's own jar; signing out of a site deletes them by domain.
TEST_F(WebKitWebViewTest, PageCookiesAreInWebKitsJarAndGoByDomainText) {
    auto& jar = pf::WebViewCookieJar::shared();
    jar.deleteAll();
    pftest::TestHttpServer server(pftest::TestHttpServer::Mode::Https, certificatesOfItsOwn());
    server.respond("/login", {.status = 200,
                              .headers = {{"Set-Cookie", "sid=abc; Path=/; Secure"}},
                              .body = "<p>ok</p>",
                              .contentType = "text/html"});
    const pftest::TrustedCa trusted(server.caFile());
    web->loadRequest(HttpRequest(server.url("/login")));
    ASSERT_TRUE(pf::Host::runUntil([&] { return recorder->error || recorder->finished > 0; }, 60));
    ASSERT_FALSE(recorder->error);

    pf::HttpCookie qq;
    qq.name = "uin";
    qq.value = "o123";
    qq.domain = "graph.qq.com";
    qq.hostOnly = false;
    jar.setCookie(qq);
    EXPECT_EQ(cookieNames(), (std::vector<std::string>{"sid", "uin"}));

    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("renren.com"), 0u);
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("qq.com"), 1u);
    EXPECT_EQ(cookieNames(), (std::vector<std::string>{"sid"}));
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("127.0.0"), 1u);
    EXPECT_TRUE(cookieNames().empty());
}

// WebKit's helper processes this process has started (each keeps threads and timers of its own).
int webKitChildren() {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        long parent = 0;
        if (!(stat >> pid >> comm >> state >> parent) || parent != long(getpid())) continue;
        if (comm.find("WebKit") != std::string::npos) ++n;
    }
    return n;
}

// A program that shows no page still empties the jar when the user changes: that must not start
// WebKit's processes (a start waiting on them, and their timers waking the program at rest).
TEST(WebKitCookieJarTest, AJarNoPageHasUsedIsEmptyWithoutStartingWebKit) {
    auto display = pftest::XvfbDisplay::shared();
    ASSERT_TRUE(display->ok()) << display->failure();
    ASSERT_TRUE(pf::Host::initializeGtk());
    if (webKitChildren() > 0) GTEST_SKIP() << "a page of this process already started WebKit";
    auto& jar = pf::WebViewCookieJar::shared();
    jar.deleteAll();
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("qq.com"), 0u);
    EXPECT_TRUE(jar.allCookies().empty());
    pf::Host::settle();
    EXPECT_EQ(webKitChildren(), 0);

    // The first cookie put in makes the jar, and it is there to read.
    pf::HttpCookie qq;
    qq.name = "uin";
    qq.value = "o123";
    qq.domain = "graph.qq.com";
    qq.hostOnly = false;
    jar.setCookie(qq);
    ASSERT_EQ(jar.allCookies().size(), 1u);
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("qq.com"), 1u);
}

}  // namespace
