// SNS logins through the portal's stand-ins for the platforms: the callbacks each platform's
// login accepts and refuses, the authorize screen fed the redirect as the web view would bring
// it, a QQ account new to the server registered through the nickname screen, a Tencent Weibo
// account through its stand-in's authorize page, a Sina Weibo code-grant login and the Sina Weibo
// single sign-on from the login screen.
#include <gtest/gtest.h>

#include <thread>

#include "AccountTestSupport.h"
#include "account/JVUpdateNicknameViewController.h"
#include "account/sns/JVAuthorizeViewController.h"
#include "account/sns/OpenLoginConfiguration.h"
#include "account/sns/ZVOpenLoginPlatforms.h"
#include "api/ApiNotifications.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/base/ServiceAddress.h"

using namespace accounttest;

namespace {

class Recorder : public pf::Object, public ZVOpenLoginDelegate {
public:
    void openLoginDidSuccess(ZVOpenLogin&) override { ++successes; }
    void openLoginDidFailed(ZVOpenLogin&, const pf::Error& e) override { failures.push_back(e.code()); }
    void userInfoRequestDidSuccess(ZVOpenLogin&) override { ++profiles; }
    void userInfoRequestDidFailed(ZVOpenLogin&, const pf::Error& e) override { profileFailures.push_back(e.code()); }
    int successes = 0, profiles = 0;
    std::vector<int64_t> failures, profileFailures;
};

const char* const kHostKeys[] = {"SNSLoginQQAuthHost",   "SNSLoginQQGraphHost", "SNSLoginQQOpenApiHost",
                                 "SNSLoginSinaApiHost",  "SNSLoginTencentHost", "SNSLoginRenrenGraphHost",
                                 "SNSLoginRenrenApiHost"};

class OpenLoginTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clearSession();
        for (const char* key : kHostKeys) hosts_.pointServiceAt(key, portal()->origin());
    }
    void TearDown() override {
        fastForwardBy(5.0);  // text HUDs hide by themselves
        hosts_.restore();
        clearSession();
        ScreenTest::TearDown();
    }
    RunInfo& info() { return ScreenServices::currentRunInfo(); }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }

    pftest::ScopedConfiguration hosts_;

    std::pair<pf::Ref<ZVOpenLogin>, pf::Ref<Recorder>> attempt(int32_t platform) {
        auto login = ZVOpenLogin::loginWithPlatform(platform);
        auto recorder = pf::make<Recorder>();
        login->setDelegate(std::static_pointer_cast<ZVOpenLoginDelegate>(recorder));
        login->authorizeURL();  // draws the attempt's state
        return {login, recorder};
    }
    static std::string redirect(OpenLoginPlatform p) { return OpenLoginConfiguration::redirectUri(p); }
    static bool feed(ZVOpenLogin& login, const std::string& url) {
        return login.handleWebViewRequest(pf::HttpRequest(url));
    }
};

}  // namespace

TEST_F(OpenLoginTest, ImplicitGrantCallbacks) {
    const std::string qq = redirect(OpenLoginPlatform::QQ), tx = redirect(OpenLoginPlatform::TencentWeibo);
    const struct {
        int32_t platform;
        std::string callback;  // "STATE" stands for the attempt's state
        int successes;
        std::vector<int64_t> failures;
    } cases[] = {
        {1, qq + "#access_token=qq-token-30001&expires_in=3600&state=STATE", 1, {}},
        {1, qq + "#expires_in=3600&state=STATE", 0, {-4}},                  // no token
        {1, qq + "#access_token=qq-token-30001&state=STATE", 0, {-4}},      // no lifetime
        {1, qq + "#access_token=qq-token-30001&expires_in=3600", 0, {-4}},  // no state
        {1, qq + "#access_token=qq-token-30001&expires_in=3600&state=forged", 0, {-4}},
        {1, qq + "#access_token=unknown&expires_in=3600&state=STATE", 0, {-4}},  // the peer knows no user
        {3, tx + "#access_token=t&expires_in=60&openid=tx_1&state=STATE", 1, {}},
        {3, tx + "#access_token=t&expires_in=60&state=STATE", 0, {-4}},  // Tencent without openid
    };
    for (const auto& c : cases) {
        auto [login, recorder] = attempt(c.platform);
        std::string url = c.callback;
        if (auto at = url.find("STATE"); at != std::string::npos) url.replace(at, 5, login->state());
        EXPECT_FALSE(feed(*login, url)) << "the redirect page itself never loads: " << c.callback;
        runUntilIdle();
        EXPECT_EQ(recorder->successes, c.successes) << c.callback;
        EXPECT_EQ(recorder->failures, c.failures) << c.callback;
        if (c.platform == 3 && c.successes == 0) {
            EXPECT_TRUE(login->accessToken().empty());
            EXPECT_EQ(login->expires(), 0);
        }
    }
    auto [login, recorder] = attempt(1);
    EXPECT_TRUE(feed(*login, portal()->origin() + "/oauth2.0/authorize?x=1")) << "other pages load";
}

TEST_F(OpenLoginTest, ProfilesAndRenrenAvatars) {
    auto [qq, qqRecorder] = attempt(1);
    qq->requestUserInfo();
    EXPECT_EQ(qqRecorder->profileFailures, std::vector<int64_t>{-5}) << "not signed in yet";
    ASSERT_FALSE(
        feed(*qq, redirect(OpenLoginPlatform::QQ) + "#access_token=qq-token-30001&expires_in=60&state=" + qq->state()));
    runUntilIdle();
    EXPECT_EQ(qq->openUID(), "qq_30001");
    qq->requestUserInfo();
    runUntilIdle();
    EXPECT_EQ(qqRecorder->profiles, 1);
    EXPECT_EQ(qq->nickname(), "企鹅新人");

    auto [renren, rr] = attempt(4);
    ASSERT_FALSE(feed(*renren, redirect(OpenLoginPlatform::Renren) +
                                   "#access_token=rr-token-40001&expires_in=60&state=" + renren->state()));
    runUntilIdle();
    EXPECT_EQ(rr->successes, 1);
    EXPECT_EQ(renren->openUID(), "40001");
    EXPECT_NE(renren->headImageUrl().find("size=HEAD"), std::string::npos) << "the HEAD entry wins";
}

TEST_F(OpenLoginTest, SinaCallbacks) {
    const std::string r = redirect(OpenLoginPlatform::SinaWeibo);
    auto [login, recorder] = attempt(2);
    EXPECT_FALSE(feed(
        *login, r + "?error=access_denied&error_code=21330&error_description=user%20denied&state=" + login->state()));
    ASSERT_EQ(recorder->failures, std::vector<int64_t>{21330});
    EXPECT_FALSE(feed(*login, r + "?state=" + login->state()));
    EXPECT_EQ(recorder->failures.back(), -4) << "neither code nor error_code";
    EXPECT_FALSE(feed(*login, r + "?code=code-sina_20001&state=" + login->state()));
    runUntilIdle();
    EXPECT_EQ(recorder->successes, 1);
    EXPECT_EQ(login->openUID(), "sina_20001");
    EXPECT_TRUE(login->isLogined());

    // The single sign-on answer counts only when it is pending and comes from the Sina application.
    auto [sso, ssoRecorder] = attempt(2);
    sso->handleOpenURL(pf::Url("jova_cc://?access_token=t&expires_in=60&uid=u"), "com.sina.weibo");
    EXPECT_EQ(ssoRecorder->successes, 0) << "no sign-on pending";
}

TEST_F(OpenLoginTest, AuthorizeScreenFailureHudPerPlatform) {
    // An attempt whose authorize page the web view cannot load.
    class Unreachable : public ZVOpenLogin {
    public:
        std::string authorizeURL() override { return "https://auth.example/unreachable"; }
        bool handleWebViewRequest(const pf::HttpRequest&) override { return true; }
    };
    pf::ScriptedPage page;
    page.failure = pf::Error("NSURLErrorDomain", -1009);
    pf::ScriptedWebViewBackend::definePage("https://auth.example/unreachable", page);
    const struct {
        int32_t platform;
        bool first;
        bool later;
    } cases[] = {
        {1, false, false},
        {2, true, false},
        {3, true, true},
        {4, true, false},
    };
    for (const auto& c : cases) {
        auto login = pf::make<Unreachable>();
        login->initWithPlatform(c.platform);
        auto screen = pf::make<JVAuthorizeViewController>();
        screen->setOpenLogin(login);
        show(screen);
        runUntilIdle();
        EXPECT_EQ(hud().title == "网络不给力, 请稍后再试", c.first) << c.platform;
        fastForwardBy(2.0);
        screen->webViewDidFinishLoad(*screen->webview());
        screen->webViewDidFailLoadWithError(*screen->webview(), pf::Error("NSURLErrorDomain", -1009));
        EXPECT_EQ(hud().title == "网络不给力, 请稍后再试", c.later) << c.platform;
        fastForwardBy(2.0);
        leaveScreens();
    }
    pf::ScriptedWebViewBackend::clearPages();
}

TEST_F(OpenLoginTest, QQAccountNewHereRegistersThroughTheNickname) {
    auto screen = JVLoginViewController::presentInContext(root(), false, false);
    fastForwardBy(1.0);
    auto nav = screen->navigationController();
    screen->QQLogin();
    fastForwardBy(1.0);
    auto authorize = pf::cast<JVAuthorizeViewController>(nav->topViewController());
    ASSERT_TRUE(authorize);
    writeScreenshot("JVAuthorizeViewController-loaded");
    auto login = screen->login();
    ASSERT_TRUE(login);
    // "授权" on the platform's page brings the web view to the redirect with the token.
    authorize->webview()->loadRequest(pf::HttpRequest(
        redirect(OpenLoginPlatform::QQ) + "#access_token=qq-token-30001&expires_in=7776000&state=" + login->state()));
    runUntilIdle();
    fastForwardBy(1.0);
    auto nickname = pf::cast<JVUpdateNicknameViewController>(nav->topViewController());
    ASSERT_TRUE(nickname) << "101, then the profile, then the nickname screen";
    EXPECT_EQ(nickname->loginModel()->type(), 6u);
    EXPECT_EQ(nickname->nicknameTextField()->text(), "企鹅新人");
    nickname->nicknameTextField()->setText("企鹅玩家");
    nickname->confirmButtonPressed();
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_FALSE(root()->presentedViewController());
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->nickname(), "企鹅玩家");
}

TEST_F(OpenLoginTest, SinaCodeGrantSignsIn) {
    auto screen = JVLoginViewController::presentInContext(root(), false, false);
    fastForwardBy(1.0);
    screen->sinaWeiboLogin();
    fastForwardBy(1.0);
    auto authorize = pf::cast<JVAuthorizeViewController>(screen->navigationController()->topViewController());
    ASSERT_TRUE(authorize);
    authorize->webview()->loadRequest(pf::HttpRequest(redirect(OpenLoginPlatform::SinaWeibo) +
                                                      "?code=code-sina_20001&state=" + screen->login()->state()));
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_FALSE(root()->presentedViewController());
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->userId(), "10006");
}

TEST_F(OpenLoginTest, ALateProfileIsIgnored) {
    auto screen = JVLoginViewController::presentInContext(root(), false, false);
    fastForwardBy(1.0);
    auto nav = screen->navigationController();
    screen->QQLogin();
    fastForwardBy(1.0);
    auto authorize = pf::cast<JVAuthorizeViewController>(nav->topViewController());
    ASSERT_TRUE(authorize);
    auto login = screen->login();
    ASSERT_FALSE(feed(*login, redirect(OpenLoginPlatform::QQ) +
                                  "#access_token=qq-token-30001&expires_in=60&state=" + login->state()));
    runUntilIdle();
    // Another screen went on top before the profile arrived.
    nav->pushViewController(pf::make<JVUpdateNicknameViewController>(), false);
    size_t depth = nav->viewControllers().size();
    authorize->userInfoRequestDidSuccess(*login);
    EXPECT_EQ(nav->viewControllers().size(), depth);
    screen->close();
    fastForwardBy(1.0);
}

namespace {

// The authorize page the platform's stand-in serves for an address, fetched as the web view would,
// and the address of one of its links ("allow" is "授权", "deny" is "拒绝").
std::string linkOnPeerPage(const std::string& pageUrl, const std::string& id) {
    pf::HttpResult result;
    std::thread([&] { result = pf::HttpConnection::sendSynchronousRequest(pf::HttpRequest(pageUrl)); }).join();
    if (!result.succeeded() || result.statusCode() != 200) return "";
    const std::string html = result.body.toString();
    const std::string anchor = "id=\"" + id + "\" href=\"";
    size_t start = html.find(anchor);
    if (start == std::string::npos) return "";
    start += anchor.size();
    std::string href = html.substr(start, html.find('"', start) - start);
    for (size_t at; (at = href.find("&amp;")) != std::string::npos;) href.replace(at, 5, "&");
    return href;
}

// The person taps a link of the page the web view shows.
void tapLink(pf::WebView& web, const std::string& href) {
    const std::string tap = "document.getElementById('link').click()";
    pf::ScriptedPage page;
    page.navigationsOnEvaluate[tap] = {{href, pf::WebViewNavigationType::LinkClicked}};
    pf::ScriptedWebViewBackend::definePage(web.request().url(), page);
    web.stringByEvaluatingJavaScriptFromString(tap);
}

}  // namespace

// A Tencent Weibo account new to the server, all through the platform's stand-in: its authorize
// page's "授权" brings the token, the user id and the attempt's state; the server asks for a
// registration, the profile comes from the platform, the nickname screen registers the account.
// "拒绝" fails the attempt and the screen stays.
TEST_F(OpenLoginTest, TencentWeiboAuthorizeFlowRegistersANewAccount) {
    auto screen = JVLoginViewController::presentInContext(root(), false, false);
    fastForwardBy(1.0);
    auto nav = screen->navigationController();
    screen->tecentWeiboLogin();
    fastForwardBy(1.0);
    auto authorize = pf::cast<JVAuthorizeViewController>(nav->topViewController());
    ASSERT_TRUE(authorize);
    auto& web = *authorize->webview();
    const std::string page = web.request().url();
    ASSERT_EQ(page.rfind(portal()->origin() + "/cgi-bin/oauth2/authorize?", 0), 0u) << page;

    // Refused: the attempt fails with the error HUD, the page stays.
    const std::string deny = linkOnPeerPage(page, "deny");
    ASSERT_FALSE(deny.empty());
    tapLink(web, deny);
    runUntilIdle();
    EXPECT_EQ(hud().title, "登录失败");
    EXPECT_EQ(nav->topViewController(), authorize);
    EXPECT_FALSE(info().user());
    fastForwardBy(2.0);

    // Granted.
    const std::string allow = linkOnPeerPage(page, "allow");
    ASSERT_NE(allow.find("openid=tx_50001"), std::string::npos) << allow;
    tapLink(web, allow);
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_EQ(web.request().url(), page) << "the redirect itself is never loaded";
    auto nickname = pf::cast<JVUpdateNicknameViewController>(nav->topViewController());
    ASSERT_TRUE(nickname) << "101, then the platform's profile, then the nickname screen";
    EXPECT_EQ(nickname->loginModel()->type(), 1u);
    EXPECT_EQ(nickname->loginModel()->username(), "tx_50001");
    EXPECT_EQ(nickname->loginModel()->headImageUrl(), portal()->origin() + "/static/avatars/120");
    EXPECT_EQ(nickname->nicknameTextField()->text(), "腾讯来客");
    nickname->nicknameTextField()->setText("微博老玩家");
    nickname->confirmButtonPressed();
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_FALSE(root()->presentedViewController()) << "the whole login flow closed";
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->nickname(), "微博老玩家");
    EXPECT_EQ(info().user()->loginType(), 1);
    pf::ScriptedWebViewBackend::clearPages();
}

// With the Sina Weibo application at hand the login screen hands the authorization to it and
// pushes nothing; the application's answer comes back as an opened URL. Only a pending sign-on
// answered by that application counts; a cancel there is silent, other refusals show the HUD, and
// a token signs the account in.
TEST_F(OpenLoginTest, SinaSingleSignOnFromTheLoginScreen) {
    std::vector<std::string> handedOver;
    auto& app = pf::Application::sharedApplication();
    app.registerURLScheme("sinaweibosso", [&](const pf::Url& url) {
        handedOver.push_back(url.absoluteString());
        return true;
    });
    struct Unregister {
        ~Unregister() { pf::Application::sharedApplication().unregisterURLScheme("sinaweibosso"); }
    } unregister;
    auto answer = [](const std::string& url, const std::string& sender) {
        pf::NotificationCenter::defaultCenter().post(kNotificationOfSSOLogin, pf::Value(),
                                                     pf::Dictionary{{"url", url}, {"sourceApplication", sender}});
    };
    auto screen = JVLoginViewController::presentInContext(root(), false, false);
    fastForwardBy(1.0);
    auto nav = screen->navigationController();

    const std::string granted = "jova_cc://sso?access_token=sina-token-20001&expires_in=7776000&uid=sina_20001";
    const struct {
        const char* name;
        std::string url;
        const char* sender;
        const char* hud;  // what shows afterwards
    } refusals[] = {
        {"cancelled in the Sina application", "jova_cc://sso?sso_error_user_cancelled=1", "com.sina.weibo", ""},
        {"invalid parameters", "jova_cc://sso?sso_error_invalid_params=1", "com.sina.weibo", "登录失败"},
        {"an error code", "jova_cc://sso?error_code=21330", "com.sina.weibohd", "登录失败"},
        {"a token from another application", granted, "com.example.other", ""},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        handedOver.clear();
        screen->sinaWeiboLogin();
        runUntilIdle();
        ASSERT_EQ(handedOver.size(), 1u);
        const std::string& sso = handedOver[0];
        EXPECT_EQ(sso.rfind("sinaweibosso://login?", 0), 0u) << sso;
        EXPECT_NE(sso.find("callback_uri=jova_cc"), std::string::npos) << sso;
        EXPECT_NE(sso.find("redirect_uri=https"), std::string::npos) << sso;
        EXPECT_EQ(nav->topViewController(), screen) << "no authorize page";
        answer(c.url, c.sender);
        runUntilIdle();
        EXPECT_EQ(hud().title, c.hud);
        EXPECT_FALSE(info().user());
        fastForwardBy(2.0);
    }
    // The token reaches the server as the Sina Weibo account's password; the flow closes.
    screen->sinaWeiboLogin();
    answer(granted, "com.sina.weibo");
    EXPECT_EQ(hud().message, "登录中...");
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_FALSE(root()->presentedViewController());
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->userId(), "10006");
    EXPECT_EQ(info().user()->loginType(), 2);
}
