// The SNS binding screens with a stand-in share platform: the share settings rows, and the web
// screen's ends: a binding, a refusal (-22), another error, no network, and going back. The
// delegate hears every end exactly once, an error as a cancel.
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/sns/JVAuthorizeWebViewController.h"
#include "account/sns/JVOpenPlatformViewController.h"
#include "pf/net/CookieStorage.h"
#include "pf/ui/WebViewBackend.h"
#include "pf/runtime/Reachability.h"
#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/PlatformAccountInfo.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/ui/UiDriverAlerts.h"

namespace {

// Hands out an authorize page; the test plays the share library's answers.
class BindPlatform : public OpenPlatformBase {
public:
    // bound is what authorized() returns. logins counts calls to authLogin, which shows whether
    // the screen asked for a page at all.
    bool bound = false;
    int logins = 0;
    bool authorized() const override { return bound; }
    void authLogin() override {
        ++logins;
        // The weak observer is locked and, if it is still alive, handed a fixed authorize address
        // at once, inside the authLogin call.
        if (auto o = observer().lock()) o->onOPAuthorizeUrl(*this, "https://bind.example/authorize");
    }
};

class Reports : public pf::Object, public JVAuthorizeWebViewControllerDelegate {
public:
    // Each delegate call is recorded as "success:<ptype>" or "cancel:<ptype>". Tests compare the
    // whole sequence, so a repeated report, or a success also reported as a cancel, fails.
    void loginSuccessWithPtype(int32_t p) override { events.push_back("success:" + std::to_string(p)); }
    void loginCanceledWithPtype(int32_t p) override { events.push_back("cancel:" + std::to_string(p)); }
    std::vector<std::string> events;
};

class BindingScreenTest : public pftest::ScreenTest {
protected:
    // The Portal server is the default. TencentBindingTest passes Scripted, so it can set the
    // profile reply itself.
    explicit BindingScreenTest(pftest::ScreenServer server = pftest::ScreenServer::Portal) : ScreenTest(server) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // Platform id 1 is made to build BindPlatform, and resetting the single instance makes the
        // next getOpenPlatformInstance create a fresh one. Reachability is set to WiFi so the
        // screen loads a page instead of the offline alert.
        OpenPlatformFactory::registerPlatformClass(1, [] { return pf::make<BindPlatform>(); });
        OpenPlatformFactory::instance().resetSinglePlatform(1);
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
    }
    void TearDown() override {
        fastForwardBy(2.0);
        ScreenTest::TearDown();
        OpenPlatformFactory::registerPlatformClass(1, nullptr);
        OpenPlatformFactory::instance().resetSinglePlatform(1);
    }
    pf::Ref<BindPlatform> platform() {
        // Returns null if the instance for id 1 is not a BindPlatform.
        return std::dynamic_pointer_cast<BindPlatform>(OpenPlatformFactory::instance().getOpenPlatformInstance(1));
    }
    // Wires platform 1 and the delegate, then shows the screen. Showing it calls authLogin once,
    // as the tests check with logins.
    pf::Ref<JVAuthorizeWebViewController> bind(const pf::Ref<Reports>& reports) {
        auto screen = pf::make<JVAuthorizeWebViewController>();
        screen->setPlatformType(1);
        screen->setDelegate(std::static_pointer_cast<JVAuthorizeWebViewControllerDelegate>(reports));
        return show(screen);
    }
};

// Tencent Weibo's real platform, its API on the scripted server.
class TencentBindingTest : public BindingScreenTest {
protected:
    TencentBindingTest() : BindingScreenTest(pftest::ScreenServer::Scripted) {}
    void SetUp() override {
        BindingScreenTest::SetUp();
        // The service address is pointed at the scripted server for as long as the optional holds
        // the configuration. Registering nullptr for id 2 lets the factory use the real OAuth2
        // platform, configured with client id "qk", secret "qs" and a callback address.
        tencentApi_.emplace(pftest::pointServiceAt("ShareTencentApiBase", server().baseUrl()));
        OpenPlatformFactory::registerPlatformClass(2, nullptr);
        OpenPlatformFactory::instance().LoadSinglePlatform(2,
                                                           {2, "腾讯微博", "qk", "qs", "https://www.site.test", true});
        OpenPlatformFactory::instance().resetSinglePlatform(2);
    }
    void TearDown() override {
        BindingScreenTest::TearDown();
        // The platform's configuration is emptied and reset first, and the service address is
        // restored last, when the scoped configuration is released.
        OpenPlatformFactory::instance().LoadSinglePlatform(2, {});
        OpenPlatformFactory::instance().resetSinglePlatform(2);
        tencentApi_.reset();
    }

private:
    // Kept in an optional so it can be built in SetUp, once server() exists, and destroyed in
    // TearDown instead of in the fixture's destructor.
    std::optional<pftest::ScopedConfiguration> tencentApi_;
};

}  // namespace

TEST_F(BindingScreenTest, ShareSettingsRows) {
    platform()->bound = true;
    platform()->accountInfo()->nickName = "微博上的我";
    auto screen = show(pf::make<JVOpenPlatformViewController>());
    EXPECT_TRUE(ui().findByText("微博上的我")) << "a bound platform shows its account";
    EXPECT_TRUE(ui().findByText("星港微博"));
    EXPECT_TRUE(ui().findByText("QQ空间"));
    writeScreenshot("JVOpenPlatformViewController-loaded");
    // Row 4's bind button must be disabled and row 1's hidden. platformIdAtRow(3) giving 5 shows
    // that row indexes are not platform ids.
    auto qq = pf::cast<JVOpenPlatformTableCell>(screen->openPlatformTableView()->cellForRowAtIndexPath({0, 4}));
    ASSERT_TRUE(qq);
    EXPECT_FALSE(qq->bindButton()->isEnabled());
    auto sina = pf::cast<JVOpenPlatformTableCell>(screen->openPlatformTableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(sina);
    EXPECT_TRUE(sina->bindButton()->isHidden());
    EXPECT_EQ(JVOpenPlatformViewController::platformIdAtRow(3), 5);
}

TEST_F(BindingScreenTest, ABindingIsReportedOnceAndNeverAsACancel) {
    auto reports = pf::make<Reports>();
    auto screen = bind(reports);
    EXPECT_EQ(platform()->logins, 1);
    EXPECT_EQ(screen->presentType(), 1);
    writeScreenshot("JVAuthorizeWebViewController-loaded");
    // Calls the success callback directly, as the platform would. It must produce exactly one
    // "success:1" and close the screen.
    screen->onOPLoginSucc(*platform());
    fastForwardBy(1.0);
    runUntilIdle();
    EXPECT_EQ(reports->events, std::vector<std::string>{"success:1"});
    EXPECT_NE(top(), screen);
}

TEST_F(BindingScreenTest, EveryOtherEndIsACancel) {
    struct Case {
        const char* name;
        std::function<void(const pf::Ref<JVAuthorizeWebViewController>&)> end;
    };
    const Case cases[] = {
        {"refused",
         [this](const pf::Ref<JVAuthorizeWebViewController>& s) {
             // A refusal (kRefusedCode) ends the screen with no alert to answer. The -1 error
             // shows a titled alert, and the cancel only comes after its button is pressed.
             s->onOPError(*platform(), 1, JVAuthorizeWebViewController::kRefusedCode, "");
         }},
        {"error",
         [this](const pf::Ref<JVAuthorizeWebViewController>& s) {
             s->onOPError(*platform(), 1, -1, "其他错误");
             auto alert = pftest::visibleAlert();
             ASSERT_TRUE(alert);
             EXPECT_EQ(alert->title(), "网络连接错误");
             pftest::pressAlertButton(ui(), "确定");
         }},
        {"back", [](const pf::Ref<JVAuthorizeWebViewController>& s) { s->backButtonPressed(); }},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh Reports and screen, so events from one case cannot show up in
        // another.
        auto reports = pf::make<Reports>();
        auto screen = bind(reports);
        c.end(screen);
        fastForwardBy(1.0);
        EXPECT_EQ(reports->events, std::vector<std::string>{"cancel:1"}) << c.name;
        EXPECT_NE(top(), screen) << c.name;
    }
}

TEST_F(BindingScreenTest, TheAuthorizePageOpensWithoutTheCookiesOfAnyPlatformItBinds) {
    // An earlier binding or login left its web sessions behind, in the application's jar and in
    // the web views' jar; the next binding must not sign in with them.
    const struct {
        const char* domain;
        bool goes;
    } cases[] = {
        {"qq.com", true},           {"graph.qq.com", true},
        {"t.qq.com", true},  // QQ Connect, Tencent Weibo
        {"api.weibo.com", true},    {"login.sina.com.cn", true},
        {"weibo.cn", true},          // Sina Weibo
        {"graph.renren.com", true},  // Renren
        {"t.sohu.com", true},       {"www.k5community.example", false},
        {"tools.example", false},  // not a platform's
    };
    auto& shared = pf::CookieStorage::shared();
    auto& web = pf::WebViewCookieJar::shared();
    // Each domain gets the same cookie in both jars. After bind, a domain marked goes must have
    // vanished from both jars, and the others must remain.
    for (const auto& c : cases) {
        pf::HttpCookie cookie;
        cookie.name = "SUB";
        cookie.value = "earlier-session";
        cookie.domain = c.domain;
        shared.setCookie(cookie);
        web.setCookie(cookie);
    }
    auto has = [](const std::vector<pf::HttpCookie>& jar, const std::string& domain) {
        // Matches the domain exactly, so a parent domain such as qq.com and its subdomains are
        // checked separately.
        return std::any_of(jar.begin(), jar.end(), [&](const pf::HttpCookie& k) { return k.domain == domain; });
    };
    bind(pf::make<Reports>());
    ASSERT_EQ(platform()->logins, 1);
    const auto left = shared.allCookies(), leftInWebViews = web.allCookies();
    for (const auto& c : cases) {
        EXPECT_EQ(has(left, c.domain), !c.goes) << c.domain;
        EXPECT_EQ(has(leftInWebViews, c.domain), !c.goes) << c.domain << " (web views)";
    }
    for (const char* domain : {"k5community.example", "tools.example"}) {
        shared.deleteCookiesWithDomainContaining(domain);
        web.deleteCookiesWithDomainContaining(domain);
    }
}

TEST_F(BindingScreenTest, OfflineShowsTheAlertInsteadOfThePage) {
    pf::Reachability::shared().setStatus(pf::Reachability::NotReachable);
    auto reports = pf::make<Reports>();
    auto screen = bind(reports);
    // A logins count of 0 shows the screen never asked for the page while offline. Pressing the
    // alert's button must still produce exactly one cancel. Reachability is restored at the end
    // for the tests that follow.
    EXPECT_EQ(platform()->logins, 0);
    ASSERT_TRUE(pftest::visibleAlert());
    pftest::pressAlertButton(ui(), "确定");
    fastForwardBy(1.0);
    EXPECT_EQ(reports->events, std::vector<std::string>{"cancel:1"});
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
}

// A platform this installation has no client id for cannot be bound: the screen says so at once
// instead of waiting on a page the service can only refuse (Tencent Weibo's would stay blank),
// and the alert's button leaves it.
TEST_F(BindingScreenTest, APlatformWithoutItsClientIdFailsAtOnce) {
    OpenPlatformFactory::registerPlatformClass(2, nullptr);
    // Platform 2 is loaded with an empty client id, secret and callback. The empty request URL
    // below shows that no page was loaded before the alert appeared.
    OpenPlatformFactory::instance().LoadSinglePlatform(2, {2, "腾讯微博", "", "", "", true});
    auto reports = pf::make<Reports>();
    auto screen = pf::make<JVAuthorizeWebViewController>();
    screen->setPlatformType(2);
    screen->setDelegate(std::static_pointer_cast<JVAuthorizeWebViewControllerDelegate>(reports));
    show(screen);
    EXPECT_EQ(screen->authorizeWebView()->request().url(), "");
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "网络连接错误");
    writeScreenshot("JVAuthorizeWebViewController-unconfigured");
    pftest::pressAlertButton(ui(), "确定");
    fastForwardBy(1.0);
    EXPECT_EQ(reports->events, std::vector<std::string>{"cancel:2"});
    EXPECT_NE(top(), screen);
    // Empties platform 2's configuration again so later tests do not see it.
    OpenPlatformFactory::instance().LoadSinglePlatform(2, {});
    OpenPlatformFactory::instance().resetSinglePlatform(2);
}

// Tencent Weibo reports a profile it cannot read twice (the reading, then the profile request);
// whatever the failure, the person binding sees one alert, and its button ends the attempt once.
TEST_F(TencentBindingTest, AFailedProfileShowsOneAlert) {
    const struct {
        const char* what;
        int status;
        const char* body;
    } cases[] = {
        {"refused by the service", 200, R"({"errcode":1,"msg":"bad token"})"},
        {"not a profile", 200, "<html>维护中</html>"},
        {"server error", 500, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets a different profile reply: an error code in a 200 JSON body, a 200 body
        // that is not JSON, and a 500 status.
        server().respond("/api/user/info", {.status = c.status, .body = c.body});
        auto reports = pf::make<Reports>();
        auto screen = pf::make<JVAuthorizeWebViewController>();
        screen->setPlatformType(2);
        screen->setDelegate(std::static_pointer_cast<JVAuthorizeWebViewControllerDelegate>(reports));
        show(screen);
        // pendingState is the state value the callback must carry for the token to be accepted.
        // The address below returns it with a token and an openid.
        auto platform = pf::cast<OpenPlatform_OAuth2>(OpenPlatformFactory::instance().getOpenPlatformInstance(2));
        ASSERT_TRUE(platform);
        // The service sends the browser back to the callback address with the token.
        EXPECT_FALSE(screen->webViewShouldStartLoadWithRequest(
            *screen->authorizeWebView(),
            pf::HttpRequest("https://www.site.test/#access_token=T&openid=O&state=" + platform->pendingState()),
            pf::WebViewNavigationType::Other));
        fastForwardBy(1.0);  // the reply, and the alert's fade-in
        // Exactly one profile request and one alert are expected, even though the failure is
        // reported twice.
        ASSERT_EQ(server().requestsTo("/api/user/info").size(), 1u);
        const auto alerts = pf::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), "网络连接错误");
        writeScreenshot("JVAuthorizeWebViewController-failed");
        pftest::pressAlertButton(ui(), "确定");
        fastForwardBy(1.0);
        EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
        EXPECT_EQ(reports->events, std::vector<std::string>{"cancel:2"});
        EXPECT_NE(top(), screen);
        // Clears the request log so the next case counts its profile request from zero.
        server().clearRequests();
    }
}
