// The maker's note service against the test server: attachment upload before the note, the
// multipart note with its OAuth header, one clock synchronisation per note and per
// authorisation, the error table, the profile and the notebook lookup.
#include <gtest/gtest.h>

#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/Mojian/OpenNote_Mojian.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

class Mojian : public PlatformTest<OpenNote_Mojian> {
protected:
    // Platform id 8; as the tests pair them, a note reports under 13, an attachment upload under
    // 18, a refused post under 14, a refused list under 17 and authorisation under 1.
    Mojian() : PlatformTest({8, "墨笺", "mk", "ms", "app://mojian", false}, BoundAccount{"AT", "AS", "", "墨笺卡友"}) {}
    void pointHostsAtServer() override { hosts.pointServiceAt("ShareMojianApiBase", server.baseUrl()); }
    static std::string part(const pftest::RecordedRequest& r, const std::string& name) {
        auto* p = r.part(name);
        return p ? p->content : "<none>";
    }
};

TEST_F(Mojian, AnAttachmentIsUploadedFirstAndBecomesTheNotesImageReference) {
    // The upload answer's url holds & and quotes, to show how it is escaped once it lands in the
    // note's img tag.
    server.respond("/yws/open/resource/upload.json", {.body = R"({"url":"https://res.example/a.jpg?x=1&y=\"2\""})"});
    server.respond("/yws/open/note/create.json", {.body = "{}"});
    auto p = platform();
    p->PostContent(std::optional<std::string>("卡牌正文"), std::optional<std::string>("标题"),
                   std::optional<pf::Data>(pf::Data::fromString("JPEG")), std::optional<std::string>("https://k5/i/1"));
    ASSERT_TRUE(events.waitFor(2));
    // Two events in this order: the upload's success under 18 first, then the note's under 13.
    EXPECT_EQ(events.list, (std::vector<std::string>{"success:8:18", "success:8:13"}));

    auto upload = server.requestsTo("/yws/open/resource/upload.json").at(0);
    EXPECT_EQ(part(upload, "file"), "JPEG");
    // The attachment goes up as the part file, named img.jpg, in a request signed with consumer
    // key mk and token AT.
    EXPECT_EQ(upload.part("file")->filename, "img.jpg");
    const std::string auth = upload.header("Authorization");
    EXPECT_TRUE(pf::text::hasPrefix(auth, "OAuth ")) << auth;
    for (const char* key : {"oauth_consumer_key=\"mk\"", "oauth_token=\"AT\"", "oauth_signature=\""})
        EXPECT_NE(auth.find(key), std::string::npos) << key << " in " << auth;

    auto note = server.requestsTo("/yws/open/note/create.json").at(0);
    // The uploaded url is HTML-escaped into the img src (&amp;, &quot;), followed by a line break
    // and the note text.
    EXPECT_EQ(part(note, "content"),
              "<img src=\"https://res.example/a.jpg?x=1&amp;y=&quot;2&quot;\"alt=\"1.jpg\" /><br />卡牌正文");
    EXPECT_EQ(part(note, "title"), "标题");
    EXPECT_EQ(part(note, "source"), "https://k5/i/1");
    // The note request itself carries no file part.
    EXPECT_EQ(note.part("file"), nullptr);
    // The form fields are not signed: the header holds only the OAuth values.
    EXPECT_EQ(note.header("Authorization").find("content"), std::string::npos);
    // The platform keeps the raw, unescaped url.
    EXPECT_EQ(p->uploadFileRetUri(), "https://res.example/a.jpg?x=1&y=\"2\"");
}

TEST_F(Mojian, TheFieldsEndAtTheFirstMissingOneAndRefusalsComeBeforeSending) {
    server.respond("/yws/open/note/create.json", {.body = "{}"});
    auto p = platform();
    // No title is given, so the source is left out as well, although it was passed.
    p->PostContent(std::optional<std::string>("只有正文"), std::nullopt, std::nullopt,
                   std::optional<std::string>("https://k5/i/1"));
    ASSERT_TRUE(events.waitFor(1));
    auto note = server.requestsTo("/yws/open/note/create.json").at(0);
    EXPECT_EQ(part(note, "content"), "只有正文");
    EXPECT_EQ(note.part("title"), nullptr);
    EXPECT_EQ(note.part("source"), nullptr);

    events.list.clear();
    // No text: refused with -3 before any request; once unbound, both the post and the upload are
    // refused with -9, each under its own number.
    p->PostContent(std::nullopt, std::optional<std::string>("标题"), std::nullopt, std::nullopt);
    unbind();
    platform(false)->PostContent(std::optional<std::string>("正文"), std::nullopt, std::nullopt, std::nullopt);
    platform(false)->UploadAttachment(pf::Data::fromString("JPEG"));
    EXPECT_EQ(events.list,
              (std::vector<std::string>{"error:8:14:-3:参数错误", "error:8:14:-9:未登录", "error:8:18:-9:未登录"}));
}

TEST_F(Mojian, ARefusedClockIsAskedOfTheServiceOncePerNote) {
    struct Case {
        int refusals;
        std::vector<std::string> events;
        size_t creates;
    };
    // One refusal: the clock is fetched once and the second create succeeds. Five refusals: the
    // clock is still fetched once, the second create is refused as well and the post ends with -1,
    // so both cases make exactly two creates.
    for (const Case& c : {Case{1, {"success:8:13"}, 2}, Case{5, {"error:8:13:-1:时间戳错误"}, 2}}) {
        SCOPED_TRACE(c.refusals);
        server.clearRequests();
        events.list.clear();
        int refused = 0;
        // The handler refuses the first c.refusals creates with error 1004, counting calls in a
        // captured counter.
        server.respond("/yws/open/note/create.json", [&](const pftest::RecordedRequest&) {
            if (refused++ < c.refusals) return pftest::ScriptedResponse{.status = 500, .body = R"({"error":1004})"};
            return pftest::ScriptedResponse{.body = "{}"};
        });
        server.respond("/oauth/time", {.body = R"({"oauth_timestamp":2000000000})"});
        auto p = platform();
        p->PostContent(std::optional<std::string>("正文"), std::optional<std::string>("标题"), std::nullopt,
                       std::nullopt);
        ASSERT_TRUE(events.waitFor(1));
        EXPECT_EQ(events.list, c.events);
        EXPECT_EQ(server.requestsTo("/oauth/time").size(), 1u);
        auto creates = server.requestsTo("/yws/open/note/create.json");
        ASSERT_EQ(creates.size(), c.creates);
        // The second attempt is signed with the service's clock and carries the same note.
        EXPECT_NE(creates[1].header("Authorization").find("oauth_timestamp=\"20000000"), std::string::npos)
            << creates[1].header("Authorization");
        EXPECT_EQ(part(creates[1], "content"), "正文");
    }
}

TEST_F(Mojian, AuthorisationPageIsMobileAndARefusedClockIsSynchronisedOnce) {
    server.respond("/oauth/request_token",
                   {.body = "oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true"});
    auto p = platform(false);
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    // The authorisation page address is reported with display=mobile appended.
    EXPECT_TRUE(pf::text::hasSuffix(events.list.at(0), "&display=mobile")) << events.list.at(0);
    EXPECT_TRUE(
        pf::text::hasPrefix(events.list.at(0), "authorize:" + server.baseUrl() + "/oauth/authorize?oauth_token=RT"));

    events.list.clear();
    server.clearRequests();
    // A 401 with timestamp_refused makes the request-token call repeat once after one clock fetch;
    // the second 401 ends in -3 with the text OAuth Error.
    server.respond("/oauth/request_token", {.status = 401, .body = "oauth_problem=timestamp_refused"});
    server.respond("/oauth/time", {.body = R"({"oauth_timestamp":2000000000})"});
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:8:1:-3:OAuth Error"}));
    EXPECT_EQ(server.requestsTo("/oauth/time").size(), 1u);
    EXPECT_EQ(server.requestsTo("/oauth/request_token").size(), 2u);
}

TEST_F(Mojian, ErrorRepliesMapToCodesAndAnOAuthErrorUnbinds) {
    struct Case {
        std::string body;
        std::string event;
    };
    // 225 maps to -3, 1002 to -4 and 250 to -5; a reply without an error field is a parse error,
    // and any other number gives -1 with a generic text.
    for (const Case& c :
         {Case{R"({"error":225})", "error:8:13:-3:参数错误"}, Case{R"({"error":1002})", "error:8:13:-4:OAuth Error"},
          Case{R"({"error":250})", "error:8:13:-5:操作错误"},
          Case{R"({"message":"x"})", "error:8:13:-1:返回结果解析错误"},
          Case{R"({"error":7})", "error:8:13:-1:其他错误"}}) {
        SCOPED_TRACE(c.body);
        events.list.clear();
        server.respond("/yws/open/note/create.json", {.status = 500, .body = c.body});
        auto p = platform();
        p->PostContent(std::optional<std::string>("正文"), std::nullopt, std::nullopt, std::nullopt);
        ASSERT_TRUE(events.waitFor(1));
        EXPECT_EQ(events.list.back(), c.event);
        // Only the -4 case leaves the platform unbound.
        EXPECT_EQ(p->authorized(), c.event.find(":-4:") == std::string::npos);
    }
}

TEST_F(Mojian, ProfileAndNotebookLookup) {
    auto p = platform();
    // The user info handler reports success and sets the same fixed nickname whatever the reply
    // holds, even text that is not JSON or a reply with only an id.
    EXPECT_TRUE(p->OnUserInfoRet("not json"));
    EXPECT_EQ(p->accountInfo()->nickName, "墨笺云笔记");
    EXPECT_TRUE(p->OnUserInfoRet(R"({"id":3})"));
    EXPECT_EQ(p->accountInfo()->nickName, "墨笺云笔记");
    // No notebook is known before GetList.
    EXPECT_TRUE(p->defaultNotebookPath().empty());

    // GetList(2) reads all notebooks, takes the first path as the default and then lists that
    // notebook in a signed request; it reports two events.
    server.respond("/yws/open/notebook/all.json", {.body = R"([{"path":"/nb/默认 1"},{"path":"/nb/2"}])"});
    server.respond("/yws/open/notebook/list.json", {.body = R"(["/nb/默认 1/n1"])"});
    p->GetList(2);
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(p->defaultNotebookPath(), "/nb/默认 1");
    auto list = server.requestsTo("/yws/open/notebook/list.json");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].param("notebook"), "/nb/默认 1");
    EXPECT_NE(list[0].header("Authorization").find("oauth_signature="), std::string::npos);

    events.list.clear();
    p->GetList(3);
    // GetList(3) is refused at once, without waiting, with -3 under 17.
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:8:17:-3:参数错误"}));
}

}  // namespace
