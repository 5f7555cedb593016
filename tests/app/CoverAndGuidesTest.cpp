// The cover and the first-run guides: the cover's info from the stored list at the drawn index
// (none when the index is out of range), one opening however often it is tapped, the swipe that
// sends it away; the guides' pages by screen, the taps that do nothing before the last page, the
// dismissal by a tap or by a pull past the end (once), and the dots fading near the end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/HTTPDownloadTask.h"
#include "api/PictureLimits.h"
#include "app/screens/JVCoverViewController.h"
#include "app/screens/JVGuidesViewController.h"
#include "app/screens/JVLoadingViewController.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Screen.h"
#include "support/screens/ScreenTest.h"
#include "ui/ScreenServices.h"

namespace {

class CoverDelegate : public JVCoverViewControllerDelegate {
public:
    void showCoverWithAnimation() override { events.push_back("show"); }
    void hideCoverWithAnimation() override { events.push_back("hide"); }
    void headInfoDidSelect(const std::string& infoId) override { events.push_back("open " + infoId); }
    std::vector<std::string> events;
};

class GuidesDelegate : public JVGuidesViewControllerDelegate {
public:
    void hideGuides() override { ++hides; }
    int hides = 0;
};

void storeHeadInfos(int n, const std::string& imageUrl = "") {
    pf::Array list;
    for (int i = 0; i < n; ++i) {
        auto info = pf::make<HeadInfo>();
        info->setInfoId(std::to_string(5001 + i));
        info->setTitle("新版本「星海远征」今日上线，四十张新卡抢先看");
        info->setImageUrl(imageUrl);
        list.push_back(pf::Value(pf::Ref<pf::Object>(info)));
    }
    pf::UserDefaults::standard().setObject(pf::Value(pf::KeyedArchiver::archivedData(pf::Value(list))),
                                           JVLoadingViewController::kKeyOfHeadInfos);
}

// Both fill a window of their own above the status bar, as the home shows them.
class CoverScreenTest : public pftest::ScreenTest {
protected:
    explicit CoverScreenTest(pftest::ScreenServer server = pftest::ScreenServer::None) : ScreenTest(server) {}
    pf::Ref<JVCoverViewController> showCover(int32_t index) {
        ScreenServices::currentRunInfo().setHeadInfoIndex(index);
        auto cover = pf::make<JVCoverViewController>();
        cover->setDelegate(delegate);
        // The light runs over the ribbon for as long as the cover shows.
        allowFramesAtRest();
        return showAsRoot(cover, pftest::RootLayout::FullScreen);
    }
    std::shared_ptr<CoverDelegate> delegate = std::make_shared<CoverDelegate>();
};

// The cover with its picture from the scripted server.
class CoverPictureTest : public CoverScreenTest {
protected:
    CoverPictureTest() : CoverScreenTest(pftest::ScreenServer::Scripted) {}
};

class GuidesScreenTest : public pftest::ScreenTest {
protected:
    GuidesScreenTest() : ScreenTest(pftest::ScreenServer::None) {}
    pf::Ref<JVGuidesViewController> showGuides() {
        auto guides = pf::make<JVGuidesViewController>();
        guides->setDelegate(delegate);
        return showAsRoot(guides, pftest::RootLayout::FullScreen);
    }
    std::shared_ptr<GuidesDelegate> delegate = std::make_shared<GuidesDelegate>();
};

}  // namespace

TEST_F(CoverScreenTest, ShowsTheDrawnInfoAndOpensItOnce) {
    storeHeadInfos(4);
    auto cover = showCover(2);
    ASSERT_TRUE(cover->headInfo());
    EXPECT_EQ(cover->headInfo()->infoId(), "5003");
    EXPECT_EQ(cover->titleLabel()->text(), "新版本「星海远征」今日上线，四十张新卡抢先看");
    EXPECT_EQ(cover->fixedLabel()->text(), JVCoverViewController::kFixedTitle);
    writeScreenshot("JVCoverViewController");
    ui().tapAt({160, 200});
    ui().tapAt({160, 200}, 0.1);
    ui().advance(0.5);
    ui().tapAt({100, 300});
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"open 5003"}));
    cover->setClickHandled(false);
    ui().advance(0.5);
    ui().tapAt({160, 200});
    EXPECT_EQ(delegate->events.size(), 2u);
}

TEST_F(CoverScreenTest, LeftSwipeSendsItAway) {
    storeHeadInfos(1);
    showCover(0);
    ui().drag({280, 300}, {40, 300}, 0.15, 4);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"hide"}));
}

TEST_F(CoverScreenTest, AnIndexBeyondTheStoredListShowsNoInfo) {
    storeHeadInfos(2);
    for (int32_t index : {2, 7, -1}) {
        auto cover = showCover(index);
        EXPECT_FALSE(cover->headInfo()) << index;
        EXPECT_TRUE(cover->titleLabel()->text().empty());
        EXPECT_FALSE(cover->downloadTask());
        ui().tapAt({160, 200});
        EXPECT_TRUE(delegate->events.empty());
    }
}

// The names the image cache holds, and whether any is larger than every picture's limit.
std::vector<std::string> imageCacheFiles(bool* anyPastTheLimit) {
    std::vector<std::string> names;
    *anyPastTheLimit = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ZVSandbox::libCachePath() + "/ImageCache", ec)) {
        names.push_back(entry.path().filename().string());
        if (int64_t(entry.file_size(ec)) > PictureLimits::kMaxBytes) *anyPastTheLimit = true;
    }
    return names;
}

// A cover picture that never ends fails alone: its transfer is cut at every picture's limit,
// nothing of it stays in the image cache, the cover keeps its default picture and works as
// before, and the next cover's picture shows.
TEST_F(CoverPictureTest, AnEndlessPictureLeavesTheDefaultAndNothingOnDisk) {
    std::string png = pf::Image::filled({32, 20}, 1, 200, 40, 40)->pngData()->toString();
    server().respond("/cover/endless.png", {.body = png, .contentType = "image/png", .endless = true});
    server().respond("/cover/fine.png", {.body = png, .contentType = "image/png"});
    storeHeadInfos(1, server().url("/cover/endless.png"));
    auto cover = showCover(0);
    const auto placeholder = cover->coverImageView()->image();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !cover->downloadTask(); }, 20.0));
    EXPECT_EQ(cover->coverImageView()->image(), placeholder);
    EXPECT_TRUE(server().waitForEndlessBodiesCut(server().requestsTo("/cover/endless.png").size()));
    EXPECT_LT(server().endlessBytesSent(), PictureLimits::kMaxBytes + pftest::TestHttpServer::kBytesInFlight);
    bool pastTheLimit = false;
    auto names = imageCacheFiles(&pastTheLimit);
    EXPECT_FALSE(pastTheLimit);
    const std::string name = HTTPDownloadTask::uniqueFileNameWithUrl(server().url("/cover/endless.png"));
    for (const auto& n : names) EXPECT_NE(n.rfind(name, 0), 0u) << "left behind: " << n;
    ui().tapAt({160, 200});
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"open 5001"}));

    storeHeadInfos(1, server().url("/cover/fine.png"));
    auto next = showCover(0);
    // Decoded off the main thread, the picture takes the place of the default when it is ready.
    EXPECT_TRUE(
        pf::RunLoop::main().runUntil([&] { return next->coverImageView()->image()->pixelWidth() == 32; }, 20.0));
}

// A photo of any size is kept at the size the cover shows it (the screen's, times its scale,
// covered as the cover fills it), not at its own.
TEST_F(CoverPictureTest, APhotoIsKeptAtTheCoversSize) {
    std::string png = pf::Image::filled({2000, 1500}, 1, 40, 90, 200)->pngData()->toString();
    server().respond("/cover/photo.png", {.body = png, .contentType = "image/png"});
    storeHeadInfos(1, server().url("/cover/photo.png"));
    auto cover = showCover(0);
    const int height = int(cover->coverImageView()->bounds().size.height * pf::Screen::main().scale());
    auto shown = [&] { return cover->coverImageView()->image(); };
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return shown()->pixelHeight() == height; }, 20.0))
        << shown()->pixelWidth() << " x " << shown()->pixelHeight();
    EXPECT_EQ(shown()->pixelWidth(), int(std::lround(height * 2000.0 / 1500)));
}

TEST(GuidePictures, PagePicturesByScreen) {
    const struct {
        float scale, height;
        const char* file;
    } cases[] = {{2, 568, "guide1-568h@2x"}, {2, 480, "guide1@2x"}, {1, 480, "guide1"}};
    for (const auto& c : cases) EXPECT_EQ(JVGuidesViewController::properFileName("guide1", c.scale, c.height), c.file);
    EXPECT_TRUE(JVGuidesViewController::properImageWithName("guide4"));
}

TEST_F(GuidesScreenTest, OnlyTheLastPageDismissesOnATap) {
    auto guides = showGuides();
    for (int page = 0; page < JVGuidesViewController::kPages; ++page) {
        guides->guidesScrollView()->setContentOffset({float(page) * 320, 0});
        ui().advance(0.6);
        EXPECT_EQ(guides->pager()->currentPage(), page);
        writeScreenshot("JVGuidesViewController-" + std::to_string(page + 1));
        if (page < 3) {
            ui().tapAt({160, 300});
            ui().advance(1.0);
            EXPECT_EQ(delegate->hides, 0) << page;
        }
    }
    ui().tapAt({160, 300});
    EXPECT_EQ(delegate->hides, 0);
    ui().advance(JVGuidesViewController::kDismissDuration + 0.1);
    EXPECT_EQ(delegate->hides, 1);
    ui().tapAt({160, 300});
    ui().advance(1.0);
    EXPECT_EQ(delegate->hides, 1);
}

TEST_F(GuidesScreenTest, PullPastTheEndDismissesOnceAndDotsFade) {
    auto guides = showGuides();
    auto& scroll = *guides->guidesScrollView();
    scroll.setContentOffset({21, 0});
    EXPECT_TRUE(guides->bgImageView()->isHidden());
    scroll.setContentOffset({20, 0});
    EXPECT_FALSE(guides->bgImageView()->isHidden());
    scroll.setContentOffset({991, 0});
    ui().advance(0.6);
    EXPECT_FLOAT_EQ(guides->pager()->alpha(), 0);
    scroll.setContentOffset({960, 0});
    ui().advance(0.6);
    EXPECT_FLOAT_EQ(guides->pager()->alpha(), 1);
    EXPECT_EQ(guides->pager()->currentPage(), 3);
    for (float x : {1010.f, 1020.f, 1040.f, 1060.f}) scroll.setContentOffset({x, 0});
    EXPECT_TRUE(guides->isDismissing());
    ui().advance(1.0);
    EXPECT_EQ(delegate->hides, 1);
}
