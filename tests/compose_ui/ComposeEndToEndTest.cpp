// The whole road of a post against the in-process portal: the write screen, the send queue with
// its banner texts, the upload of a filtered, reduced picture and a voice clip, the comment in
// the info's list; and a refused post that becomes a draft, reopens and goes.
#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "compose/DraftManager.h"
#include "compose/JVImageProcess.h"
#include "compose/SendInfosManager.h"
#include "compose/screens/JVPhotoFilterController.h"
#include "compose/screens/JVWriteViewController.h"
#include "media/AQRecorder.h"
#include "media/ManualSampleSource.h"
#include "model/Comment.h"
#include "model/JVUser.h"
#include "pf/graphics/Image.h"
#include "support/base/Installed.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

namespace {

// Keeps every status text the send queue shows, in order, so tests can check the first and last.
// hide does nothing, so earlier texts stay recorded.
struct Banner : SendStatusBanner {
    std::vector<std::string> texts;
    void showWithText(const std::string& text) override { texts.push_back(text); }
    void hide() override {}
};

class ComposeEndToEndTest : public pftest::ScreenTest {
protected:
    // Sign-in must come first because the user id is read from the current run info; clearing
    // drafts lets the refused-post test expect exactly one.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        userId = ScreenServices::currentRunInfo().user()->userId();
        DraftManager::removeAllDraftsForUserId(userId);
        // The recorder's input factory returns the fixture's ManualSampleSource, so record()
        // decides which samples the clip is made from.
        recorderInput_.emplace(&AQRecorder::setDefaultInputFactory, &AQRecorder::defaultInputFactory,
                               [this] { return input; });
        // Each picture is prepared through JVImageProcess with its use type, so the upload carries
        // the reduced, filtered bytes checked below.
        preparer_.emplace(&SendInfoTask::setImagePreparer, &SendInfoTask::imagePreparer,
                          [](const ImageModel& picture, int32_t useType) {
                              return JVImageProcess::sharedInstance().uploadImageDataWithModel(picture, useType);
                          });
        SendInfosManager::sharedInstance()->setDataEngine(&dataEngine());
        SendInfosManager::sharedInstance()->setBanner(banner);
    }
    void TearDown() override {
        // Five seconds lets queued sends finish before the write screen is dismissed and the queue
        // is emptied and detached.
        fastForwardBy(5.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        // Both replacements end before the managers lose their data engine and banner.
        recorderInput_.reset();
        preparer_.reset();
        SendInfosManager::sharedInstance()->removeAllInfos();
        SendInfosManager::sharedInstance()->setDataEngine(nullptr);
        SendInfosManager::sharedInstance()->setBanner(nullptr);
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    // Route parameters are applied before presenting, and one second passes so the presentation
    // completes. The write screen comes back, not its navigation controller.
    pf::Ref<JVWriteViewController> present(const pf::Dictionary& parameters) {
        auto screen = pf::make<JVWriteViewController>();
        screen->applyRouteParameters(parameters);
        root()->presentViewController(ZVPortraitNavigationController::withRootViewController(screen), false);
        fastForwardBy(1.0);
        return screen;
    }
    // Tapping record shows the custom board after 0.6 s, and the microphone button starts and
    // stops recording.
    void record(const pf::Ref<JVWriteViewController>& screen, double seconds) {
        ASSERT_TRUE(ui().tap(screen->recordButton()));
        fastForwardBy(0.6);
        ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
        std::vector<int16_t> block(160, 3000);
        // Fifty 160-sample blocks per second of clip, with the clock advanced 0.1 s every fifth
        // block. For 3.0 s that is 150 blocks, 24000 samples and 30 steps of 0.1 s.
        for (int i = 0; i < int(seconds * 50); ++i) {
            input->feed(block);
            if (i % 5 == 4) fastForwardBy(0.1);
        }
        ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
        // Draining pending work lets the recording finish, so the clip path is set before the test
        // checks it.
        runUntilIdle();
    }
    std::string userId;
    std::shared_ptr<ManualSampleSource> input = std::make_shared<ManualSampleSource>();
    std::shared_ptr<Banner> banner = std::make_shared<Banner>();
    std::optional<pftest::Installed> recorderInput_, preparer_;
};

TEST_F(ComposeEndToEndTest, ACommentWithAFilteredPictureAndAClipReachesTheList) {
    // Type 1 with info 1004 is what this test expects to end up as a comment row on info 1004.
    auto screen = present({{"controllerType", 1}, {"originalInfoId", "1004"}});
    screen->insertSpecialStr("看看这张图");
    record(screen, 3.0);
    ASSERT_TRUE(screen->amrFilePath());
    // A 1600 x 1200 colour picture, black-and-white filtered as the filter screen would choose.
    std::vector<uint8_t> rgba(size_t(1600 * 1200 * 4));
    // Every pixel is the same non-grey colour (200, 40, 90), so near-equal channels in the upload
    // can only come from the filter.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 40, rgba[i + 2] = 90, rgba[i + 3] = 255;
    // Handing in the picture presents the filter screen inside its own navigation controller,
    // above the write screen's navigation controller.
    screen->picture()->handleFilterImage(pf::Image::fromRGBA(1600, 1200, rgba.data()));
    fastForwardBy(1.0);
    auto filterNav =
        std::dynamic_pointer_cast<pf::NavigationController>(screen->navigationController()->presentedViewController());
    ASSERT_TRUE(filterNav);
    auto filter = std::dynamic_pointer_cast<JVPhotoFilterController>(filterNav->topViewController());
    ASSERT_TRUE(filter);
    // Index 6 has to reach the image model as filter type 6.
    filter->setCurIndex(6);  // black and white
    runUntilIdle();
    ASSERT_TRUE(ui().tapText("完成"));
    fastForwardBy(1.0);
    ASSERT_TRUE(screen->imageModel());
    EXPECT_EQ(screen->imageModel()->filtertype(), 6);
    // With a picture and a clip attached, the resources view is shown.
    EXPECT_FALSE(screen->resourcesView()->isHidden());
    ASSERT_TRUE(ui().tapText("发送"));
    fastForwardBy(3.0);
    // Sending closes the write screen, and the banner's first and last texts show the queued start
    // and the success.
    EXPECT_FALSE(root()->presentedViewController());
    ASSERT_FALSE(banner->texts.empty());
    EXPECT_EQ(banner->texts.front(), "评论正在发送...");
    EXPECT_EQ(banner->texts.back(), "评论发布成功");

    // The info's comments, as the portal serves them to its comment tab.
    auto list =
        portal()->query("SELECT text FROM comments WHERE info_id=? AND user_id=? ORDER BY time DESC", {"1004", userId});
    ASSERT_FALSE(list.empty());
    const std::string text = pf::Value(list[0])["text"].stringValue();
    // rfind with position 0 matches only at the start, so the comment must begin with the typed
    // text; the picture and clip markers follow it.
    EXPECT_EQ(text.rfind("看看这张图", 0), 0u);
    EXPECT_NE(text.find("[图:"), std::string::npos);
    EXPECT_NE(text.find("[音:"), std::string::npos);

    auto uploads = portal()->query("SELECT data, type FROM uploads WHERE user_id=? ORDER BY type", {userId});
    // Exactly two uploads, the picture and the clip; ordering by type puts the row read below
    // first.
    ASSERT_EQ(uploads.size(), 2u);
    const pf::Value row(uploads[0]);
    // The data column may come back as binary data or as a string; both are turned into the same
    // byte string.
    const std::string bytes =
        row["data"].asData()
            ? std::string(reinterpret_cast<const char*>(row["data"].asData()->bytes()), row["data"].asData()->length())
            : row["data"].stringValue();
    auto picture = pf::Image::fromData(pf::Data(bytes.data(), bytes.size()));
    ASSERT_TRUE(picture);
    // The picture's shorter side was 1200 and must be reduced to at most 800.
    EXPECT_LE(std::min(picture->pixelWidth(), picture->pixelHeight()), 800);
    auto pixels = picture->rgbaPixels();
    ASSERT_GE(pixels.size(), 4u);
    EXPECT_NEAR(int(pixels[0]), int(pixels[1]), 2);  // grey: the filter ran on the upload
    EXPECT_NEAR(int(pixels[1]), int(pixels[2]), 2);
}

TEST_F(ComposeEndToEndTest, ARefusedPostBecomesADraftThatReopensAndSends) {
    auto screen = present({{"controllerType", 0}});
    screen->insertSpecialStr("有没有外挂代练");
    ASSERT_TRUE(ui().tapText("发送"));
    fastForwardBy(3.0);
    // The refused post is not lost: the last banner text reports it saved, and exactly one draft
    // exists.
    EXPECT_EQ(banner->texts.back(), "内容不够河蟹，讨论已保存到草稿箱");
    auto drafts = DraftManager::draftsWithUserId(userId);
    ASSERT_EQ(drafts.size(), 1u);

    // Reopening passes the saved draft as a route parameter, and the write screen shows the
    // draft's text again.
    screen = present({{"draft", pf::Value(pf::Ref<pf::Object>(drafts[0]))}});
    EXPECT_EQ(screen->inputTextView()->text(), "有没有外挂代练");
    screen->inputTextView()->setText("有没有一起开黑的");
    ASSERT_TRUE(ui().tapText("发送"));
    fastForwardBy(3.0);
    EXPECT_EQ(banner->texts.back(), "讨论发布成功");
    // Sending the edited draft successfully removes it, and the portal holds one post with the new
    // text.
    EXPECT_TRUE(DraftManager::draftsWithUserId(userId).empty());
    auto posted = portal()->query("SELECT body FROM infos WHERE user_id=? AND body LIKE ?", {userId, "%一起开黑%"});
    EXPECT_EQ(posted.size(), 1u);
}

}  // namespace
