// The WebKitGTK backend with a real page, under a private Xvfb.
#include <gtest/gtest.h>

#include <algorithm>

#include "pf/host/Host.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/runtime/RunLoop.h"
#include "support/host/XvfbDisplay.h"
#include "support/net/TestHttpServer.h"
#include "pf/ui/WebView.h"

using pf::HttpRequest;
using pf::WebView;
using pf::WebViewNavigationType;

namespace {

struct Recorder : pf::Object, pf::WebViewDelegate {
    std::vector<std::string> asked;   // every should-start URL
    std::vector<std::string> refused;
    std::vector<std::string> answers; // what the page said when a bridge call came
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
    void TearDown() override { pf::HttpConfiguration::setExtraCaFile(""); }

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

TEST_F(WebKitWebViewTest, UntrustedCertificateFailsTheLoad) {
    pftest::TestHttpServer server;   // its CA is not given to WebKit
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
    pftest::TestHttpServer server;
    server.respond("/page", {.status = 200, .body = "<title>门户</title><p>ok</p>", .contentType = "text/html; charset=utf-8"});
    pf::HttpConfiguration::setExtraCaFile(server.caFile());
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
