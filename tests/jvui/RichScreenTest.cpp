// The rich screen base with a recording router and a scripted player: the mobile-network video
// matrix with its statistics, audio play / pause / play, a picture opening the viewer at the
// 320-wide preview, the tool-link flow (bad links, failed details, query pieces, unsafe pages),
// its phases, and a second tap while the detail request runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>

#include "ScreenDoubles.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "model/JVTool.h"
#include "model/JVToolServices.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/Reachability.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/AlertView.h"
#include "support/base/Installed.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/Escaped.h"
#include "ui/JVRichViewController.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// An empty subclass, so the base controller is made and pushed as the screens built on it are.
class RichScreen : public JVRichViewController {};

// Stub tool services: the folder check answers with unpacked, which PhaseTable sets per case; the
// other calls do nothing.
class Folders : public JVToolServices {
public:
    bool unpacked = true;
    void updateLocalToolState(const std::string&, int32_t) override {}
    void upgradeDidFinish(const pf::Ref<JVTool>&) override {}
    bool isDirExistForUrlFile(const std::string&, const std::string&) override { return unpacked; }
};

// The rich screen pushed as the screens built on it are, against the scripted server.
class RichScreenTest : public pftest::ScreenTest {
protected:
    RichScreenTest() : ScreenTest(pftest::ScreenServer::Scripted) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // folders_ holds the installation of the stub as the current tool services until TearDown
        // resets it.
        folders_.emplace(&JVToolServices::install, &JVToolServices::current, folders);
        // Every log line is kept under linesMutex, which linesWith also takes while it counts.
        console_.emplace(pftest::everyLogLine, [this](std::string_view s) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(s);
        });
        // The title is set before the screen is shown.
        JV::setCustomTitle(*screen->navigationItem(), "资讯");
        show(screen);
    }
    void TearDown() override {
        // Leftover alerts are dismissed so the next test's alert() does not find them.
        for (auto& a : pf::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
        // The link's HUD, whose hiding is timed, goes with the test as the other screens' do.
        ZVSimpleHUD::hideAnimated(false);
        ScreenTest::TearDown();
        console_.reset();
        folders_.reset();
        // Network status and the cellular-play flag go back to their defaults, so cases that
        // change them do not leak into other tests.
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(true);
    }
    int linesWith(const std::string& part) {
        std::lock_guard lock(linesMutex);
        int n = 0;
        // Each line counts at most once, however often it contains part.
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> opened() {
        std::vector<std::string> out;
        for (const auto& o : doubles.router->opened) out.push_back(o.className);
        return out;
    }
    pf::Ref<pf::AlertView> alert() {
        auto all = pf::AlertView::visibleAlerts();
        // The newest alert is the last one in the list.
        return all.empty() ? nullptr : all.back();
    }
    void tapAlertButton(const std::string& title) { ASSERT_TRUE(pftest::pressAlertButton(ui(), title)) << title; }
    pf::Ref<JVTool> tool(const std::string& json) { return JVTool::toolWithDictionary(*pf::Json::parse(json)); }
    // The tool JSON is wrapped in a success envelope with resCode 0, under the data.tooldetail
    // key.
    void answerDetail(const std::string& toolJson) {
        server().respond("/tool/detail.json",
                         {.body = R"({"resCode":0,"resReason":"","data":{"tooldetail":)" + toolJson + "}}",
                          .contentType = "application/json"});
    }
    // True only when the loop went idle and the screen no longer reports a tool sync in progress.
    bool waitForDetail() { return runUntilIdle() && !screen->isSyncMyTool(); }

    jvuitest::Doubles doubles;
    pf::Ref<RichScreen> screen = pf::make<RichScreen>();
    std::shared_ptr<Folders> folders = std::make_shared<Folders>();
    std::optional<pftest::Installed> folders_;
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::optional<pftest::ConsoleSink> console_;
};

TEST_F(RichScreenTest, VideoOnEachNetworkWithItsStatistics) {
    const struct {
        pf::Reachability::Status network;
        bool allowed;
        const char* message;  // nullptr: no question
        const char* answer;
        bool plays;
    } cases[] = {
        {pf::Reachability::ReachableViaWiFi, true, nullptr, nullptr, true},
        {pf::Reachability::ReachableViaWWAN, true, "使用2G/3G网络会产生流量费，继续播放视频？", "继续播放", true},
        {pf::Reachability::ReachableViaWWAN, true, "使用2G/3G网络会产生流量费，继续播放视频？", "取消播放", false},
        {pf::Reachability::ReachableViaWWAN, false, "2G/3G网络会导致播放不流畅，请使用WiFi网络", "确定", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        doubles.router->opened.clear();
        pf::Reachability::shared().setStatus(c.network);
        ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(c.allowed);
        screen->videoDidSelectWithURL(pf::Url("https://video.example/v" + std::to_string(n) + ".mp4"));
        // The statistic is logged on selection, before any question, so the count grows by one in
        // every case, refusals included.
        EXPECT_EQ(linesWith("[Stat] VideoPlay"), ++n) << "recorded in every case";
        if (c.message) {
            ASSERT_TRUE(alert()) << c.message;
            EXPECT_EQ(alert()->message(), c.message);
            // n is 2 in the first cellular case; waiting 0.3 s lets the alert settle before the
            // screenshot.
            if (n == 2) {
                ui().advance(0.3);
                writeScreenshot("JVRichViewController-video-prompt");
            }
            tapAlertButton(c.answer);
        } else {
            EXPECT_FALSE(alert());
        }
        EXPECT_EQ(opened(), c.plays ? std::vector<std::string>{"JVPlayerViewController"} : std::vector<std::string>{})
            << n;
        if (c.plays && !doubles.router->opened.empty()) {
            const auto& p = doubles.router->opened.back();
            // The player is opened full screen, with the URL the screen stored as its current
            // video.
            EXPECT_EQ(pf::Value(p.parameters)["videoUrl"].stringValue(), screen->currentVideoURL().absoluteString());
            EXPECT_EQ(p.presentation, JVRouter::Presentation::FullScreen);
        }
    }
    // Live and recording plays have their own records.
    screen->playVideoWithURL(pf::Url("https://video.example/live"), "r1", nullptr, JVRichViewController::kLive);
    screen->playVideoWithURL(pf::Url("https://video.example/rec"), "r2", nullptr, JVRichViewController::kRecording);
    EXPECT_EQ(linesWith("[Stat] LivePlay"), 1);
    EXPECT_EQ(linesWith("[Stat] RecordPlay"), 1);
}

TEST_F(RichScreenTest, SameClipThreeTapsPlayPausePlay) {
    auto& player = *doubles.player;
    const pf::Url clip("https://audio.example/c.amr");
    // The first tap comes before the player reports any clip, so it starts. The second, on the
    // clip that is playing, pauses. The third, on the paused clip, starts again.
    screen->audioDidSelectWithURL(clip);
    player.url = clip.absoluteString();
    player.set(JVSoundPlayer::Playing, JVSoundPlayer::Audio, "正在播放语音");
    screen->audioDidSelectWithURL(clip);
    player.set(JVSoundPlayer::Paused, JVSoundPlayer::Audio, "暂停播放语音");
    screen->audioDidSelectWithURL(clip);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"start", "pause", "start"}));
}

TEST_F(RichScreenTest, PictureOpensTheViewerAtTheSizedPreview) {
    const std::string picture = server().url("/photos/a.jpg");
    screen->imageDidSelectWithURL(pf::Url(picture));
    pf::Ref<JVFullscreenImageViewer> viewer;
    for (const auto& w : pf::Window::windows())
        for (const auto& v : w->subviews())
            if (auto found = pf::cast<JVFullscreenImageViewer>(v)) viewer = found;
    ASSERT_TRUE(viewer);
    // The preview is the picture's URL rebuilt by Escaped for a 320-wide size with height 0; the
    // original keeps the URL as given.
    EXPECT_EQ(viewer->previewImageUrl(), Escaped::imageURLWithUnescapedString(picture, {320, 0})->absoluteString());
    EXPECT_EQ(viewer->originalImageUrl(), picture);
    viewer->hide();
    // Waiting 0.2 s lets the viewer's hiding finish before the gallery opens.
    ui().advance(0.2);

    // The full-size button opens the gallery over the screen, the screen as its delegate.
    screen->originalImageButtonPressedWithUrl(pf::Url(picture));
    ASSERT_EQ(opened(), std::vector<std::string>{"ZVGalleryViewController"});
    pf::Value params(doubles.router->opened.back().parameters);
    EXPECT_EQ(params["previewURL"].stringValue(), picture);
    EXPECT_EQ(params["originURL"].stringValue(), picture);
    // The screen itself is passed as the gallery's delegate; its download callback then logs the
    // picture-save statistic.
    EXPECT_EQ(params["delegate"].asObject(), screen);
    screen->galleryUrlDidDownload(*screen, "file:///tmp/saved.jpg");
    EXPECT_EQ(linesWith("[Stat] PictureSave"), 1);
}

TEST_F(RichScreenTest, NamesOpenTheirPagesByClassName) {
    screen->mentionDidSelectWithName("小明");
    screen->topicDidSelectWithName("新卡包");
    screen->subjectDidSelectWithName("炉石传说");
    // Each name opens its page by class name, with the name under its own parameter key and a push
    // presentation.
    EXPECT_EQ(opened(), (std::vector<std::string>{"JVUserViewController", "JVSquareHotTopic_InfoListViewController",
                                                  "JVSubjectViewController"}));
    EXPECT_EQ(pf::Value(doubles.router->opened[0].parameters)["nickname"].stringValue(), "小明");
    EXPECT_EQ(pf::Value(doubles.router->opened[1].parameters)["topicName"].stringValue(), "新卡包");
    EXPECT_EQ(pf::Value(doubles.router->opened[2].parameters)["subjectName"].stringValue(), "炉石传说");
    for (const auto& o : doubles.router->opened) EXPECT_EQ(o.presentation, JVRouter::Presentation::Push);
}

TEST_F(RichScreenTest, ToolLinkTable) {
    const char* installed = R"({"toolId":"42","isMyTool":true,"toolType":1,"lowestVersion":"0.1"})";
    // A case a row (a long one goes on in a second line); the formatter would give each field of a
    // long row a line of its own.
    // clang-format off
    const struct {
        const char* link;
        int status;        // of the detail reply
        const char* tool;  // the detail's tool, nullptr: failure reply
        const char* hud;   // nullptr: none
        bool opens;
        const char* page;
        pf::Dictionary params;
    } cases[] = {
        {"https://k5.example/nothing-here", 200, installed, "打开链接失败", false, "", {}},
        {"https://k5.example/tools/#42/rank.html?x=1", 500, nullptr, "获取工具信息失败", false, "", {}},
        {"https://k5.example/tools/#42/rank.html?a=1&broken&b=2", 200, installed, nullptr, true, "rank.html",
         {{"a", "1"}, {"b", "2"}}},
        {"https://k5.example/tools/#42/..?a=1", 200, installed, nullptr, true, "", {{"a", "1"}}},
        {"https://k5.example/tools/#42/%2E%2E%2Fsecret?a=1", 200, installed, nullptr, true, "", {{"a", "1"}}},
        {"https://k5.example/tools/#42/ra<b>.html?q=%22x%22", 200, installed, nullptr, true, "", {{"q", "%22x%22"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        doubles.router->opened.clear();
        // The previous case's HUD is hidden, so currentHUD can only be this case's.
        ZVSimpleHUD::hideAnimated(false);
        if (c.tool) answerDetail(c.tool);
        else server().respond("/tool/detail.json", {.status = c.status, .body = "down"});
        screen->toolLinkDidSelectWithURLString(c.link);
        waitForDetail();
        auto hud = ZVSimpleHUD::currentHUD();
        if (c.hud) {
            ASSERT_TRUE(hud) << c.link;
            std::vector<std::string> texts;
            // The HUD's text sits in nested views, so the walk gathers text from the whole
            // subtree.
            std::function<void(const pf::Ref<pf::View>&)> walk = [&](const pf::Ref<pf::View>& v) {
                if (auto t = pftest::UiDriver::textOf(*v); !t.empty()) texts.push_back(t);
                for (const auto& sub : v->subviews()) walk(sub);
            };
            walk(hud);
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.hud), texts.end()) << c.link;
        }
        EXPECT_EQ(!doubles.router->opened.empty(), c.opens) << c.link;
        if (!c.opens) continue;
        const auto& o = doubles.router->opened.back();
        EXPECT_EQ(o.className, "JVToolWebViewController");
        pf::Value p(o.parameters);
        EXPECT_EQ(p["page"].stringValue(), c.page) << c.link;
        EXPECT_EQ(*p["params"].asDictionary(), c.params) << c.link;
        EXPECT_EQ(p["tool"].as<JVTool>()->toolId(), "42");
    }
    // The tool id sent to the server is the "42" taken from the link's fragment.
    EXPECT_EQ(server().requestsTo("/tool/detail.json").front().param("toolId"), "42");
}

TEST_F(RichScreenTest, PhaseTable) {
    const std::string newer = "999.0";
    const struct {
        const char* name;
        bool guest;
        std::string toolJson;
        bool unpacked;
        const char* answer;  // to the version question; nullptr: no question
        bool opens;
    } cases[] = {
        {"guest, login-only", true, R"({"toolId":"1","isMyTool":true,"loginType":1,"toolType":1})", true, nullptr,
         false},
        {"signed in, login-only", false, R"({"toolId":"1","isMyTool":true,"loginType":1,"toolType":1})", true, nullptr,
         true},
        {"not installed", false, R"({"toolId":"2","isMyTool":false,"toolType":1})", true, nullptr, false},
        {"old client, go on", false, R"({"toolId":"3","isMyTool":true,"toolType":1,"lowestVersion":"999.0"})", true,
         "继续使用", true},
        {"old client, cancel", false, R"({"toolId":"3","isMyTool":true,"toolType":1,"lowestVersion":"999.0"})", true,
         "取消", false},
        {"package without folder", false, R"({"toolId":"4","isMyTool":true,"toolType":2})", false, nullptr, false},
        {"page without folder", false, R"({"toolId":"5","isMyTool":true,"toolType":1})", false, nullptr, true},
    };
    // A login type of 5 stands for a guest here and 1 for a signed-in user. Login-only tools
    // refuse guests. Tools not marked as the user's own do not open. A lowest version of 999.0
    // asks first. A type 2 tool needs its unpacked folder, while a type 1 tool opens without one.
    for (const auto& c : cases) {
        doubles.router->opened.clear();
        folders->unpacked = c.unpacked;
        auto t = tool(c.toolJson);
        if (c.guest) {
            auto guest = pf::make<JVUser>();
            guest->setLoginType(5);
            ApiServices::currentRunInfo().setUser(guest);
        } else {
            auto user = pf::make<JVUser>();
            user->setLoginType(1);
            user->setUserId("u1");
            ApiServices::currentRunInfo().setUser(user);
        }
        // This call takes the tool directly, with no detail request. The page and parameters must
        // pass through unchanged.
        screen->toolLinkDidSelectWithTool(t, "index.html", {{"k", "v"}}, 0);
        if (c.answer) {
            ASSERT_TRUE(alert()) << c.name;
            EXPECT_EQ(alert()->message(), "客户端版本过低，请升级客户端再使用。");
            // Nothing opens before the question is answered.
            EXPECT_TRUE(doubles.router->opened.empty()) << "asks first";
            tapAlertButton(c.answer);
        }
        EXPECT_EQ(!doubles.router->opened.empty(), c.opens) << c.name;
        if (c.opens) {
            pf::Value p(doubles.router->opened.back().parameters);
            EXPECT_EQ(p["page"].stringValue(), "index.html") << c.name;
            EXPECT_EQ(p["params"]["k"].stringValue(), "v") << c.name;
        }
    }
    // The user is cleared so the last case's user does not carry over.
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(RichScreenTest, ASecondTapDuringTheRequestIsIgnored) {
    answerDetail(R"({"toolId":"42","isMyTool":true,"toolType":1})");
    // The second tap comes before the main loop turns again: the first request is on its way.
    screen->toolLinkDidSelectWithURLString("https://k5.example/tools/#42/a.html?x=1");
    screen->toolLinkDidSelectWithURLString("https://k5.example/tools/#42/b.html?x=2");
    ASSERT_TRUE(waitForDetail());
    // The second tap finds a request already running, so only one request goes out and only page
    // a.html opens.
    EXPECT_EQ(server().requestsTo("/tool/detail.json").size(), 1u);
    ASSERT_EQ(doubles.router->opened.size(), 1u);
    EXPECT_EQ(pf::Value(doubles.router->opened[0].parameters)["page"].stringValue(), "a.html");
}

TEST_F(RichScreenTest, WebLinksOpenTheBrowserOnlyForTheWeb) {
    screen->linkDidSelectWithURL(pf::Url("javascript:alert(1)"));
    // A javascript URL presents nothing.
    EXPECT_FALSE(navigation().presentedViewController());
    screen->linkDidSelectWithURL(pf::Url("https://news.example/a.html"));
    // An https link presents the browser, once the 0.5 s presentation has run.
    ui().advance(0.5);
    EXPECT_TRUE(navigation().presentedViewController());
}

}  // namespace
