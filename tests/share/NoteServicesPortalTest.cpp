// The two note services end to end against the portal's stand-ins: binding through the callback
// address, the profile or user, and a saved note that the stand-in holds.
#include <gtest/gtest.h>

#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"
#include "share/OpenPlatform/Mojian/OpenNote_Mojian.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/base/ServiceAddress.h"
#include "support/share/PlatformTest.h"
#include "support/portal/RunningPortal.h"

using namespace sharetest;

namespace {

class NoteServicesPortal : public ::testing::Test {
protected:
    void SetUp() override {
        OpenPlatformFactory::setUid(std::string("notes"));
        std::vector<agentItemInfo> table(10);
        table[8] = {8, "墨笺", "mk", "ms", "app://mojian/callback", false};
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        OpenPlatformFactory::instance().LoadSinglePlatform(10, {10, "印象笔记", "ek", "es", "", false});
        OpenPlatformFactory::instance().reset();
    }
    void TearDown() override {
        NoteServiceSession::sharedSession()->logout();
        for (int id : {8, 10}) OpenDataManager::instance(std::string("notes"))->deleteAccount(id);
        OpenPlatformFactory::instance().LoadSinglePlatform(10, agentItemInfo{});
        OpenPlatformFactory::instance().reset();
        hosts_.restore();
    }
    template <class P>
    pf::Ref<P> platform(int id) {
        auto p = pf::cast<P>(OpenPlatformFactory::instance().getOpenPlatformInstance(id));
        p->setObserver(observer);
        return p;
    }

    pftest::RunningPortal portal;
    pftest::ScopedConfiguration hosts_;
    Events events;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(events);
};

TEST_F(NoteServicesPortal, AMojianNoteWithItsPicture) {
    hosts_.pointServiceAt("ShareMojianApiBase", portal->origin() + "/sns/mojian");
    OpenPlatformFactory::instance().reset();
    auto p = platform<OpenNote_Mojian>(8);
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_TRUE(
        pf::text::hasPrefix(events.list.at(0), "authorize:" + portal->origin() + "/sns/mojian/oauth/authorize?"));
    events.list.clear();
    ASSERT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
        8, "app://mojian/callback?oauth_token=mojian-request&oauth_verifier=mojian-verifier"));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "login:8");
    EXPECT_EQ(p->accountInfo()->nickName, "墨笺卡友");
    EXPECT_EQ(p->defaultNotebookPath(), "/nb/1");

    events.list.clear();
    p->PostContent(std::optional<std::string>("卡牌笔记"), std::optional<std::string>("标题"),
                   std::optional<pf::Data>(pf::Data::fromString("JPEGBYTES")), std::nullopt);
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list, (std::vector<std::string>{"success:8:18", "success:8:13"}));
    auto posts = portal->snsPosts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].pictureBytes, 9u);
    EXPECT_EQ(posts[1].path, "/yws/open/note/create.json");
    EXPECT_EQ(posts[1].params["content"].stringValue(),
              "<img src=\"" + portal->origin() + "/static/avatars/a1\"alt=\"1.jpg\" /><br />卡牌笔记");
}

TEST_F(NoteServicesPortal, AnEvernoteNoteThroughTheSession) {
    const std::string origin = portal->origin();
    hosts_.pointServiceAt("ShareEvernoteChinaHost", origin.substr(origin.find("://") + 3) + "/sns/evernote");
    OpenPlatformFactory::instance().reset();
    auto p = platform<OpenNote_Evernote>(10);
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "authorize:" + origin + "/sns/evernote/OAuth.action?oauth_token=evernote-request");
    events.list.clear();
    ASSERT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
        10, "en-ek://response?oauth_token=evernote-request&oauth_verifier=evernote-verifier"));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "login:10");
    EXPECT_EQ(p->accountInfo()->nickName, "k5cardfan");

    events.list.clear();
    p->PostContent(std::optional<std::string>("<div><p>卡牌</p></div>"), std::optional<std::string>("印象"),
                   std::nullopt, std::optional<std::string>("https://k5/i/1"));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:10:13");
    auto posts = portal->snsPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].params["title"].stringValue(), "印象");
    EXPECT_NE(posts[0].params["content"].stringValue().find("卡牌"), std::string::npos);
}

}  // namespace
