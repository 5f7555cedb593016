// The package tools of the home grid against the in-process portal, end to end: the probe is
// downloaded with its ring filling, installed, opened, and its own page (run in a script engine)
// asks the application through the bridge and writes every answer; its toView and closeWebView
// reach the router and the stack. A newer card book on the portal is offered as an update and
// opens as the new version; a withdrawn tool and one too new for this client say so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "app/screens/K6HomeViewController.h"
#include "model/JVTool.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Url.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/app/Screenshots.h"
#include "support/base/ServiceAddress.h"
#include "support/runtime/Idle.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/tools/ToolPageEngine.h"
#include "support/ui/UiDriverAlerts.h"
#include "tools/JVToolManager.h"
#include "tools/JVToolWebViewController.h"
#include "tools/grid/K6ToolListView.h"
#include "ui/ScreenServices.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

class ToolDownloadEndToEnd : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        imageHost_.pointServiceAt("ImageHost", portal()->origin() + "/");
        ASSERT_TRUE(pftest::signInAsDemoUser());
        ApiServices::currentRunInfo().setNeedsShowCover(false);
        pf::UserDefaults::standard().setObject(pf::Value(pf::Bundle::main().bundleVersion()),
                                               RunInfo::kKeyOfAppVersion);
        // Wi-Fi, so that a download needs no cellular prompt.
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        pf::Reachability::shared().stopMonitoring();
        observer_ = pf::NotificationCenter::defaultCenter().addObserverForName(
            JVTool::kDownloadCellStateNotification, {}, [this](const pf::Notification& n) {
                if (auto tool = n.object().as<JVTool>())
                    states_.push_back({tool->toolId(), tool->localToolState(), tool->progress()});
            });
    }
    void TearDown() override {
        ScreenTest::TearDown();
        pf::NotificationCenter::defaultCenter().removeObserver(observer_.get());
        pf::ScriptedWebViewBackend::clearPages();
        home_.reset();
        nav_.reset();
        JVToolManager::releaseInstance();
        imageHost_.restore();
    }

    // The home with its grid, once the portal answered.
    void showHome() {
        home_ = pf::make<K6HomeViewController>();
        nav_ = ZVPortraitNavigationController::withRootViewController(home_);
        ZVNavigationBarDecorator::decorateNavigationController(nav_);
        placeAsRoot(nav_);
        ASSERT_TRUE(until([&] { return !home_->requestInfoListTask(); }));
        // The refresh header folds away and the icons arrive.
        pftest::fastForwardBy(1.0);
        ASSERT_TRUE(grid());
    }
    pf::Ref<K6ToolListView> grid() const { return std::dynamic_pointer_cast<K6ToolListView>(home_->toolListView()); }
    pf::Ref<K6ToolView> icon(const std::string& toolId) const {
        for (const auto& v : grid()->toolViews())
            if (v->tool()->toolId() == toolId) return v;
        return nullptr;
    }
    // Taps an icon, turning the grid to its page first.
    bool tapIcon(const std::string& toolId) {
        auto v = icon(toolId);
        if (!v) return false;
        const float page = std::floor(v->frame().origin.x / grid()->scrollView()->bounds().size.width);
        grid()->scrollView()->setContentOffset({page * grid()->scrollView()->bounds().size.width, 0});
        ui().layout();
        return ui().tap(v->button());
    }
    // Lets the program work until `done`: what is in hand settles (the portal's replies, the
    // download thread, the page's answers), then the manual clock moves on from timer to timer
    // (animations, delayed calls) a tenth of a second at a time, for at most `seconds` of it.
    bool until(const std::function<bool()>& done, double seconds = 20.0) {
        for (double t = 0;; t += 0.1) {
            pftest::runUntilIdle();
            if (done()) return true;
            if (t >= seconds) return false;
            pftest::fastForwardBy(0.1);
        }
    }
    std::string installedFolder(const std::string& toolId) const {
        auto t = icon(toolId)->tool();
        return JVToolManager::instance()->fullPathOfUrl(t->actUrl(), toolId).value_or("");
    }
    // Downloads a package tool from its prompt and waits until it is installed.
    void downloadFromPrompt(const std::string& toolId) {
        ASSERT_TRUE(tapIcon(toolId));
        auto prompt = pftest::visibleAlert();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->title(), "下载数据包");
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "下载"));
        ASSERT_TRUE(until([&] {
            return icon(toolId)->tool()->localToolState() == 0 && !installedFolder(toolId).empty() &&
                   pf::FileManager::isFile(installedFolder(toolId) + "/index.html");
        }));
    }
    // Opens an installed package tool from its icon; its page runs in `page`.
    pf::Ref<JVToolWebViewController> open(const std::string& toolId, pftest::ToolPageEngine& page) {
        page.define(pf::Url::fileUrl(installedFolder(toolId) + "/index.html").absoluteString());
        EXPECT_TRUE(tapIcon(toolId));
        EXPECT_TRUE(until([&] { return std::dynamic_pointer_cast<JVToolWebViewController>(top()) != nullptr; }, 5));
        return std::dynamic_pointer_cast<JVToolWebViewController>(top());
    }

    struct State {
        std::string toolId;
        int32_t state;
        float progress;
    };
    pf::Ref<K6HomeViewController> home_;
    pf::Ref<ZVPortraitNavigationController> nav_;
    pf::Ref<pf::Object> observer_;
    std::vector<State> states_;
    ScreenServices::Replacement routing_{{.router = JVViewControllerSwitch::sharedInstance()}};
    pftest::ScopedConfiguration imageHost_;
};

}  // namespace

TEST_F(ToolDownloadEndToEnd, TheProbeDownloadsOpensAndHearsEveryAnswer) {
    showHome();
    ASSERT_TRUE(icon("t08"));
    downloadFromPrompt("t08");
    // The ring filled on the way: downloading with a fill, then ready with a full ring.
    bool downloading = false;
    for (const auto& s : states_) downloading |= s.toolId == "t08" && s.state == 2;
    EXPECT_TRUE(downloading);
    EXPECT_EQ(states_.back().state, 0);
    EXPECT_FLOAT_EQ(states_.back().progress, 1.0f);
    const std::string folder = installedFolder("t08");
    EXPECT_TRUE(pf::FileManager::isFile(folder + "/k5toolpackage"));
    EXPECT_TRUE(pf::FileManager::isFile(folder + "/k5bridge.js"));

    pftest::ToolPageEngine page(folder);
    auto screen = open("t08", page);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return page.className("answer-getAppInfo") != ""; }, 5));
    EXPECT_EQ(page.errors(), std::vector<std::string>{});

    // Every answer arrived whole, as JSON, with code 0.
    for (const char* name : {"getJovaInfo", "getAuthInfo", "getAppInfo"}) {
        EXPECT_EQ(page.className(std::string("answer-") + name), "ok")
            << name << ": " << page.answerText(std::string("answer-") + name);
        EXPECT_EQ(page.answerText(std::string("answer-") + name).substr(0, 2), "0 ") << name;
    }
    auto json = [&](const char* name) {
        return pf::Json::parse(page.answerText(std::string("answer-") + name).substr(2)).value_or(pf::Value());
    };
    EXPECT_EQ(json("getJovaInfo")["appName"].stringValue(), "Jova");
    EXPECT_EQ(json("getJovaInfo")["appVer"].stringValue(), pf::Bundle::main().bundleVersion());
    EXPECT_EQ(json("getJovaInfo")["screenSize"].stringValue(), "640x1136");
    EXPECT_EQ(json("getAuthInfo")["uid"].stringValue(), "10001");
    EXPECT_EQ(json("getAuthInfo")["nickname"].stringValue(), "云中漫步");
    EXPECT_EQ(json("getAuthInfo")["cookie"].stringValue().find("K5SESSION"), std::string::npos)
        << "the HttpOnly session stays with the application";
    const pf::Value apps = json("getAppInfo")["list"];
    ASSERT_TRUE(apps.asArray());
    ASSERT_EQ(apps.asArray()->size(), 2u);
    EXPECT_EQ(apps[0]["name"].stringValue(), "探针");
    EXPECT_FALSE(apps[1]["installed"].boolValue());

    // toView opens the info through the router, on top of the tool.
    // The page's buttons, as a tap runs their handlers.
    auto tapInPage = [&](const std::string& handler) {
        screen->webView()->stringByEvaluatingJavaScriptFromString(handler);
    };
    tapInPage("probe.toView('infoDetail')");
    ASSERT_TRUE(until([&] { return top() != screen; }, 5));
    EXPECT_EQ(pf::ClassRegistry::nameOf(typeid(*top())).value_or("?"), "JVInfoViewController");
    nav_->popViewControllerAnimated(false);
    ui().advance(1.0);
    ASSERT_EQ(top(), screen);

    // closeWebView pops the tool.
    tapInPage("probe.closeWebView()");
    ASSERT_TRUE(until([&] { return top() == home_; }, 5));
}

TEST_F(ToolDownloadEndToEnd, ANewerPackageIsOfferedAndOpensAsTheNewVersion) {
    showHome();
    downloadFromPrompt("t06");
    const std::string first = installedFolder("t06");
    {
        pftest::ToolPageEngine page(first);
        ASSERT_TRUE(open("t06", page));
        ASSERT_TRUE(until([&] { return page.text("greeting").find("云中漫步") != std::string::npos; }, 5));
        EXPECT_EQ(page.text("version"), "1.3");
        nav_->popViewControllerAnimated(false);
        ui().advance(1.0);
    }

    // The portal now offers 1.4; the next home merges it as an update of the installed book.
    portal()->query(
        "UPDATE tools SET json=json_set(json, '$.version', '1.4', '$.linkUrl', '/tools/packages/cards-1.4.tkset') "
        "WHERE tool_id='t06'");
    showHome();
    ASSERT_TRUE(icon("t06")->tool()->hasNewVersion());
    EXPECT_TRUE(icon("t06")->viewWithTag(K6ToolView::kUpdateBadgeTag));
    pftest::writeAppScreenshot("K6ToolListView-update-badge");
    ASSERT_TRUE(tapIcon("t06"));
    auto prompt = pftest::visibleAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), "更新数据包");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "更新"));
    ASSERT_TRUE(until([&] {
        auto t = icon("t06")->tool();
        return t->localToolState() == 0 && !t->hasNewVersion() && installedFolder("t06") != first &&
               pf::FileManager::isFile(installedFolder("t06") + "/index.html");
    }));

    pftest::ToolPageEngine page(installedFolder("t06"));
    ASSERT_TRUE(open("t06", page));
    ASSERT_TRUE(until([&] { return page.text("version") == "1.4"; }, 5));
}

TEST_F(ToolDownloadEndToEnd, WithdrawnAndTooNewToolsSaySo) {
    showHome();
    const struct {
        const char* toolId;
        const char* title;
        const char* message;
    } cases[] = {
        {"t09", "", "客户端版本过低，请升级客户端再使用。"},
        {"t10", "该工具已暂停服务", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tapIcon(c.toolId)) << c.toolId;
        ASSERT_TRUE(until([&] { return pftest::visibleAlert() != nullptr; }, 5)) << c.toolId;
        auto alert = pftest::visibleAlert();
        EXPECT_EQ(alert->title() + alert->message(), std::string(c.title) + c.message) << c.toolId;
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
        ASSERT_TRUE(until([&] { return top() == home_; }, 5)) << c.toolId;
    }
}
