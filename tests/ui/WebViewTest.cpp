/*
 * Exercises WebView against ScriptedWebViewBackend, whose pages are described ahead of time by URL
 * in a static registry that each test's TearDown empties. Loads run on the main run loop, so each
 * test starts a load, drains the loop with settle, and then checks what the delegate logged: asks,
 * starts, finishes, failures and answers to bridge calls. Further tests cover script evaluation,
 * history, cancelling, the navigation details a delegate sees, the policy when no delegate is set,
 * an installed backend factory, and the shared cookie jar that page loads fill.
 */
#include <gtest/gtest.h>

#include "pf/runtime/RunLoop.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "pf/ui/WebView.h"

using pf::HttpRequest;
using pf::ScriptedPage;
using pf::ScriptedWebViewBackend;
using pf::WebView;
using pf::WebViewNavigationType;

namespace {

// A tool screen's delegate: refuses bridge calls and answers each by reading the page's queue.
struct BridgeDelegate : pf::Object, pf::WebViewDelegate {
    // One line per callback in arrival order; the tests compare the whole vector.
    std::vector<std::string> log;
    // The page's queue, as read at each refused bridge call.
    std::vector<std::string> bridgeAnswers;
    // The last load failure, kept so a test can check its domain.
    std::optional<pf::Error> error;

    bool webViewShouldStartLoadWithRequest(WebView& web, const HttpRequest& request,
                                           WebViewNavigationType type) override {
        log.push_back(std::string("should ") + pf::webViewNavigationTypeName(type) + " " + request.url());
        // rfind at position 0 matches only at the start, so this is a prefix test for the bridge
        // scheme; a bridge navigation reads the queue synchronously and is then refused, and every
        // other navigation is allowed.
        if (request.url().rfind("k5bridge:", 0) == 0) {
            bridgeAnswers.push_back(web.stringByEvaluatingJavaScriptFromString("K5Bridge.fetchQueue()"));
            return false;
        }
        return true;
    }
    void webViewDidStartLoad(WebView& web) override { log.push_back("start " + web.request().url()); }
    void webViewDidFinishLoad(WebView& web) override { log.push_back("finish " + web.request().url()); }
    void webViewDidFailLoadWithError(WebView&, const pf::Error& e) override {
        log.push_back("fail " + std::to_string(e.code()));
        error = e;
    }
};

class WebViewTest : public ::testing::Test {
protected:
    // The page registry is static and would otherwise carry one test's pages into the next.
    void TearDown() override { ScriptedWebViewBackend::clearPages(); }

    // Gives the view the fixture's delegate and puts it in the driver's window before any load
    // starts.
    pf::Ref<WebView> makeWebView() {
        auto web = pf::make<WebView>(pf::Rect(0, 64, 320, 504));
        web->setDelegate(delegate);
        ui.window().addSubview(web);
        return web;
    }
    // Runs every step of the loads in flight.
    static void settle() {
        // runPending reports whether it ran anything, so the loop ends only when a pass finds
        // nothing left, including steps queued by the steps just run.
        while (pf::RunLoop::main().runPending()) {
        }
    }
    // A dynamic_cast to a reference throws std::bad_cast instead of returning null when the view
    // was built with another backend.
    ScriptedWebViewBackend& scripted(WebView& web) { return dynamic_cast<ScriptedWebViewBackend&>(web.backend()); }

    pftest::UiDriver ui;
    // Each web view made by makeWebView reports to this one delegate, which the fixture holds.
    pf::Ref<BridgeDelegate> delegate = pf::make<BridgeDelegate>();
};

TEST_F(WebViewTest, BridgeNavigationIsRefusedAndAnsweredByEvaluation) {
    ScriptedPage page;
    // Once loaded, the page issues one bridge navigation from a subframe (the third field is the
    // main-frame flag), and fetchQueue has a fixed answer.
    page.navigationsOnLoad = {{"k5bridge://call?id=1", WebViewNavigationType::Other, false}};
    page.evaluations["K5Bridge.fetchQueue()"] = R"([{"cmd":"share","text":"分享到微博"}])";
    ScriptedWebViewBackend::definePage("https://tools.test/t.html", page);

    auto web = makeWebView();
    web->loadRequest(HttpRequest("https://tools.test/t.html"));
    EXPECT_TRUE(delegate->log.empty()) << "loads are asynchronous";
    settle();

    // The bridge navigation is asked about but, being refused, never starts.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{
                                 "should Other https://tools.test/t.html",
                                 "start https://tools.test/t.html",
                                 "finish https://tools.test/t.html",
                                 "should Other k5bridge://call?id=1",
                             }));
    EXPECT_EQ(delegate->bridgeAnswers, (std::vector<std::string>{R"([{"cmd":"share","text":"分享到微博"}])"}));
    // The refused navigation left the page where it was.
    EXPECT_EQ(web->request().url(), "https://tools.test/t.html");
    EXPECT_FALSE(web->isLoading());
    // The refusal neither left a load running nor added a history entry.
    EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, EvaluationAnswersFromTheDescribedPage) {
    ScriptedPage page;
    page.evaluations["document.title"] = "赛事竞猜";
    // Exact scripts are answered from evaluations first and anything else falls through to
    // evaluate, so 1+1 and go() both come back with the eval: prefix.
    page.evaluate = [](const std::string& script) { return "eval:" + script; };
    // Evaluating go() also queues this navigation, which happens only when the loop runs.
    page.navigationsOnEvaluate["go()"] = {{"https://tools.test/next.html", WebViewNavigationType::LinkClicked}};
    ScriptedWebViewBackend::definePage("https://tools.test/", page);

    auto web = makeWebView();
    // The base URL selects the page description, so this string load is described by the page
    // defined for that base.
    web->loadHTMLString("<p>你好</p>", "https://tools.test/");
    settle();
    EXPECT_EQ(scripted(*web).loadedHTML(), "<p>你好</p>");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "赛事竞猜");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "eval:1+1");

    delegate->log.clear();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("go()"), "eval:go()");
    settle();
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"should LinkClicked https://tools.test/next.html",
                                        "start https://tools.test/next.html", "finish https://tools.test/next.html"}));
    // An undescribed page evaluates everything to "".
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
    // Four scripts were evaluated in all, counted across both pages: the two titles, 1+1 and go().
    EXPECT_EQ(scripted(*web).evaluatedScripts().size(), 4u);
}

// A described failure ends the load with a fail in place of a finish. The delegate receives an
// error in the web view's domain, and the failed page neither leaves the view loading nor enters
// history.
TEST_F(WebViewTest, FailedLoadReachesTheDelegate) {
    ScriptedPage page;
    page.failure = pf::Error(WebView::kErrorDomain, WebView::kErrorServerCertificateUntrusted);
    ScriptedWebViewBackend::definePage("https://bad.test/", page);

    auto web = makeWebView();
    web->loadRequest(HttpRequest("https://bad.test/"));
    settle();
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"should Other https://bad.test/", "start https://bad.test/", "fail -1202"}));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->domain(), WebView::kErrorDomain);
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->canGoBack());
}

// Undescribed pages load and finish plainly, which is enough to build history. Back and forward
// are asked about as BackForward and reload as Reload, and each is followed by its own start and
// finish.
TEST_F(WebViewTest, HistoryBackForwardAndReload) {
    auto web = makeWebView();
    web->loadRequest(HttpRequest("https://a.test/1"));
    settle();
    web->loadRequest(HttpRequest("https://a.test/2"));
    settle();
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());

    delegate->log.clear();
    web->goBack();
    settle();
    EXPECT_EQ(web->request().url(), "https://a.test/1");
    EXPECT_TRUE(web->canGoForward());
    web->reload();
    settle();
    web->goForward();
    settle();
    EXPECT_EQ(web->request().url(), "https://a.test/2");
    // A line per load (asked, started, finished); the formatter would give each event a line of its own.
    // clang-format off
    EXPECT_EQ(delegate->log, (std::vector<std::string>{
        "should BackForward https://a.test/1", "start https://a.test/1", "finish https://a.test/1",
        "should Reload https://a.test/1",      "start https://a.test/1", "finish https://a.test/1",
        "should BackForward https://a.test/2", "start https://a.test/2", "finish https://a.test/2",
    }));
    // clang-format on

    // A new page after going back drops the forward history.
    web->goBack();
    settle();
    // Loading page 3 while standing on page 1 drops page 2 from the forward list, and page 1 stays
    // behind it.
    web->loadRequest(HttpRequest("https://a.test/3"));
    settle();
    EXPECT_FALSE(web->canGoForward());
    EXPECT_TRUE(web->canGoBack());
}

TEST_F(WebViewTest, StopCancelsTheLoadInFlightAndANewerLoadWins) {
    auto web = makeWebView();
    web->loadRequest(HttpRequest("https://a.test/slow"));
    // Stopping after a single pass ends the slow load with code -999 as the last logged event, and
    // the view is no longer loading.
    pf::RunLoop::main().runPending();  // should-start and did-start, not yet finished
    EXPECT_TRUE(web->isLoading());
    web->stopLoading();
    settle();
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(delegate->log.back(), "fail -999");

    delegate->log.clear();
    web->loadRequest(HttpRequest("https://a.test/first"));
    // The second request supersedes the first before either runs: the view ends on the second
    // page, and the first never reports a finish.
    web->loadRequest(HttpRequest("https://a.test/second"));
    settle();
    EXPECT_EQ(web->request().url(), "https://a.test/second");
    EXPECT_EQ(delegate->log.back(), "finish https://a.test/second");
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "finish https://a.test/first"), 0);
}

// A delegate that writes down who asked for each navigation.
struct CallerDelegate : pf::Object, pf::WebViewDelegate {
    // Each asked navigation as url, frame kind, app marker and initiator, with - when there is no
    // initiator.
    std::vector<std::string> asked;
    // Overrides the form that receives WebViewNavigation details; bridge URLs are refused by
    // prefix and all others allowed.
    bool webViewShouldStartLoad(WebView&, const HttpRequest& request, const pf::WebViewNavigation& n) override {
        asked.push_back(request.url() + (n.mainFrame ? " main" : " frame") + (n.byApplication ? " app" : "") +
                        " from " + (n.initiatorUrl.empty() ? "-" : n.initiatorUrl));
        return request.url().rfind("k5bridge:", 0) != 0;
    }
};

TEST_F(WebViewTest, TheDelegateKnowsTheFrameAndThePageThatAsks) {
    ScriptedPage page;
    // Entries read url, type, main-frame flag and an optional initiator; without one, the
    // initiator is the loaded page. The application's own load is marked app and has no initiator,
    // and the page's navigations carry no app marker.
    page.navigationsOnLoad = {
        {"k5bridge://call?id=1", WebViewNavigationType::Other, true},
        {"k5bridge://call?id=2", WebViewNavigationType::Other, false, "https://ads.example/frame.html"},
        {"https://ads.example/frame.html", WebViewNavigationType::Other, false},
    };
    ScriptedWebViewBackend::definePage("https://tools.test/t.html", page);
    auto callers = pf::make<CallerDelegate>();
    auto web = makeWebView();
    // Replaces the fixture delegate that makeWebView installed.
    web->setDelegate(callers);
    web->loadRequest(HttpRequest("https://tools.test/t.html"));
    settle();
    EXPECT_EQ(callers->asked, (std::vector<std::string>{
                                  "https://tools.test/t.html main app from -",
                                  "k5bridge://call?id=1 main from https://tools.test/t.html",
                                  "k5bridge://call?id=2 frame from https://ads.example/frame.html",
                                  "https://ads.example/frame.html frame from https://tools.test/t.html",
                              }));
    // The phone's three-argument form still hears every navigation through the default.
    delegate->log.clear();
    // BridgeDelegate overrides only the three-argument form, yet the reload still reaches it and
    // is logged with type Reload.
    web->setDelegate(delegate);
    web->reload();
    settle();
    EXPECT_EQ(delegate->log.front(), "should Reload https://tools.test/t.html");
}

// With no delegate set, the program's own HTML load goes through even with an empty base URL. Of
// the page's four navigations, the bridge call, the file URL and the subframe load are stopped;
// only the main-frame https link proceeds, so the view ends on next.html.
TEST_F(WebViewTest, WithoutADelegateOnlyWebPagesOfTheMainFrameProceed) {
    ScriptedPage page;
    page.navigationsOnLoad = {
        {"k5bridge://call?id=1", WebViewNavigationType::Other, true},
        {"file:///etc/passwd", WebViewNavigationType::LinkClicked, true},
        {"https://ads.example/frame.html", WebViewNavigationType::Other, false},
        {"https://tools.test/next.html", WebViewNavigationType::LinkClicked, true},
    };
    ScriptedWebViewBackend::definePage("https://tools.test/t.html", page);
    auto web = pf::make<WebView>(pf::Rect(0, 64, 320, 504));
    ui.window().addSubview(web);
    web->loadHTMLString("<p>本地</p>", "");  // what the program loads itself proceeds
    settle();
    EXPECT_EQ(scripted(*web).loadedHTML(), "<p>本地</p>");
    web->loadRequest(HttpRequest("https://tools.test/t.html"));
    settle();
    // Only the main frame's https navigation went through.
    EXPECT_EQ(web->request().url(), "https://tools.test/next.html");
}

TEST_F(WebViewTest, InstalledFactoryMakesTheBackend) {
    struct Recording : pf::WebViewBackend {
        std::vector<std::string>* calls;
        explicit Recording(std::vector<std::string>* c) : calls(c) {}
        void loadRequest(const HttpRequest& r) override { calls->push_back("load " + r.url()); }
        void loadHTMLString(const std::string&, const std::string&) override {}
        void goBack() override {}
        void goForward() override {}
        void reload() override {}
        void stopLoading() override {}
        bool canGoBack() const override { return false; }
        bool canGoForward() const override { return false; }
        std::string evaluateJavaScript(const std::string& s) override { return "js " + s; }
        void setScalesPageToFit(bool on) override { calls->push_back(on ? "fit" : "nofit"); }
    };
    // Declared before web, so web and its backend, which keeps a pointer to this vector, are
    // destroyed first.
    std::vector<std::string> calls;
    // The factory is called when a WebView is built. The view made while Recording is installed
    // keeps that backend after the factory is reset to nullptr, and a view made afterwards gets
    // ScriptedWebViewBackend again.
    pf::WebViewBackend::setFactory([&calls](WebView&) { return std::make_unique<Recording>(&calls); });
    auto web = pf::make<WebView>();
    pf::WebViewBackend::setFactory(nullptr);

    web->loadRequest(HttpRequest("https://x.test/"));
    web->setScalesPageToFit(true);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("a"), "js a");
    // WebView forwards loads, the fit setting and evaluations to its backend; Recording answers an
    // evaluation without logging it, so calls holds just two entries.
    EXPECT_EQ(calls, (std::vector<std::string>{"load https://x.test/", "fit"}));
    EXPECT_NE(dynamic_cast<ScriptedWebViewBackend*>(&pf::make<WebView>()->backend()), nullptr);
}

}  // namespace

namespace {

// Builds a cookie with a fixed value and hostOnly false for the given domain.
pf::HttpCookie cookie(const std::string& name, const std::string& domain) {
    pf::HttpCookie c;
    c.name = name;
    c.value = "v";
    c.domain = domain;
    c.hostOnly = false;
    return c;
}

// Cookie names in the jar's order, for comparing whole vectors.
std::vector<std::string> names(const std::vector<pf::HttpCookie>& cookies) {
    std::vector<std::string> out;
    for (const auto& c : cookies) out.push_back(c.name);
    return out;
}

}  // namespace

// A page's cookies land in the web views' jar, which signing out of a site clears by domain.
TEST_F(WebViewTest, PageCookiesGoToTheJarAndAreDeletedByDomainText) {
    // The jar is shared by every web view and every test, so it is emptied both before and after.
    auto& jar = pf::WebViewCookieJar::shared();
    jar.deleteAll();
    ScriptedPage page;
    // The page sets these three cookies when its load finishes.
    page.cookiesOnLoad = {cookie("uin", "graph.qq.com"), cookie("skey", "qq.com"), cookie("sid", "renren.com")};
    ScriptedWebViewBackend::definePage("https://graph.qq.com/oauth2.0/authorize", page);
    auto web = makeWebView();
    web->loadRequest(HttpRequest("https://graph.qq.com/oauth2.0/authorize"));
    EXPECT_TRUE(jar.allCookies().empty()) << "set as the page finishes";
    settle();
    jar.setCookie(cookie("other", "example.org"));
    // The page's cookies keep the order the page gave, and a cookie set by hand lands after them.
    EXPECT_EQ(names(jar.allCookies()), (std::vector<std::string>{"uin", "skey", "sid", "other"}));

    // Matching is by text within the domain. Empty text deletes nothing, and the second call
    // removes the two cookies whose domains contain the text and leaves the others.
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining(""), 0u);
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("qq.com"), 2u);
    EXPECT_EQ(names(jar.allCookies()), (std::vector<std::string>{"sid", "other"}));
    // Text found in no domain removes nothing and reports 0.
    EXPECT_EQ(jar.deleteCookiesWithDomainContaining("sina.cn"), 0u);
    jar.deleteAll();
}
