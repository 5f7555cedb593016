// Sharing an info: a picture album of the album tool, opened in the album viewer, shared from its
// tool bar's share board. Tencent Weibo first asks to bind an account (the portal's stand-in of
// the service hands the token back); the compose screen then posts the album's title with its
// short link to the stand-in, which keeps the post. A second share goes straight to the compose
// screen with the bound account, also after a restart; the mail share opens the mail composer
// with the album's name, text and link; WeChat moments (a stand-in client) answers with a success.
#include <gtest/gtest.h>

#include "account/sns/JVAuthorizeWebViewController.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "pf/foundation/Url.h"
#include "pf/ui/MailComposeViewController.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "portal/SnsPeers.h"
#include "share/Messenger/OpenApiServices.h"
#include "tools/grid/K6ToolView.h"

namespace {

constexpr const char* kAlbumTool = "t13";  // the seed's album tool, on the grid's second page

// No browser runs here: the binding screen's page (the portal's stand-in of Tencent Weibo, which
// sends the browser straight back to the callback with a token and the request's state) is
// answered by the stand-in itself and loaded again, as a browser would follow its redirect.
void followTheBindingPage(journey::Journey& j) {
    auto binding = j.top<JVAuthorizeWebViewController>();
    j.check("the binding screen is on top", binding != nullptr);
    const std::string url = binding->authorizeWebView()->request().url();
    const pf::Url authorize(url);
    pf::Dictionary params;
    for (const auto& item : authorize.queryItems()) params.set(item.name, item.value.value_or(""));
    const std::string prefix = j.portal().origin() + "/sns/tencent";
    j.check("the binding page is the stand-in's", url.rfind(prefix, 0) == 0);
    portal::SnsPeers standIn;
    auto answer = standIn.handle("tencent", authorize.path().substr(std::string("/sns/tencent").size()), params, 0,
                                 j.portal().origin());
    j.check("the stand-in sends the browser back", answer.status == 302 && !answer.location.empty());
    pf::ScriptedPage page;
    page.navigationsOnLoad = {{answer.location}};
    pf::ScriptedWebViewBackend::definePage(url, page);
    binding->authorizeWebView()->reload();
    j.settle();
}

// A share target of the board: its round button, above the name under it.
void tapShareTarget(journey::Journey& j, const std::string& name) {
    auto label = j.findText(name);
    j.check("the board offers " + name, label != nullptr);
    j.tapIn(*label, {label->bounds().size.width / 2, -26});
}

}  // namespace

TEST(Journey, Sharing) {
    journey::Device device("sharing");
    device.start([](journey::Journey& j) {
        // The messengers of this desktop are stand-ins, as scripts/run has them.
        auto weixin = pf::make<StandInMessenger>(StandInMessenger::Kind::Weixin);
        OpenApiServices::setMessengers(weixin, pf::make<StandInMessenger>(StandInMessenger::Kind::QQ));
        journey::signInFromFirstStart(j);
        j.tap(journey::toolIconWithId(j, kAlbumTool));
        j.see("JVToolAlbumViewController", {"现场"});
        journey::tapRow(j, 0);
        j.see("JVAlbumViewController");
        // The tool bar's share button: the share board.
        journey::tapToolbar(j, "分享");
        j.see("JVAlbumViewController", {"腾讯微博", "邮件", "复制链接"});

        // Tencent Weibo is not bound: its binding page first, then the compose screen.
        tapShareTarget(j, "腾讯微博");
        j.see("JVAuthorizeWebViewController");
        followTheBindingPage(j);
        j.see("JVShareToSNSViewController", {"分享到腾讯微博", "发送", "推荐：现场·决赛场馆外景图集"});
        j.tap("发送");
        j.glance("JVAlbumViewController", {"分享成功"}, [&] {
            auto posts = j.portal().snsPosts();
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0].service, "tencent");
            const std::string text = pf::Value(posts[0].params)["content"].stringValue();
            EXPECT_NE(text.find("推荐：现场·决赛场馆外景图集"), std::string::npos) << text;
            EXPECT_NE(text.find("https://t.k5community.example/"), std::string::npos) << text;
            EXPECT_EQ(pf::Value(posts[0].params)["access_token"].stringValue(), "tencent-token-1");
            // The binding went to the portal with the user's accounts.
            EXPECT_EQ(j.query("SELECT * FROM sns_bindings WHERE user_id='10001'").size(), 1u);
        });
        j.wait(3);

        // Bound now: the next share goes straight to the compose screen; cancelled there.
        journey::tapToolbar(j, "分享");
        j.see("JVAlbumViewController", {"腾讯微博"});
        tapShareTarget(j, "腾讯微博");
        j.see("JVShareToSNSViewController", {"分享到腾讯微博"});
        j.tap("取消");
        j.see("JVAlbumViewController", {}, [&] { EXPECT_EQ(j.portal().snsPosts().size(), 1u); });

        // By mail: the composer holds the album's name, text and link; sent from there.
        journey::tapToolbar(j, "分享");
        tapShareTarget(j, "邮件");
        j.see("MailScreen", {"推荐：现场·决赛场馆外景图集"});
        j.tap("发送");
        j.see("JVAlbumViewController", {}, [&] {
            const auto& sent = pf::MailComposeViewController::sentMessages();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].subject, "推荐：现场·决赛场馆外景图集");
            EXPECT_TRUE(sent[0].bodyIsHTML);
            EXPECT_NE(sent[0].body.find("现场·决赛场馆外景图集。星港图库"), std::string::npos);
            EXPECT_NE(sent[0].body.find("/information/k5community/"), std::string::npos);
        });

        // To WeChat moments: the client takes the message and comes back to the application on
        // its own scheme with the answer, which the board reports as a success.
        journey::tapToolbar(j, "分享");
        tapShareTarget(j, "朋友圈");
        j.glance("JVAlbumViewController", {"分享成功"}, [&] {
            ASSERT_EQ(weixin->sentMessages().size(), 1u);
            EXPECT_EQ(weixin->sentMessages()[0].scene, 1);
            EXPECT_EQ(weixin->sentMessages()[0].title, "推荐：现场·决赛场馆外景图集");
        });
        OpenApiServices::setMessengers(nullptr, nullptr);
    });
    // The binding outlives the start: the next share goes straight to the compose screen.
    device.start([](journey::Journey& j) {
        j.see("JVCoverViewController");
        journey::swipeCoverAway(j);
        j.tap(journey::toolIconWithId(j, kAlbumTool));
        journey::tapRow(j, 0);
        journey::tapToolbar(j, "分享");
        tapShareTarget(j, "腾讯微博");
        j.see("JVShareToSNSViewController", {"分享到腾讯微博", "推荐：现场·决赛场馆外景图集"});
    });
}
