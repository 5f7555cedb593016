/*
 * Drives OpenSns_Tencent against the local test server. A callback page carrying a token makes the
 * platform fetch the open id, in JSONP or plain JSON form, and then the profile before it binds.
 * Shares are cut to their limits, a local picture is uploaded before the share that uses it, and
 * picture paths outside the share folder are refused. Reply codes are mapped to events and to
 * whether the binding survives.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/Text.h"
#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/OAuth2/OpenSns_Tencent.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

class QQConnect : public PlatformTest<OpenSns_Tencent> {
protected:
    // The account row is type 9 with a registered callback that is a bare host. The fixture holds
    // token ct and open id OID.
    QQConnect() : PlatformTest({9, "腾讯开放社区", "ak", "as", "https://qzone.site.test", true}, "ct", "OID") {}
    void pointHostsAtServer() override { hosts.pointServiceAt("ShareQQConnectApiBase", server.baseUrl()); }
};

TEST_F(QQConnect, TokenThenOpenIdThenProfile) {
    // Both forms of the open-id reply must give the same outcome, so the whole flow runs twice
    // from a cleared store and factory.
    for (const char* openIdReply : {"callback( {\"client_id\":\"ak\",\"openid\":\"O1\"} );", "{\"openid\":\"O1\"}"}) {
        events.list.clear();
        server.clearRequests();
        OpenDataManager::instance(std::string("me"))->clear();
        OpenPlatformFactory::instance().reset();
        server.respond("/oauth2.0/me", {.body = openIdReply});
        server.respond("/user/get_user_info", {.body = R"({"ret":0,"nickname":"Ivy","figureurl":"https://f/1"})"});
        auto p = platform(false);
        // The callback continues the registered host with "/#", so the factory accepts it, and the
        // token T9 is read from the fragment.
        EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
            9, callbackOfPage(*p, events, "https://qzone.site.test/#access_token=T9&expires_in=7")));
        ASSERT_TRUE(events.waitFor(2)) << openIdReply;
        // Binding is announced first. Login waits for both the open-id and profile replies, and
        // the profile request carries the open id and the app key.
        EXPECT_EQ(events.list, (std::vector<std::string>{"Notification_Opt_BindOk:9", "login:9"}));
        EXPECT_EQ(server.requestsTo("/oauth2.0/me").at(0).param("access_token"), "T9");
        auto info = server.requestsTo("/user/get_user_info").at(0);
        EXPECT_EQ(info.param("openid"), "O1");
        EXPECT_EQ(info.param("oauth_consumer_key"), "ak");
        auto stored = OpenDataManager::instance(std::string("me"))->getAccountInfo(9);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->uid, "O1");
        EXPECT_EQ(stored->imageUrl, "https://f/1");
    }
}

TEST_F(QQConnect, ShareLimitsAndChecks) {
    server.respond("/share/add_share", {.body = R"({"ret":0})"});
    auto p = platform();
    std::string comment(50, 'c'), summary(100, 's');
    // A 50-character comment and a 100-character summary are cut to 35 and 75. A Text that is not
    // a local picture path goes out as images unchanged and starts no upload.
    p->PostShareTitle(std::string("T"), std::string("https://l"), std::string("S"), std::string("https://f"), comment,
                      summary, OpenSns_Tencent::Text("see https://img/1.jpg"));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:9:13");
    auto share = server.requestsTo("/share/add_share").at(0);
    EXPECT_EQ(share.param("comment"), std::string(35, 'c'));
    EXPECT_EQ(share.param("summary"), std::string(75, 's'));
    EXPECT_EQ(share.param("images"), "see https://img/1.jpg");
    EXPECT_EQ(share.param("openid"), "OID");
    EXPECT_EQ(server.requestsTo("/photo/upload_pic").size(), 0u);

    events.list.clear();
    // An empty third argument fails at once with -3. The unbound platform then reports an unbind
    // notification before its -9 error.
    p->PostShareTitle(std::string("T"), std::string("u"), std::nullopt, std::string("f"), std::nullopt, std::nullopt,
                      OpenSns_Tencent::Text());
    auto unbound = platform(false);
    unbound->clearAuthInfo();
    unbound->setObserver(observer);
    unbound->PostShareTitle(std::string("T"), std::string("u"), std::string("S"), std::string("f"), std::nullopt,
                            std::nullopt, OpenSns_Tencent::Text());
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:9:14:-3:参数错误", "Notification_Opt_UnbindOk:9",
                                                     "error:9:13:-9:未登录"}));
}

TEST_F(QQConnect, LocalPictureIsUploadedFirst) {
    server.respond("/photo/upload_pic",
                   {.body = R"({"ret":0,"large_url":"https://img/L","small_url":"https://img/S"})"});
    server.respond("/share/add_share", {.body = R"({"ret":0})"});
    // A picture inside the share folder is accepted, and the share is held until the upload
    // returns.
    std::string path = OpenPlatformUtils::shareFolder() + "/pic.jpg";
    ASSERT_TRUE(pf::FileManager::writeFile(path, std::string_view("JPEGDATA")));
    auto p = platform();
    p->PostShareTitle(std::string("T"), std::string("https://l"), std::string("S"), std::string("https://f"),
                      std::nullopt, std::nullopt, OpenSns_Tencent::Text(path));
    EXPECT_TRUE(p->isPostContentHold());
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list, (std::vector<std::string>{"success:9:18", "success:9:13"}));
    auto upload = server.requestsTo("/photo/upload_pic").at(0);
    ASSERT_TRUE(upload.part("picture"));
    EXPECT_EQ(upload.part("picture")->content, "JPEGDATA");
    // Whatever the local file name, the upload sends the file as 1.jpg titled me.jpg. The large
    // URL becomes the share's images and the small one is kept on the platform.
    EXPECT_EQ(upload.part("picture")->filename, "1.jpg");
    EXPECT_EQ(upload.part("title")->content, "me.jpg");
    EXPECT_EQ(server.requestsTo("/share/add_share").at(0).param("images"), "https://img/L");
    EXPECT_EQ(p->smallUrl(), "https://img/S");
}

TEST_F(QQConnect, LocalPicturesOnlyFromTheShareFolder) {
    std::string outside = pf::Sandbox::tmpPath() + "/secret.jpg";
    ASSERT_TRUE(pf::FileManager::writeFile(outside, std::string_view("SECRET")));
    std::string climbing = OpenPlatformUtils::shareFolder() + "/../secret.jpg";
    std::string link = OpenPlatformUtils::shareFolder() + "/link.jpg";
    std::filesystem::create_symlink(outside, link);
    auto p = platform();
    // Each path is refused before any request: a file outside the folder, a path climbing out with
    // "..", a symbolic link inside the folder that points outside, and a file that does not exist.
    for (const std::string& path : {outside, climbing, link, OpenPlatformUtils::shareFolder() + "/missing.jpg"}) {
        events.list.clear();
        p->PostShareTitle(std::string("T"), std::string("https://l"), std::string("S"), std::string("https://f"),
                          std::nullopt, std::nullopt, OpenSns_Tencent::Text(path));
        EXPECT_EQ(events.list, std::vector<std::string>{"error:9:14:-3:参数错误"}) << path;
    }
    // Not a single request reached the server for any of the four paths.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QQConnect, ErrorReplies) {
    const struct {
        int status;
        const char* body;
        const char* event;
        bool staysBound;
    } cases[] = {
        {200, R"({"ret":-6,"msg":"bad"})", "error:9:13:-12:包含敏感词汇", true},
        {200, R"({"ret":-23})", "error:9:13:-21:token失效", false},
        {200, R"({"ret":3})", "error:9:13:-1:其他错误", true},
        {200, R"({"ret":""})", "error:9:13:-1:返回结果解析错误", true},
        {500, R"({"ret":0})", "error:9:13:-5:参数错误", true},
        {200, "callback( {\"ret\":0} );", "success:9:13", true},
    };
    // ret -6 and ret -23 map to their own codes, and -23 also unbinds. Any other non-zero ret
    // gives -1, while a ret that is not a number is a parse error. Status 500 gives -5 even with
    // ret 0, and a reply wrapped in callback( ) is unwrapped.
    for (const auto& c : cases) {
        events.list.clear();
        server.respond("/share/add_share", {.status = c.status, .body = c.body});
        auto p = platform();
        p->PostShareTitle(std::string("T"), std::string("u"), std::string("S"), std::string("f"), std::nullopt,
                          std::nullopt, OpenSns_Tencent::Text());
        // Losing the binding adds an unbind notification ahead of the error, so two events are
        // awaited and the error is the last.
        ASSERT_TRUE(events.waitFor(c.staysBound ? 1 : 2)) << c.body;
        EXPECT_EQ(events.list.back(), c.event) << c.status << c.body;
        EXPECT_EQ(p->authorized(), c.staysBound) << c.body;
    }
}

}  // namespace
