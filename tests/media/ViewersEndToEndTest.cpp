// The viewers against the local portal running in-process, as a reader follows them: a post's
// picture tapped in the rich text of a content screen, shown as the portal's resized preview in
// the full-screen viewer, opened at full size in the photo gallery through the router by class
// name and saved into the photo album (the save recorded in the statistics); and a seed album
// opened from the album list's thumbnail strip and praised, which the portal counts; and a post's
// tool link, whose detail the portal answers, opening the tool screen after the version question.
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/InfoSummaryDataResponseParser.h"
#include "api/RunInfo.h"
#include "media/JVAlbumViewController.h"
#include "media/JVTable_Album.h"
#include "media/ZVGalleryViewController.h"
#include "model/JVTool.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/PhotoAlbum.h"
#include "support/base/ServiceAddress.h"
#include "support/base/TempDir.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVFullscreenImageViewer.h"
#include "ui/JVRichView.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/RichButton.h"
#include "ui/WebImageManager.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// A content screen with one post in rich text.
class PostScreen : public JVRichViewController {
public:
    std::string post;
    pf::Ref<RichAttributedLabel> label;
    void viewDidLoad() override {
        JVRichViewController::viewDidLoad();
        view()->setBackgroundColor(pf::Color::white());
        auto rich = pf::make<JVRichView>(pf::Rect(0, 0, 320, 200));
        rich->setRichTextDelegate(this);
        label = pf::make<RichAttributedLabel>(pf::Rect(10, 10, 300, 0));
        label->setDelegate(rich.get());
        rich->addSubview(label);
        view()->addSubview(rich);
        label->applyLabelText(CreateRichAttributeLabelFrowString::sharedInstance().richTextForLabel(
            post, true, pf::Font::systemFont(15), pf::Color::black(), true));
        rich_ = rich;
    }

private:
    pf::Ref<JVRichView> rich_;
};

// Stands in for the tool screen: keeps what the router hands it.
class ToolScreen : public pf::ViewController, public JVRoutable {
public:
    void applyRouteParameters(const pf::Dictionary& parameters) override { route = parameters; }
    pf::Dictionary route;
};

// Hands over the raw reply of one request.
class Reply : public pf::Object {
public:
    pf::Ref<ZVTaskResult> result;
    void onResult(pf::Ref<ZVTaskResult> r) {
        if (r && r->type() != ZVTaskResult::Progress) result = std::move(r);
    }
};

// The screens pushed onto the fixture's stack, against the in-process portal.
class ViewersEndToEnd : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        imageHost_.pointServiceAt(kImageHostKey, portal()->origin() + "/");
        DeviceInitIdRefetcher::sharedInstance();
        console_.emplace(pftest::everyLogLine, [this](std::string_view s) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(s);
        });
    }
    void TearDown() override {
        // Every screen opened was made by name and shown.
        EXPECT_TRUE(router->notShown.empty()) << router->notShown.front();
        ZVSimpleHUD::hideAnimated(false);
        ScreenTest::TearDown();
        console_.reset();
        ApiServices::currentRunInfo().setUser(nullptr);
        imageHost_.restore();
    }
    int linesWith(const std::string& part) {
        std::lock_guard lock(linesMutex);
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    // The info as the portal holds it now.
    pf::Ref<GalleryInfoSummary> album(const std::string& infoId) {
        auto reply = pf::make<Reply>();
        auto facade = dataEngine().requestInfoSummaryDataWithId(infoId, pf::Action(reply, &Reply::onResult), {});
        runUntilIdle();
        if (!reply->result || !reply->result->isSuccess()) return nullptr;
        const pf::Data* data = reply->result->data().asData();
        return data ? pf::cast<GalleryInfoSummary>(InfoSummaryDataResponseParser::infoSummaryWithData(*data)) : nullptr;
    }
    bool hudShows(const std::string& text) {
        auto hud = ZVSimpleHUD::currentHUD();
        if (!hud || hud->isHidden()) return false;
        std::function<bool(const pf::Ref<pf::View>&)> shows = [&](const pf::Ref<pf::View>& v) {
            if (v->isHidden()) return false;
            if (pftest::UiDriver::textOf(*v) == text) return true;
            for (const auto& s : v->subviews())
                if (shows(s)) return true;
            return false;
        };
        return shows(hud);
    }

    static constexpr const char* kImageHostKey = "ImageHost";
    pftest::ScopedConfiguration imageHost_;
    pftest::TempDir cacheFolder{"viewers"};
    std::shared_ptr<pftest::RegistryRouter> router = std::make_shared<pftest::RegistryRouter>();
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::optional<pftest::ConsoleSink> console_;
    ScreenServices::Replacement services{
        {.router = router, .webImageManager = pf::make<WebImageManager>(pf::make<WebImageCache>(cacheFolder.path()))}};
};

TEST_F(ViewersEndToEnd, APostPictureGoesViewerFullSizeGalleryAndSave) {
    const std::string picture = portal()->origin() + "/static/avatars/a2.png";
    auto screen = pf::make<PostScreen>();
    screen->post = "新卡原画 [图:" + picture + "] 大家看看";
    show(screen);

    // The tap shows the viewer, which fetches the portal's 320-wide copy.
    ASSERT_TRUE(ui().tap(ui().find<RichButton>(screen->label)));
    pf::Ref<JVFullscreenImageViewer> viewer;
    for (const auto& w : pf::Window::windows())
        for (const auto& v : w->subviews())
            if (auto found = pf::cast<JVFullscreenImageViewer>(v)) viewer = found;
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_FALSE(viewer->downloadTask());
    ui().advance(JVFullscreenImageViewer::kGrowDuration + 0.1);
    ASSERT_TRUE(viewer->imageView()->image()) << "the preview arrived";
    EXPECT_TRUE(viewer->failedImageView()->isHidden());
    // The download asks for the length before the body: both for the resized copy, 320 points
    // wide at scale 2.
    auto requests = portal()->imageRequests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) EXPECT_EQ(r, "/static/avatars/a2.png?resize=640x0");

    // The full-size button opens the gallery by class name over the screen; it loads the original.
    // The viewer is a window of its own, above the driver's.
    viewer->bigButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    ui().advance(JVFullscreenImageViewer::kFadeDuration + 0.1);
    EXPECT_EQ(router->classes(), std::vector<std::string>{"ZVGalleryViewController"});
    auto presented =
        screen->presentedViewController() ? screen->presentedViewController() : navigation().presentedViewController();
    auto gallery = std::dynamic_pointer_cast<ZVGalleryViewController>(presented);
    ASSERT_TRUE(gallery);
    ui().layout();
    ASSERT_TRUE(runUntilIdle());
    for (const auto& p : gallery->photoViews()) EXPECT_FALSE(p && p->download()) << "a picture still loads";
    requests = portal()->imageRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), "/static/avatars/a2.png") << "the original as it stands";

    // Saving puts the picture into the album and the screen records it.
    auto before = pf::PhotoAlbum::imagePaths().size();
    gallery->download();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(gallery->saveDownload());
    EXPECT_TRUE(hudShows("图片保存成功"));
    auto paths = pf::PhotoAlbum::imagePaths();
    ASSERT_EQ(paths.size(), before + 1);
    EXPECT_TRUE(pf::FileManager::exists(paths.back()));
    EXPECT_EQ(linesWith("[Stat] PictureSave"), 1);
}

TEST_F(ViewersEndToEnd, TheAlbumListOpensTheViewerAndAPraiseChangesThePortalsCount) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto seed = album("2601");
    ASSERT_TRUE(seed) << "the seed album";
    ASSERT_TRUE(seed->imageItems() && seed->imageItems()->size() >= 2);
    const int64_t praisesBefore = seed->praiseCount();

    auto home = show(pf::make<pf::ViewController>());
    auto nav = home->navigationController();
    auto list = JVTable_Album::create<JVTable_Album>(pf::Rect(0, 0, 0, 0));
    list->setNavigationController(nav);
    list->setDataSource({pf::Value(pf::Ref<pf::Object>(seed))});
    home->view()->addSubview(list->tableView());
    ui().layout();

    // The strip's first thumbnail (the one on screen) opens the viewer at the first picture.
    auto cell = pf::cast<JVCell_Album>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    pf::Ref<pf::Button> thumb;
    for (const auto& v : cell->scrollViewAlbum()->subviews())
        if (auto b = pf::cast<pf::Button>(v); b && b->tag() == 0) thumb = b;
    ASSERT_TRUE(ui().tap(thumb));
    ui().advance(0.5);
    auto viewer = pf::cast<JVAlbumViewController>(nav->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->startPageIndex(), 0);
    EXPECT_EQ(viewer->info()->infoId(), "2601");
    ASSERT_TRUE(runUntilIdle());
    for (const auto& p : viewer->reusedImageViewArray()) EXPECT_TRUE(p->image()) << "a picture is missing";
    auto requests = portal()->imageRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/static/pictures/g1.png"), requests.end())
        << "the pictures come from the portal";

    // A praise reaches the portal, which counts it in what it answers afterwards.
    viewer->bottomButtonWithTag(JVAlbumViewController::kPraise);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(viewer->praiseTask());
    EXPECT_TRUE(seed->praised());
    EXPECT_EQ(seed->praiseCount(), praisesBefore + 1);
    auto after = album("2601");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->praiseCount(), praisesBefore + 1);
}

TEST_F(ViewersEndToEnd, APostsToolLinkAsksThePortalAndOpensTheToolAfterTheVersionQuestion) {
    if (!pf::ClassRegistry::isRegistered("JVToolWebViewController"))
        pf::ClassRegistry::registerClass("JVToolWebViewController", std::type_index(typeid(pf::ViewController)),
                                         std::type_index(typeid(ToolScreen)), [] { return pf::make<ToolScreen>(); });
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto screen = pf::make<PostScreen>();
    screen->post = "天梯排行更新了";
    show(screen);

    // A tool the portal does not know is a failed detail.
    screen->toolLinkDidSelectWithURLString(portal()->origin() + "/tools/#8999/index.html?a=1");
    ASSERT_TRUE(runUntilIdle());
    ASSERT_FALSE(screen->isSyncMyTool());
    EXPECT_TRUE(hudShows("获取工具信息失败"));
    ZVSimpleHUD::hideAnimated(false);

    // The seed tool asks for a newer client than this one: the screen asks before it opens it.
    screen->toolLinkDidSelectWithURLString(portal()->origin() + "/tools/#9003/rank.html?season=3&zone=cn");
    ASSERT_TRUE(runUntilIdle());
    ASSERT_FALSE(screen->isSyncMyTool());
    auto alerts = pf::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u) << "the version question";
    EXPECT_EQ(alerts.back()->message(), "客户端版本过低，请升级客户端再使用。");
    EXPECT_TRUE(router->opened.empty());
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "继续使用"));

    ASSERT_EQ(router->classes(), std::vector<std::string>{"JVToolWebViewController"});
    ui().advance(0.5);
    auto tool = top<ToolScreen>();
    ASSERT_TRUE(tool);
    pf::Value route(tool->route);
    EXPECT_EQ(route["page"].stringValue(), "rank.html");
    EXPECT_EQ(route["params"]["season"].stringValue(), "3");
    EXPECT_EQ(route["params"]["zone"].stringValue(), "cn");
    auto detail = route["tool"].as<JVTool>();
    ASSERT_TRUE(detail) << "the portal's detail goes with it";
    EXPECT_EQ(detail->toolId(), "9003");
    EXPECT_EQ(detail->minClientVer(), "99.0");
}

}  // namespace
