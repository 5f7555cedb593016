// The SNS compose screen: the counter, what a send hands to which platform call (a table of
// platform, board type, picture, address and short link), the refusals before sending, the error
// codes with re-binding, the fetched server picture posted as bytes, and pictures of its states.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShareScreenSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/HTTPDownloadTask.h"
#include "api/PictureLimits.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "share/screens/JVShareToSNSViewController.h"
#include "support/screens/ScreenTest.h"
#include "ui/ScreenServices.h"

using namespace sharetest;

namespace {

// Records each delegate callback as a string in order, as "ok:<type>", "fail:<type>" or "close",
// so tests can compare the whole sequence at once.
struct Delegate : JVShareToSNSDelegate {
    void shareFinishWithIsSuccess(bool success, int32_t type) override {
        results.push_back((success ? "ok:" : "fail:") + std::to_string(type));
    }
    void JVShareToSNSViewClose() override { results.push_back("close"); }
    std::vector<std::string> results;
};

class ShareComposeTest : public pftest::ScreenTest {
protected:
    explicit ShareComposeTest(pftest::ScreenServer server = pftest::ScreenServer::Portal) : ScreenTest(server) {}
    // Platform calls are recorded instead of sent, which is what posts() and
    // RecordingPlatform::lastPicture read from.
    void SetUp() override {
        ScreenTest::SetUp();
        useRecordingPlatforms();
    }
    // The order matters: the HUD, keyboard and fades have to be settled before the platforms are
    // restored and the base tears the screens down.
    void TearDown() override {
        ZVSimpleHUD::hideAnimated(false);
        ui().window().endEditing(true);  // the keyboard slides away before the screens go
        fastForwardBy(2.0);              // and the HUDs fade
        restorePlatforms();
        ScreenTest::TearDown();
    }

    // Builds the controller without showing it, so callers can set a picture or picture address
    // before passing it to show(); every screen reports to the one shared delegate.
    pf::Ref<JVShareToSNSViewController> compose(int32_t platform, int32_t boardType, const std::string& text,
                                                const std::string& shortUrl) {
        auto vc = pf::make<JVShareToSNSViewController>();
        vc->setPlatformType(platform);
        vc->setShareBoradType(boardType);
        vc->setPostContent(text);
        vc->setShortUrl(shortUrl);
        vc->setInfoTitle("新版本前瞻");
        vc->setDelegate(delegate);
        return vc;
    }

    // Shared by every screen composed in a test, so its results pile up across screens unless a
    // test clears them.
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(ShareComposeTest, CounterCountsUtf16UnitsAndTheLink) {
    auto vc = show(compose(2, JVShareToSNSViewController::Normal, std::string(130, 'a'), "http://t.cn/abcdef"));
    EXPECT_EQ(vc->textCounterLabel()->text(), "-8");
    // The new link replaces the counted one rather than adding to it: 130 + 11 = 141, so -1, and
    // with the 12-unit link, -2.
    vc->appendShorUrl("http://t.cn");  // 11 units: 140 - 141
    EXPECT_EQ(vc->textCounterLabel()->text(), "-1");
    vc->appendShorUrl("http://t.cn/");  // 12
    EXPECT_EQ(vc->textCounterLabel()->text(), "-2");
    writeScreenshot("JVShareToSNSViewController-over-limit");
    // A negative count stops the send before any platform call.
    vc->sendMessage();
    EXPECT_EQ(hudText(), "|字数过多，请改过再发");
    EXPECT_TRUE(posts().empty());

    // The emoji takes two UTF-16 units and the character one, so 140 - 3 - 12 (the current link) =
    // 125.
    vc->postContentTextView()->setText("😀卡");
    // Setting the text directly does not refresh the counter; the change callback has to be called
    // by hand.
    vc->textViewDidChange(*vc->postContentTextView());
    EXPECT_EQ(vc->textCounterLabel()->text(), std::to_string(140 - 3 - 12));
}

TEST_F(ShareComposeTest, LimitsByPlatformAndBoard) {
    // Each case is platform, board type and the character limit expected from textLimit; only
    // platform 5 varies with the board.
    const struct {
        int32_t platform, board, limit;
    } cases[] = {{0, 0, 418}, {1, 0, 140}, {2, 0, 140}, {5, 0, 200}, {5, 1, 240}, {5, 2, 240}, {9, 0, 75}, {3, 0, 140}};
    for (const auto& c : cases)
        EXPECT_EQ(JVShareToSNSViewController::textLimit(c.platform, c.board), c.limit) << c.platform << "/" << c.board;
}

TEST_F(ShareComposeTest, SendHandsTheRightCallToEachPlatform) {
    auto picture = pf::Image::filled({30, 30}, 2, 10, 120, 200);
    const std::string link = "http://t.cn/Rk5";
    // Each case gives the one recorded call a send must produce, with "|" between the arguments
    // the recording platform received.
    const struct {
        int32_t platform, board;
        bool withPicture;
        std::string imageUrl, shortUrl, expected;
    } cases[] = {
        {2, 0, false, "", link, "content:分享一下 " + link},
        {1, 0, true, "", link, "content+pic:分享一下 " + link},
        {1, 0, false, "/etc/passwd", link, "content+path:分享一下 " + link + "|/etc/passwd"},  // the library refuses it
        {9, 0, false, "https://img.example/1.jpg", link,
         "share:新版本前瞻|" + link + "|K5社区|推荐|分享一下|https://img.example/1.jpg"},
        {5, 0, true, "", link, "feed+pic:推荐|新版本前瞻|" + link + "|分享一下"},
        {5, 0, false, "https://img.example/1.jpg", link,
         "feed:推荐|新版本前瞻|" + link + "|分享一下|https://img.example/1.jpg"},
        {5, 2, true, "", "", "feed+pic:推荐|自制卡牌|https://game.k5community.example/hs|分享一下"},
        {5, 1, false, "", "", "status:分享一下"},
        {2, 1, false, "", "", "content:分享一下"},  // an invitation without a link sends the text alone
        {0, 2, false, "", "", "content:分享一下"},
    };
    // Posts are cleared and the screens left on each pass, so each case sees only its own call and
    // its own HUD text.
    for (const auto& c : cases) {
        posts().clear();
        // The text is padded with spaces and a newline; every expected call shows it trimmed to
        // the bare words.
        auto vc = compose(c.platform, c.board, "  分享一下\n", c.shortUrl);
        if (c.withPicture) vc->setPostImg(picture);
        vc->setPostImgURL(c.imageUrl);
        show(vc);
        vc->sendMessage();
        EXPECT_EQ(posts(), std::vector<std::string>{c.expected}) << c.platform << "/" << c.board;
        EXPECT_EQ(hudText(), "|正在分享...");
        leaveScreens(false);
    }
}

TEST_F(ShareComposeTest, RefusalsBeforeSending) {
    // The short link "abc" is what draws the network message on this first send.
    auto vc = show(compose(1, JVShareToSNSViewController::Normal, "分享一下", "abc"));
    vc->sendMessage();
    EXPECT_EQ(hudText(), "|网络不给力，请稍后再试");
    // Once the screen must exit, a refused send reports only "close" to the delegate, not a
    // failure.
    vc->setMustExit(true);
    vc->sendMessage();
    EXPECT_EQ(hudText(), "|分享失败");
    EXPECT_EQ(delegate->results, std::vector<std::string>{"close"});
    leaveScreens(false);

    // A blank text still gets a link, so the refusal comes from the text alone.
    auto blank = show(compose(2, JVShareToSNSViewController::Normal, "", "http://t.cn/Rk5"));
    // Composing with empty text fills in a default text (see Pictures), so the view has to be
    // emptied after it is shown.
    blank->postContentTextView()->setText("");
    blank->sendMessage();
    EXPECT_EQ(hudText(), "|请输入分享内容");
    leaveScreens(false);

    // A card to Renren without its picture fails at once instead of waiting.
    delegate->results.clear();
    auto card = show(compose(5, JVShareToSNSViewController::DiyCard, "卡牌", ""));
    card->sendMessage();
    EXPECT_EQ(hudText(), "|分享失败");
    EXPECT_EQ(delegate->results, std::vector<std::string>{"fail:5"});
    EXPECT_TRUE(posts().empty());
}

// Some error codes show a message and report the failure to the delegate; the others open the
// platform's binding page through the router and report nothing.
TEST_F(ShareComposeTest, ErrorCodesShowTheirTextsOrReopenTheBinding) {
    auto router = std::make_shared<RecordingRouter>();
    ScreenServices::Replacement routing({.router = router});
    auto vc = show(compose(2, JVShareToSNSViewController::Normal, "分享一下", "http://t.cn/Rk5"));
    auto platform = OpenPlatformFactory::instance().getOpenPlatformInstance(2);
    const struct {
        int32_t code;
        const char* text;
    } messages[] = {{-12, "|内容不够河蟹，请改过再发"},
                    {-7, "|不要重复分享啦"},
                    {-8, "|操作过于频繁，请稍后再试"},
                    {-10, "|分享失败"}};
    for (const auto& m : messages) {
        // Operation 13 is the post; every code here adds one delegate result, hence four.
        vc->onOPError(*platform, 13, m.code, "x");
        EXPECT_EQ(hudText(), m.text);
    }
    EXPECT_EQ(delegate->results.size(), 4u);
    // Each of these five codes opens one binding page, so the router records five, and the
    // delegate count stays at four.
    for (int32_t code : {-22, -21, -9, -6, -2}) vc->onOPError(*platform, 13, code, "x");
    EXPECT_EQ(router->opened.size(), 5u);
    // A binding entry reads as the screen name, the platform type and how it was opened.
    EXPECT_EQ(bindingsOpened(*router)[0], "JVAuthorizeWebViewController:2:push");
    EXPECT_EQ(delegate->results.size(), 4u);

    // A success for any operation other than 13 is ignored.
    vc->onOPSuccess(*platform, 15, {});  // not a post
    EXPECT_EQ(delegate->results.size(), 4u);
    vc->onOPSuccess(*platform, 13, {});
    EXPECT_EQ(delegate->results.back(), "ok:2");
    EXPECT_EQ(hudText(), "|分享成功");
}

// The address points at the portal, so the send waits on a real download; runUntilIdle lets it
// finish before the posts are checked.
TEST_F(ShareComposeTest, AServerPictureIsFetchedAndPostedAsBytes) {
    auto vc = compose(1, JVShareToSNSViewController::Normal, "分享一下", "http://t.cn/Rk5");
    vc->setPostImgURL(portal()->origin() + "/static/avatars/a1.png");
    show(vc);
    vc->sendMessage();
    runUntilIdle();
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0], "content+pic:分享一下 http://t.cn/Rk5");
    // The fetched picture is handed to the platform as bytes, and those bytes must decode back
    // into an image.
    ASSERT_TRUE(RecordingPlatform::lastPicture);
    EXPECT_TRUE(pf::Image::fromData(*RecordingPlatform::lastPicture));  // the portal's picture, as bytes
}

// Uses the scripted test server, whose responses, request counts and byte counts the tests below
// set and check.
class ShareComposeFromServerTest : public ShareComposeTest {
protected:
    ShareComposeFromServerTest() : ShareComposeTest(pftest::ScreenServer::Scripted) {}
};

// A server picture that never ends is left out alone: its transfer is cut at every picture's
// limit, nothing of it is read or kept, and the share goes on with its text.
TEST_F(ShareComposeFromServerTest, AnEndlessServerPictureIsLeftOut) {
    // The server keeps repeating a valid PNG with no end, so only the size cap can stop the
    // transfer.
    const std::string png = pf::Image::filled({30, 30}, 1, 10, 120, 200)->pngData()->toString();
    server().respond("/pic/endless.png", {.body = png, .contentType = "image/png", .endless = true});
    RecordingPlatform::lastPicture.reset();
    auto vc = compose(1, JVShareToSNSViewController::Normal, "分享一下", "http://t.cn/Rk5");
    vc->setPostImgURL(server().url("/pic/endless.png"));
    show(vc);
    vc->sendMessage();
    // Waits up to 20 seconds for the text-only post; a hang here means the endless transfer was
    // never cut.
    ASSERT_TRUE(pf::RunLoop::main().runUntil([] { return !posts().empty(); }, 20.0));
    EXPECT_EQ(posts(), std::vector<std::string>{"content:分享一下 http://t.cn/Rk5"});
    EXPECT_FALSE(RecordingPlatform::lastPicture);
    // Every request made for the picture must have had its body cut, not just the first.
    EXPECT_TRUE(server().waitForEndlessBodiesCut(server().requestsTo("/pic/endless.png").size()));
    // Bytes already in flight when the cut happens are allowed for above the picture limit.
    EXPECT_LT(server().endlessBytesSent(), PictureLimits::kMaxBytes + pftest::TestHttpServer::kBytesInFlight);
    const std::string name = HTTPDownloadTask::uniqueFileNameWithUrl(server().url("/pic/endless.png"));
    std::error_code ec;
    // A cache file counts as left behind when its name starts with the download's file name; a
    // missing folder sets ec and ends the loop without error.
    for (const auto& entry : std::filesystem::directory_iterator(ZVSandbox::libCachePath() + "/ImageCache", ec))
        EXPECT_NE(entry.path().filename().string().rfind(name, 0), 0u) << "left behind: " << entry.path();
}

// A picture file past every picture's limit, left by an earlier run, is not read: the share goes on
// with its text.
TEST_F(ShareComposeFromServerTest, AKeptPictureFilePastTheLimitIsNotRead) {
    const std::string url = server().url("/pic/kept.png");
    const std::string folder = ZVSandbox::libCachePath() + "/ImageCache";
    ASSERT_TRUE(pf::FileManager::createDirectory(folder));
    // The file is named as the download task would name the download of this address, so the share
    // finds it in the cache.
    const std::string kept = folder + "/" + HTTPDownloadTask::uniqueFileNameWithUrl(url);
    ASSERT_TRUE(pf::FileManager::writeFile(kept, *pf::Image::filled({30, 30}, 1, 10, 120, 200)->pngData()));
    // One byte over the limit is enough for the file to be skipped unread.
    std::filesystem::resize_file(kept, uint64_t(PictureLimits::kMaxBytes) + 1);
    RecordingPlatform::lastPicture.reset();
    auto vc = compose(1, JVShareToSNSViewController::Normal, "分享一下", "http://t.cn/Rk5");
    vc->setPostImgURL(url);
    show(vc);
    vc->sendMessage();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([] { return !posts().empty(); }, 20.0));
    EXPECT_EQ(posts(), std::vector<std::string>{"content:分享一下 http://t.cn/Rk5"});
    EXPECT_FALSE(RecordingPlatform::lastPicture);
    // No request means the kept file stood in for the download, yet it was still not read, so the
    // post has no picture.
    EXPECT_EQ(server().requestCount(), 0u) << "the kept file was taken as the download";
}

TEST_F(ShareComposeTest, Pictures) {
    auto empty = show(compose(1, JVShareToSNSViewController::Normal, "", "http://t.cn/Rk5"));
    // With empty text the composer shows its default text in the view.
    EXPECT_EQ(empty->postContentTextView()->text(), "来自K5社区");
    writeScreenshot("JVShareToSNSViewController-empty");
    leaveScreens(false);

    auto vc = compose(1, JVShareToSNSViewController::Normal, "幻晶卡牌新版本下周上线，新增三个系列，快来看看！",
                      "http://t.cn/Rk5");
    vc->setPostImg(pf::Image::filled({60, 60}, 2, 40, 90, 160));
    show(vc);
    vc->sendMessage();
    // Half a second lets the sending HUD appear before the screenshot, well short of the two
    // seconds TearDown allows for fades.
    fastForwardBy(0.5);
    writeScreenshot("JVShareToSNSViewController-sending");
}

}  // namespace
