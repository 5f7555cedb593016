// The bet share sheet made directly (no betting screen opens it): texts per share type, the bet
// picture with its stamp on the side backed, the platform selection kept across a binding, and
// the counting of the platforms' results, and the rank picture with the user's avatar.
#include <gtest/gtest.h>

#include <functional>

#include "BettingTestSupport.h"
#include "api/ApiServices.h"
#include "betting/share/JVBetShareView.h"
#include "betting/share/JVBetShareViewController.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "share/OpenPlatform/OpenPlatformBase.h"
#include "support/screens/DecodingGate.h"

using namespace bettest;

namespace {

// The base screen as its subclasses see it: it holds the sheet it presents.
struct SharingScreen : JVBetShareViewController {
    // A screen finds its sheet through the protected betShareView_. Without this call, dismissal
    // and the later re-presenting have no sheet to work with.
    void hold(const pf::Ref<JVBetShareView>& sheet) { betShareView_ = sheet; }
};

class ShareSheetTest : public BettingScreenTest {
protected:
    ShareSheetTest() : BettingScreenTest(pftest::ScreenServer::None) {}
};

// The image is one colour at scale 1, so a single pixel read from the composed picture tells which
// part was drawn there.
pf::Ref<pf::Image> plain(pf::Size size, pf::Color color) {
    auto ctx = pf::GraphicsContext::imageContext(size, 1, false);
    ctx->setFillColor(color);
    ctx->fillRect(pf::Rect(0, 0, size.width, size.height));
    return ctx->makeImage();
}

// Each case checks part of text and qqText, but the whole description. Type 0 with a chosen team
// names that team. Type 0 with an empty choice falls back to the general text. Rank types 2, 3 and
// 5 put the rank into the text. Type 2 has an empty description.
TEST_F(ShareSheetTest, TextsByShareType) {
    const struct {
        uint32_t type;
        int32_t rank;
        const char* choose;
        const char* textPart;
        const char* qqPart;
        const char* description;
    } cases[] = {
        {0, 0, "烈焰战队", "我看好烈焰战队，并下注20积分", "看好烈焰战队队", "每日首次成功分享投注将获得30积分"},
        {0, 0, "", "还可以赢大奖，并下注20积分", "参与电竞竞猜，还可以赢大奖", "每日首次成功分享投注将获得30积分"},
        {2, 3, "", "荣登好友排行榜第3名", "好友排行榜第3名", ""},
        {3, 50, "", "荣登总积分榜第50名", "总积分榜第50名", "恭喜你在积分总榜排行第50, 分享获50积分"},
        {5, 7, "", "荣登挥霍榜第7名", "挥霍榜第7名", "恭喜你在挥霍榜排行第7, 分享获50积分"},
    };
    for (const auto& c : cases) {
        auto texts = JVBetShareView::textsForType(c.type, c.rank, c.choose, 20);
        EXPECT_NE(texts.text.find(c.textPart), std::string::npos) << c.type << " " << texts.text;
        EXPECT_NE(texts.qqText.find(c.qqPart), std::string::npos) << c.type << " " << texts.qqText;
        EXPECT_EQ(texts.description, c.description) << c.type;
    }
    // The reward mapping is 1 to 6, 4 to 7, and 2 to 0.
    EXPECT_EQ(JVBetShareView::rewardTypeForShareType(1), 6);
    EXPECT_EQ(JVBetShareView::rewardTypeForShareType(2), 0);
    EXPECT_EQ(JVBetShareView::rewardTypeForShareType(4), 7);
}

// The parts are a 300 by 150 background, a red 90 by 60 stamp and a green 90 by 60 stamp. Picking
// the first team puts red at x 20, on the left. Picking the second team puts red at x 280, on the
// right. A draw ("双方战平") shows green at x 280.
TEST_F(ShareSheetTest, TheStampStandsOnTheSideBacked) {
    JVBetShareView::BetPictureParts parts{plain({300, 150}, pf::Color::rgb(20, 20, 80)),
                                          plain({90, 60}, pf::Color::rgb(255, 0, 0)),
                                          plain({90, 60}, pf::Color::rgb(0, 255, 0))};
    const struct {
        const char* choose;
        float stampX;
        uint8_t red, green;
    } cases[] = {{"红队", 20, 255, 0}, {"蓝队", 280, 255, 0}, {"双方战平", 280, 0, 255}};
    for (const auto& c : cases) {
        auto image = JVBetShareView::betShareImage(parts, "春季联赛", "红队", "蓝队", c.choose, 20, 1);
        ASSERT_TRUE(image);
        // The picture takes the background's width of 300.
        EXPECT_EQ(image->size().width, 300);
        auto pixel = image->pixelAt(int(c.stampX), 60);
        EXPECT_EQ(pixel.r, c.red) << c.choose;
        EXPECT_EQ(pixel.g, c.green) << c.choose;
    }
    // With no parts, betShareImage returns no image.
    EXPECT_FALSE(JVBetShareView::betShareImage({}, "", "", "", "", 0, 1));
}

// The two true flags make a sheet after a bet. After the 0.4 s appearance, it shows the
// bet-success title, the noMindView and the picture.
TEST_F(ShareSheetTest, ABetSheetAfterABetOffersTheSilencingButton) {
    auto sheet =
        JVBetShareView::betShareViewWithMatchName("春季联赛 第1轮", "烈焰战队", "寒霜军团", "烈焰战队", 20, true, true);
    sheet->setFrame(pf::Rect(0, 20, 320, 548));
    ui().window().addSubview(sheet);
    runUntilIdle();
    fastForwardBy(0.4);
    EXPECT_EQ(sheet->titleLabel()->text(), "投注成功! 分享得积分");
    EXPECT_FALSE(sheet->noMindView()->isHidden());
    EXPECT_FALSE(sheet->toShareImageView()->isHidden());
    EXPECT_TRUE(sheet->shareImage());
    writeScreenshot("JVBetShareView-bet");

    // Nothing selected: the share button asks for a platform.
    sheet->shareDocks().clear();
    sheet->shareButtonPressed();
    EXPECT_EQ(hudText(), "请选择分享平台");
    sheet->dismiss();
    // Dismissing animates the sheet out. After 0.3 s it is no longer in any superview.
    fastForwardBy(0.3);
    EXPECT_FALSE(sheet->superview());
}

// Two platforms are selected. A success for kPictureUploadOperation is not counted. An error on
// operation 3 adds one finish. A success on operation 3 adds a finish and a success, giving 2
// finishes and 1 success.
TEST_F(ShareSheetTest, PlatformResultsAreCountedWithoutThePictureUpload) {
    auto sheet = JVBetShareView::betShareViewWithMatchName("赛", "甲", "乙", "甲", 10, false, false);
    runUntilIdle();
    sheet->shareDocks() = {5, 1};
    // The platform is passed only as the sender of the callbacks.
    OpenPlatformBase platform;
    sheet->onOPSuccess(platform, JVBetShareView::kPictureUploadOperation, {});
    EXPECT_EQ(sheet->finishCount(), 0u);
    sheet->onOPError(platform, 3, -1, "failed");
    EXPECT_EQ(sheet->finishCount(), 1u);
    sheet->onOPSuccess(platform, 3, {});
    EXPECT_EQ(sheet->finishCount(), 2u);
    EXPECT_EQ(sheet->succesCount(), 1u);
}

TEST_F(ShareSheetTest, TheSelectionComesBackAfterABinding) {
    auto screen = pf::make<SharingScreen>();
    show(screen);
    auto sheet = JVBetShareView::betShareViewWithMatchName("赛", "甲", "乙", "甲", 10, true, true);
    sheet->shareDocks() = {2};
    sheet->setDelegate(std::static_pointer_cast<JVBetShareViewDelegate>(screen));
    screen->hold(sheet);
    navigation().view()->addSubview(sheet);
    // Binding opens the authorize web screen through the router while the sheet is still showing.
    screen->bindWithPlatform(1);
    EXPECT_TRUE(screen->showingShareView());
    ASSERT_FALSE(router->opened.empty());
    EXPECT_EQ(router->opened.back().className, "JVAuthorizeWebViewController");
    sheet->dismiss();
    fastForwardBy(0.3);
    // Dismissing the sheet keeps its selection {2} on the screen.
    EXPECT_TRUE(screen->holdsSelection());
    EXPECT_EQ(screen->selectedPlatforms(), std::vector<int32_t>{2});
    // A successful login for platform 1 adds it after the kept selection, giving {2, 1}.
    screen->loginSuccessWithPtype(1);
    EXPECT_EQ(screen->selectedPlatforms(), (std::vector<int32_t>{2, 1}));
    // When the screen appears again it rebuilds the sheet with the kept selection, at y 20.
    screen->viewDidAppear(false);
    ASSERT_TRUE(screen->betShareView());
    EXPECT_EQ(screen->betShareView()->shareDocks(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(screen->betShareView()->frame().origin.y, 20);
}

// A rank sheet against the scripted server, its avatar the signed-in user's.
class RankSheetTest : public BettingScreenTest {
protected:
    // The scripted server is used here because this sheet downloads an avatar.
    RankSheetTest() : BettingScreenTest(pftest::ScreenServer::Scripted) {}
    void SetUp() override {
        BettingScreenTest::SetUp();
        // The avatar is a 400 by 300 PNG whose pixels read back as 230, 20, 20. Those are the
        // values checked in the composed picture.
        server().respond("/avatar.png", {.body = pf::Image::filled({400, 300}, 1, 230, 20, 20)->pngData()->toString(),
                                         .contentType = "image/png"});
        user->setUserId("10001");
        user->setNickname("云中漫步");
        // Sheets take their avatar from the signed-in user. TearDown clears the user after the
        // base teardown so later tests run signed out.
        ApiServices::currentRunInfo().setUser(user);
    }
    void TearDown() override {
        BettingScreenTest::TearDown();
        ApiServices::currentRunInfo().setUser(nullptr);
    }
    // A sheet of the type and rank, its avatar at an address of its own.
    pf::Ref<JVBetShareView> sheet(uint32_t type, int32_t rank) {
        // Each type gets its own query string, so the two sheets in one test download from
        // different addresses.
        user->setAvatar(server().url("/avatar.png?sheet=" + std::to_string(type)));
        return JVBetShareView::shareViewWithType(type, rank, nullptr, true);
    }
    // This runs the main run loop until done returns true, and gives up after 10 seconds.
    static bool waitFor(const std::function<bool()>& done) { return pf::RunLoop::main().runUntil(done, 10.0); }
    pf::Ref<JVUser> user = pf::make<JVUser>();
};

// The avatar is decoded off the main thread: while the pictures' decoding queue is busy the sheet
// keeps its spinner, then the rank picture shows with the avatar in its frame. A sheet let go
// meanwhile is not kept for it.
TEST_F(RankSheetTest, TheAvatarDecodesOffTheMainThreadIntoTheRankPicture) {
    // While the gate is held, the decoding queue stays busy, so a downloaded avatar cannot be
    // decoded yet.
    pftest::DecodingGate gate;
    auto total = sheet(JVBetShareView::kTotalRank, 12);
    auto dropped = sheet(JVBetShareView::kWeeklyRank, 3);
    // Both downloads must end before the checks. Draining the pending main-loop work afterwards
    // makes sure the missing avatar is because of the held queue, not an unfinished hop.
    ASSERT_TRUE(waitFor([&] { return !total->downloadAvatarTask() && !dropped->downloadAvatarTask(); }));
    while (pf::RunLoop::main().runPending()) {
    }
    EXPECT_FALSE(total->avatarImage()) << "decoded before the decoding queue was free";
    EXPECT_TRUE(total->loadingIndicator()->isAnimating());
    EXPECT_TRUE(total->toShareImageView()->isHidden());
    // Dropping the only strong reference must destroy the sheet even though its decode is still
    // queued.
    pf::Weak<JVBetShareView> gone = dropped;
    dropped = nullptr;
    EXPECT_TRUE(gone.expired()) << "the decode keeps the sheet alive";

    gate.release();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(total->loadingIndicator()->isAnimating());
    EXPECT_FALSE(total->toShareImageView()->isHidden());
    ASSERT_TRUE(total->avatarImage());
    // 142 pixels is 71 points drawn at 2 pixels per point.
    EXPECT_EQ(total->avatarImage()->pixelHeight(), 142) << "decoded at the size the picture draws it, 71 points";
    auto picture = total->shareImage();
    ASSERT_TRUE(picture);
    // The avatar's frame is 71 points square, 27 points from the top, centred.
    const float scale = picture->scale();
    // The point read is the middle of the avatar's frame. That is half the width across, and 27 +
    // 35.5 = 62.5 points down, both multiplied by the picture's scale.
    auto pixel = picture->pixelAt(int(picture->size().width / 2 * scale), int((27 + 71 / 2.f) * scale));
    EXPECT_EQ(pixel.r, 230);
    EXPECT_EQ(pixel.g, 20);
    EXPECT_EQ(pixel.b, 20);
    total->setFrame(pf::Rect(0, 20, 320, 548));
    ui().window().addSubview(total);
    fastForwardBy(0.4);
    writeScreenshot("JVBetShareView-rank");
}

}  // namespace
