// A post's picture against the local portal running in-process, as a reader follows it: tapped in
// the rich text of a content screen, shown as the portal's resized preview in the full-screen
// viewer, opened at full size in the photo gallery through the router by class name, and saved
// into the photo album, the save recorded in the statistics.
#include <cstdlib>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "media/ZVGalleryViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/PhotoAlbum.h"
#include "support/base/TempDir.h"
#include "support/portal/RunningPortal.h"
#include "support/ui/UiDriver.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVFullscreenImageViewer.h"
#include "ui/JVRichView.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/RichButton.h"
#include "ui/WebImageManager.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Opens screens the way the application's router does: made by class name, handed their
// parameters, put on screen.
struct RegistryRouter : JVRouter {
    std::vector<std::string> opened;
    void openScreen(const std::string& className, const pf::Dictionary& parameters,
                    const pf::Ref<pf::ViewController>& from, Presentation presentation) override {
        opened.push_back(className);
        auto screen = std::dynamic_pointer_cast<pf::ViewController>(pf::ClassRegistry::create(className));
        ASSERT_TRUE(screen) << className;
        if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen)) routable->applyRouteParameters(parameters);
        EXPECT_TRUE(show(screen, from, presentation)) << className;
    }
};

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

class RichPictureEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("K5_API_BASE_URL", portal->baseUrl().c_str(), 1);
        setenv("K5_IMAGE_HOST", (portal->origin() + "/").c_str(), 1);
        WebImageManager::setSharedManager(pf::make<WebImageManager>(pf::make<WebImageCache>(cacheFolder.path())));
        JVRouter::setShared(router);
        ZVSetLogLevel(7);
        ZVConsole::setSink([this](std::string_view s) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(s);
        });
    }
    void TearDown() override {
        ZVConsole::setSink(nullptr);
        ZVSimpleHUD::hideAnimated(false);
        JVRouter::setShared(nullptr);
        WebImageManager::setSharedManager(nullptr);
        unsetenv("K5_API_BASE_URL");
        unsetenv("K5_IMAGE_HOST");
    }
    int linesWith(const std::string& part) {
        std::lock_guard lock(linesMutex);
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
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

    pftest::RunningPortal portal;
    pftest::TempDir cacheFolder{"richpicture"};
    pftest::UiDriver ui;
    std::shared_ptr<RegistryRouter> router = std::make_shared<RegistryRouter>();
    std::mutex linesMutex;
    std::vector<std::string> lines;
};

TEST_F(RichPictureEndToEnd, APostPictureGoesViewerFullSizeGalleryAndSave) {
    const std::string picture = portal->origin() + "/static/avatars/a2.png";
    auto screen = pf::make<PostScreen>();
    screen->post = "新卡原画 [图:" + picture + "] 大家看看";
    auto nav = ZVPortraitNavigationController::withRootViewController(screen);
    ui.window().setRootViewController(nav);
    ui.layout();

    // The tap shows the viewer, which fetches the portal's 320-wide copy.
    ASSERT_TRUE(ui.tap(ui.find<RichButton>(screen->label)));
    pf::Ref<JVFullscreenImageViewer> viewer;
    for (const auto& w : pf::Window::windows())
        for (const auto& v : w->subviews())
            if (auto found = pf::cast<JVFullscreenImageViewer>(v)) viewer = found;
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !viewer->downloadTask(); }, 10.0));
    ui.advance(JVFullscreenImageViewer::kGrowDuration + 0.1);
    ASSERT_TRUE(viewer->imageView()->image()) << "the preview arrived";
    EXPECT_TRUE(viewer->failedImageView()->isHidden());
    // The download asks for the length before the body: both for the resized copy, 320 points
    // wide at scale 2.
    auto requests = portal->imageRequests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) EXPECT_EQ(r, "/static/avatars/a2.png?resize=640x0");

    // The full-size button opens the gallery by class name over the screen; it loads the original.
    // The viewer is a window of its own, above the driver's.
    viewer->bigButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    ui.advance(JVFullscreenImageViewer::kFadeDuration + 0.1);
    EXPECT_EQ(router->opened, std::vector<std::string>{"ZVGalleryViewController"});
    auto presented = screen->presentedViewController() ? screen->presentedViewController() : nav->presentedViewController();
    auto gallery = std::dynamic_pointer_cast<ZVGalleryViewController>(presented);
    ASSERT_TRUE(gallery);
    ui.layout();
    ASSERT_TRUE(pf::RunLoop::main().runUntil(
        [&] {
            for (const auto& p : gallery->photoViews())
                if (p && p->download()) return false;
            return true;
        },
        10.0));
    requests = portal->imageRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), "/static/avatars/a2.png") << "the original as it stands";

    // Saving puts the picture into the album and the screen records it.
    auto before = pf::PhotoAlbum::imagePaths().size();
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload() && hudShows("图片保存成功"); }, 10.0));
    auto paths = pf::PhotoAlbum::imagePaths();
    ASSERT_EQ(paths.size(), before + 1);
    EXPECT_TRUE(pf::FileManager::exists(paths.back()));
    EXPECT_EQ(linesWith("[Stat] PictureSave"), 1);
    gallery->dismissViewController(false);
    ui.layout();
}

}  // namespace
