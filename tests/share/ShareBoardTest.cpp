// The share board: opened by class name over a screen, its short-URL cycle against the portal
// (faults, 1001, the compose screen told to give up), the content cut per target, the pending
// SMS, the results of every target (statistics type, delegate, HUD), messenger answers reaching
// only the board that sent, mail escaping and its fallback, copy link, teardown, and pictures.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ShareScreenSupport.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Pasteboard.h"
#include "share/ShareInstall.h"
#include "share/screens/JVShareListView.h"
#include "support/screens/ScreenTest.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/ScreenServices.h"

using namespace sharetest;

namespace {

// The portal path that short links are requested from; requests are counted by matching it.
constexpr const char* kShortUrlPath = "/info/getInfoDetailShortUrl.json";

class ShareBoardTest : public pftest::ScreenTest {
protected:
    // The screen the boards open over; their superview is this screen's window.
    pf::Ref<ZVViewController> host;
    // Every board opened, so TearDown removes them even when a test stops early.
    std::vector<pf::Ref<JVShareListView>> boards;
    // Set as OpenApiServices' messengers in SetUp. Tests change their installed, API-support, send
    // and answer settings.
    pf::Ref<StandInMessenger> weixin = pf::make<StandInMessenger>(StandInMessenger::Kind::Weixin);
    pf::Ref<StandInMessenger> qq = pf::make<StandInMessenger>(StandInMessenger::Kind::QQ);
    // Each statistics line from the "[Stat]" tag onward, cut at the first CR or LF.
    std::vector<std::string> statLines;
    std::optional<pftest::ConsoleSink> console_;

    void SetUp() override {
        ScreenTest::SetUp();
        OpenApiServices::setMessengers(weixin, qq);
        pf::Application::sharedApplication().setDelegate(std::make_shared<GlueDelegate>());
        useRecordingPlatforms();
        // Every log line is scanned, and whatever precedes "[Stat]" is dropped, so the thread name
        // and time do not take part in comparisons.
        console_.emplace(pftest::everyLogLine, [this](std::string_view line) {
            if (auto p = line.find("[Stat]"); p != std::string_view::npos) {
                auto text = std::string(line.substr(p));
                statLines.push_back(text.substr(0, text.find_first_of("\r\n")));
            }
        });
        host = show(pf::make<ZVViewController>());
    }

    void TearDown() override {
        fastForwardBy(2.0);  // the HUDs fade
        for (auto& board : boards) board->removeFromSuperview();
        boards.clear();
        console_.reset();
        pf::Application::sharedApplication().setDelegate(nullptr);
        OpenApiServices::setMessengers(nullptr, nullptr);
        restorePlatforms();
        // A test may turn mail off; it is turned back on for the tests that follow.
        pf::MailComposeViewController::setCanSendMail(true);
        ScreenTest::TearDown();
    }

    // Parameters of an info share (shareType 1); the id is also the last part of newsFullUrl.
    static pf::Dictionary infoParams(const std::string& id = "2001") {
        return {{"newsId", id},
                {"sourceId", "301"},
                {"sourceName", "云中漫步"},
                {"newsName", "新版本前瞻"},
                {"newsFullUrl", "https://k5community.example/info/" + id},
                {"shareTitle", "推荐：新版本前瞻"},
                {"shareContent", "幻晶卡牌新版本下周上线，新增三个系列。"},
                {"shareType", 1}};
    }

    // Opened through the router as a content screen does; not yet settled.
    pf::Ref<JVShareListView> open(const pf::Dictionary& params, bool settle = true) {
        // The board is opened by class name as an overlay over host. A failed cast records a test
        // failure, and null is returned.
        auto board = std::dynamic_pointer_cast<JVShareListView>(JVRouter::openOverlay("JVShareListView", params, host));
        EXPECT_TRUE(board);
        if (board) boards.push_back(board);
        // Half a second of fake time lets the short-link request and the opening settle. Passing
        // false leaves the request in flight.
        if (settle) fastForwardBy(0.5);
        return board;
    }

    // Choosing a target is modelled as showShareWriteBoard called with a view whose tag names that
    // target.
    void tapTarget(const pf::Ref<JVShareListView>& board, int64_t tag) {
        auto sender = pf::make<pf::View>();
        sender->setTag(tag);
        board->showShareWriteBoard(sender);
    }

    // Counts portal requests to the short-link path, whatever their reply was.
    size_t shortUrlRequests() {
        size_t n = 0;
        for (const auto& r : portal()->requestLog()) n += r.apiPath == kShortUrlPath;
        return n;
    }

    pf::Ref<pf::ViewController> presented() { return navigation().presentedViewController(); }
};

TEST_F(ShareBoardTest, OpensOverTheScreenWithItsShortUrlAndSlidesUp) {
    auto board = open(infoParams());
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->isHidden());
    EXPECT_EQ(board->superview(), host->view()->window());
    // The panel sits at the bottom of a 568-point-high window, so its top is 568 minus
    // kPanelHeight.
    EXPECT_FLOAT_EQ(board->buttonView()->frame().origin.y, 568 - JVShareListView::kPanelHeight);
    ASSERT_TRUE(board->shortUrl());
    EXPECT_TRUE(pf::text::hasPrefix(*board->shortUrl(), "https://t.k5community.example/"));
    EXPECT_EQ(shortUrlRequests(), 1u);
    EXPECT_FALSE(board->targetButton(JVShareListView::QZone)->isEnabled());
    writeScreenshot("JVShareListView-info");

    ui().tap(board->closeButton());
    fastForwardBy(0.5);
    EXPECT_TRUE(board->isHidden());
    EXPECT_EQ(board->superview(), host->view()->window());  // it stays for the next show

    // Something covered the window since (a presented screen's view came back on top): the next
    // show brings the board to the front, where a finger meets it.
    auto window = host->view()->window();
    auto cover = pf::make<pf::View>(window->bounds());
    window->addSubview(cover);
    board->showOver(host);
    fastForwardBy(0.5);
    EXPECT_FALSE(board->isHidden());
    EXPECT_EQ(window->subviews().back(), board);
    cover->removeFromSuperview();
}

TEST_F(ShareBoardTest, ShortUrlCycleRetriesEmptyAndFailedRepliesAndTellsTheComposeScreenToGiveUp) {
    // Replies come in order: a success with an empty link, then a cut connection, then the
    // portal's normal reply. The first two each make the board ask again.
    portal::Fault empty;
    empty.path = kShortUrlPath;
    empty.resCode = 0;
    empty.data = pf::Value(pf::Dictionary{{"1", ""}});
    portal()->addFault(empty);
    portal::Fault cut;
    cut.path = kShortUrlPath;
    cut.cutConnection = true;
    portal()->addFault(cut);

    auto board = open(infoParams(), /*settle*/ false);
    tapTarget(board, JVShareListView::Sina);  // the compose screen exists while the cycle runs
    auto compose = board->composeScreen();
    ASSERT_TRUE(compose);
    EXPECT_FALSE(compose->mustExit());
    runUntilIdle();

    EXPECT_EQ(shortUrlRequests(), 3u);
    EXPECT_EQ(board->shortUrlRequestCount(), 3);
    // After the third request the compose screen's mustExit is set, though that reply did carry a
    // link.
    EXPECT_TRUE(compose->mustExit());
    ASSERT_TRUE(board->shortUrl());  // the third reply's link still arrives
    EXPECT_EQ(compose->shortUrl(), *board->shortUrl());
    // No short-link task remains once the cycle has ended.
    EXPECT_FALSE(board->shortUrlTask());
}

TEST_F(ShareBoardTest, NoShortUrlCodeEndsTheCycleAtOnce) {
    auto board = open(infoParams("2502"));  // seeded without a short link
    // A reply that carries no short link is not retried. There is one request and no link, and the
    // compose screen is not told to exit.
    EXPECT_EQ(shortUrlRequests(), 1u);
    EXPECT_EQ(board->shortUrlRequestCount(), 1);
    EXPECT_FALSE(board->shortUrl());
    tapTarget(board, JVShareListView::Tencent);
    ASSERT_TRUE(board->composeScreen());
    EXPECT_FALSE(board->composeScreen()->mustExit());
}

TEST_F(ShareBoardTest, ContentIsCutPerTarget) {
    auto board = open(infoParams());
    const std::string fifty = std::string(48, 'a') + "卡牌";  // 50 UTF-16 units
    const struct {
        std::string content;
        int64_t tag;
        std::string expected;
    } cases[] = {
        {fifty, 0, fifty},
        {fifty + "x", 0, fifty + "..."},
        {std::string(25, 'b'), JVShareListView::SMS, std::string(25, 'b')},
        {std::string(26, 'b'), JVShareListView::SMS, std::string(20, 'b') + "..."},
        {std::string(49, 'c') + "😀", 0, std::string(49, 'c') + "..."},  // the pair is not split
    };
    // Other targets keep up to 50 UTF-16 units, and anything longer is cut to 50 plus "...". SMS
    // keeps up to 25, and 26 is cut to 20 plus "...". Forty-nine c's plus a surrogate pair make 51
    // units, and cutting at 50 would split the pair, so the text ends after the c's.
    for (const auto& c : cases) {
        board->shareContent = c.content;
        tapTarget(board, c.tag);
        EXPECT_EQ(board->shortedContent(), c.expected) << c.content;
        // An SMS target presents a message screen, which is dismissed before the next case.
        if (auto sms = presented()) sms->dismissViewController(false);
        runUntilIdle();
    }
}

TEST_F(ShareBoardTest, SmsWaitsForTheShortUrlOrForgetsItWhenTheHudIsClosed) {
    auto board = open(infoParams(), /*settle*/ false);
    tapTarget(board, JVShareListView::SMS);
    // Without a link the SMS is held as pending and the HUD says the link is loading; no screen is
    // presented yet.
    EXPECT_EQ(board->pendingSms(), JVShareListView::kPendingSms);
    EXPECT_EQ(hudText(), "|正在读取短链接");
    EXPECT_FALSE(presented());
    runUntilIdle();
    auto sms = std::dynamic_pointer_cast<pf::MessageComposeViewController>(presented());
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->message().body, "推荐：新版本前瞻 " + *board->shortUrl() + " (分享自应用：K5社区)");
    EXPECT_EQ(board->pendingSms(), 0);
    sms->dismissViewController(false);
    runUntilIdle();

    auto other = open(infoParams("2002"), /*settle*/ false);
    tapTarget(other, JVShareListView::SMS);
    // Cancelling the loading HUD with its context forgets the pending SMS. The link still arrives,
    // but no message screen opens.
    other->hudWasCanceled(pf::Value(JVShareListView::kLoadingShortUrlContext));
    runUntilIdle();
    EXPECT_TRUE(other->shortUrl());
    EXPECT_FALSE(presented());
    EXPECT_EQ(other->pendingSms(), 0);
}

TEST_F(ShareBoardTest, TheComposeScreenGetsTheTextOfItsKindAndPlatform) {
    const std::string card = JVShareListView::cardPageUrl();
    const std::string discussion = "推荐：今晚开黑吗";
    const struct {
        const char* what;
        int32_t kind;
        const char* cardTitle;
        const char* cardDes;
        int32_t platform;  // 1 Sina Weibo, 2 Tencent Weibo, 5 Renren, 9 QQ zone
        bool cut;          // the text is the board's cut content
        std::string text;  // otherwise this
    } cases[] = {
        {"a card without a title", 4, " ", "", 1, false,
         "这是我在《幻晶奇谭助手》中自制的幻晶卡牌,你也来体验一下吧" + card},
        {"a card whose description is blank", 4, " 烈焰龙 ", "  \n", 1, false,
         "这是我在《幻晶奇谭助手》中自制的幻晶卡牌“烈焰龙”, 你也来体验一下吧" + card},
        {"a card with both", 4, "烈焰龙", " 攻击七点 ", 2, false,
         "这是我在《幻晶奇谭助手》中自制的幻晶卡牌“烈焰龙” “攻击七点”,你也来体验一下吧" + card},
        {"a card to Renren keeps its text", 4, "烈焰龙", "", 5, false,
         "这是我在《幻晶奇谭助手》中自制的幻晶卡牌“烈焰龙”, 你也来体验一下吧" + card},
        {"a card to QQ zone", 4, "烈焰龙", "", 9, true, ""},
        {"a discussion to Sina Weibo", 2, "", "", 1, false, ""},
        {"a discussion to Renren", 2, "", "", 5, true, ""},
        {"a discussion to QQ zone", 2, "", "", 9, true, ""},
        {"an info to Tencent Weibo", 1, "", "", 2, false, "推荐：新版本前瞻"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Dictionary params = infoParams();
        params.set("shareType", c.kind);
        if (c.kind == 2) params.set("shareTitle", discussion);
        auto board = open(params);
        // A blank title gives the plain card sentence, and a title is quoted. A description that
        // is not blank adds a second quoted part. Titles and descriptions are trimmed of spaces
        // and newlines first. Renren keeps the card text, and QQ zone takes the cut content.
        if (c.kind == 4) board->customDiyCards(c.cardTitle, c.cardDes);
        board->shareContent = "周末一起打天梯，缺一个辅助，有人来吗？";
        tapTarget(board, 0);  // the content cut as for an SNS target
        board->showSnsWriter(c.platform, false);
        runUntilIdle();
        ASSERT_TRUE(board->composeScreen());
        std::string expected = c.cut ? board->shortedContent() : c.text;
        if (c.kind == 2 && c.platform == 1) expected = discussion + " " + board->shortedContent();
        EXPECT_EQ(board->composeScreen()->postContent(), expected);
        if (auto shown = presented()) shown->dismissViewController(false);
        runUntilIdle();
        // Each board is removed before the next one opens.
        board->removeFromSuperview();
    }
}

TEST_F(ShareBoardTest, TheSmsBodyFollowsTheKind) {
    const std::string app = JVShareListView::outAppName();
    const struct {
        int32_t kind;
        std::function<std::string(JVShareListView&)> body;
    } cases[] = {
        {1, [&](JVShareListView& b) { return "推荐：新版本前瞻 " + *b.shortUrl() + " (分享自应用：" + app + ")"; }},
        {2,
         [&](JVShareListView& b) {
             return "推荐新版本前瞻:" + b.shortedContent() + " " + *b.shortUrl() + " (分享自应用：" + app + ")";
         }},
        {4, [&](JVShareListView& b) { return "推荐:" + b.shortedContent() + " (分享自应用：" + app + ")"; }},
    };
    // An info SMS carries the share title and link. A discussion adds its cut content before the
    // link, and a card carries the cut content with no link, since a card board requests none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        pf::Dictionary params = infoParams();
        params.set("shareType", c.kind);
        auto board = open(params);
        // A card's board has no SMS button of its own; the target is asked for directly.
        tapTarget(board, 0);
        board->showMessageWriter();
        runUntilIdle();
        auto sms = std::dynamic_pointer_cast<pf::MessageComposeViewController>(presented());
        ASSERT_TRUE(sms);
        EXPECT_EQ(sms->message().body, c.body(*board));
        sms->dismissViewController(false);
        runUntilIdle();
        board->removeFromSuperview();
    }
}

TEST_F(ShareBoardTest, ResultsAreRecordedWithTheirStatisticsTypeAndReportedOnSuccess) {
    auto board = open(infoParams());
    auto delegate = pf::make<RecordingShareDelegate>();
    board->setDelegate(delegate);

    board->shareFinishWithIsSuccess(true, 9);  // QQ zone from the compose screen
    EXPECT_EQ(hudText(), "|分享成功");
    board->shareFinishWithIsSuccess(false, 1);  // a failure only records
    board->shareFinishWithIsSuccess(true, 2);
    EXPECT_EQ(delegate->finished, (std::vector<std::string>{"ok:9", "ok:2"}));
    // Failures are logged as well as successes, so three results give three lines. The first two
    // name the targets of types 9 and 1.
    ASSERT_EQ(statLines.size(), 3u);
    EXPECT_NE(statLines[0].find("QQ空间"), std::string::npos) << statLines[0];
    EXPECT_NE(statLines[1].find("新浪微博"), std::string::npos) << statLines[1];

    // A self-made card goes to the card statistics.
    board->shareType = JVShareListView::DiyCard;
    board->shareFinishWithIsSuccess(false, 4);
    // Type 4 from a card board is logged under the DIYCardShare key with a failure word.
    EXPECT_EQ(statLines.back(), "[Stat] DIYCardShare: 微信好友 - 失败");
}

TEST_F(ShareBoardTest, MessengerAnswersReachOnlyTheBoardThatSent) {
    auto first = open(infoParams());
    auto second = open(infoParams("2002"));
    auto d1 = pf::make<RecordingShareDelegate>(), d2 = pf::make<RecordingShareDelegate>();
    first->setDelegate(d1);
    second->setDelegate(d2);

    // A moments share goes to the WeChat messenger with scene 1 and the board's news URL.
    tapTarget(first, JVShareListView::WeixinTimeline);
    ASSERT_EQ(weixin->sentMessages().size(), 1u);
    const auto& sent = weixin->sentMessages()[0];
    EXPECT_EQ(sent.scene, 1);
    EXPECT_EQ(sent.webpageUrl, "https://k5community.example/info/2001");
    EXPECT_FALSE(sent.thumbData.empty());  // moments without a picture carry the app's icon
    // The answer arrives through the run loop and reaches only the first board's delegate,
    // reported as type 9.
    runUntilIdle();
    EXPECT_EQ(d1->finished, (std::vector<std::string>{"ok:9"}));
    EXPECT_TRUE(d2->finished.empty());

    // The same message answered twice is counted once.
    pf::Application::sharedApplication().handleOpenURL(weixin->answerUrl(sent), MessengerSDK::kWeixinSource);
    EXPECT_EQ(d1->finished.size(), 1u);

    // Cancelled in WeChat (-2) or in QQ (-4): nothing; a QQ failure shows its description.
    fastForwardBy(2.0);
    weixin->setAnswerCode(-2);
    tapTarget(first, JVShareListView::WeixinSession);
    qq->setAnswerCode(-4);
    tapTarget(second, JVShareListView::QQ);
    runUntilIdle();
    EXPECT_EQ(d1->finished.size(), 1u);
    EXPECT_TRUE(d2->finished.empty());
    EXPECT_EQ(hudText(), "");
    qq->setAnswerCode(-1, "QQ分享被拒绝");
    tapTarget(second, JVShareListView::QQ);
    runUntilIdle();
    // A QQ failure other than the cancel code shows the failure title followed by the description
    // given with the answer.
    EXPECT_EQ(hudText(), "分享失败|QQ分享被拒绝");
    EXPECT_TRUE(d2->finished.empty());
}

TEST_F(ShareBoardTest, MessengerPreconditionsShowTheirTextsInOrder) {
    auto board = open(infoParams());
    const struct {
        std::function<void()> setup;
        int64_t tag;
        const char* text;
    } cases[] = {
        {[&] { weixin->setInstalled(false); }, JVShareListView::WeixinSession, "|没有安装微信"},
        {[&] { weixin->setInstalled(true), weixin->setApiSupported(false); }, JVShareListView::WeixinSession,
         "|你的微信版本不支持分享"},
        {[&] { weixin->setApiSupported(true), board->newsFullUrl.clear(); }, JVShareListView::WeixinTimeline,
         "|没有链接"},
        {[&] { qq->setInstalled(false); }, JVShareListView::QQ, "|没有链接"},  // the link is checked first
        {[&] { board->newsFullUrl = "https://k5community.example/info/1"; }, JVShareListView::QQ, "|没有安装QQ"},
        {[&] { qq->setInstalled(true), qq->setApiSupported(false); }, JVShareListView::QQ, "|你的QQ版本太低"},
        {[&] { qq->setApiSupported(true), qq->setSendResult(3); }, JVShareListView::QQ, "|发送不成功"},
        {[&] { weixin->setSendResult(1); }, JVShareListView::WeixinSession, "|发送失败"},
    };
    // Settings carry over from case to case, so each row changes one thing from the row before.
    // Every row stops at a HUD text, leaves the board shown and sends nothing.
    for (const auto& c : cases) {
        c.setup();
        tapTarget(board, c.tag);
        EXPECT_EQ(hudText(), c.text);
        EXPECT_FALSE(board->isHidden()) << c.text;
    }
    EXPECT_TRUE(weixin->sentMessages().empty());
    EXPECT_TRUE(qq->sentMessages().empty());
}

// A caller that loads its pictures itself (the album viewer) hands its image views: the board
// shares what they show when a target is chosen, so a picture that arrives after it opened counts.
TEST_F(ShareBoardTest, SharesWhatTheCallersImageViewsShow) {
    auto withCode = pf::make<pf::ImageView>();
    auto plain = pf::make<pf::ImageView>();
    pf::Dictionary params = infoParams();
    // The views are passed wrapped as object values, and the board keeps the views themselves
    // rather than their current images.
    params.set("aImageView", pf::Value(pf::Ref<pf::Object>(withCode)));
    params.set("oImageView", pf::Value(pf::Ref<pf::Object>(plain)));
    auto board = open(params);
    EXPECT_EQ(board->aImageView(), withCode);
    EXPECT_EQ(board->oImageView(), plain);
    // The image is set only after opening; one attachment shows the view is read when the target
    // is chosen.
    withCode->setImage(pf::Image::filled({40, 40}, 2, 200, 30, 30));
    tapTarget(board, JVShareListView::Mail);
    auto mail = std::dynamic_pointer_cast<pf::MailComposeViewController>(presented());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->message().attachments.size(), 1u);
    mail->dismissViewController(false);
    runUntilIdle();
}

TEST_F(ShareBoardTest, MailEscapesTheContentAttachesJpegAndRecordsItsResults) {
    auto board = open(infoParams());
    // Characters special to HTML in the name and content must reach the HTML body escaped, while
    // the plain-text subject keeps them as they are.
    board->newsName = "<b>卡牌</b> & \"新\"";
    board->shareContent = "<script>alert(1)</script>";
    board->aImageView()->setImage(pf::Image::filled({40, 40}, 2, 200, 30, 30));
    auto delegate = pf::make<RecordingShareDelegate>();
    board->setDelegate(delegate);
    tapTarget(board, JVShareListView::Mail);
    auto mail = std::dynamic_pointer_cast<pf::MailComposeViewController>(presented());
    ASSERT_TRUE(mail);
    const auto& message = mail->message();
    EXPECT_EQ(message.subject, "推荐：<b>卡牌</b> & \"新\"");
    EXPECT_TRUE(message.bodyIsHTML);
    EXPECT_NE(message.body.find("&lt;b&gt;卡牌&lt;/b&gt; &amp; &quot;新&quot;"), std::string::npos);
    EXPECT_EQ(message.body.find("<script>"), std::string::npos);
    EXPECT_NE(message.body.find("<a href='https://k5community.example/info/2001'>"), std::string::npos);
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].mimeType, "image/jpeg");

    // A failed send shows an error HUD and keeps the mail screen up. A sent mail closes it within
    // a second and reports type 6 to the delegate.
    board->mailComposeControllerDidFinish(*mail, pf::MailComposeResult::Failed, std::nullopt);
    EXPECT_EQ(hudText(), "分享失败|请稍后再试");
    EXPECT_EQ(presented(), mail);
    board->mailComposeControllerDidFinish(*mail, pf::MailComposeResult::Sent, std::nullopt);
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    EXPECT_EQ(delegate->finished, (std::vector<std::string>{"ok:6"}));
    // Both results, the failure and the send, were logged.
    EXPECT_EQ(statLines.size(), 2u);
}

TEST_F(ShareBoardTest, WithoutMailTheBoardOpensAMailtoAddress) {
    auto board = open(infoParams());
    // With mail unavailable the board builds a mailto address with a percent-encoded subject and
    // HTML body, and opens it through the application.
    pf::MailComposeViewController::setCanSendMail(false);
    std::vector<std::string> opened;
    auto& app = pf::Application::sharedApplication();
    // The handler records the address instead of opening a mail app, and reports it as handled.
    app.registerURLScheme("mailto", [&](const pf::Url& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    tapTarget(board, JVShareListView::Mail);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(pf::text::hasPrefix(opened[0], "mailto:?subject=%E6%8E%A8%E8%8D%90"));
    EXPECT_NE(opened[0].find("&body=%3Cdiv"), std::string::npos);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(board->isHidden());
}

TEST_F(ShareBoardTest, CopyLinkPutsTheAddressOnThePasteboard) {
    auto board = open(infoParams());
    ui().tap(board->copybtn());
    EXPECT_EQ(pf::Pasteboard::generalPasteboard().string(), "https://k5community.example/info/2001");
    EXPECT_EQ(hudText(), "|复制成功");
    // Copying the link writes no statistics line.
    EXPECT_TRUE(statLines.empty());
}

TEST_F(ShareBoardTest, UnboundPlatformOpensTheBindingScreenAndReturnsToTheComposeScreen) {
    auto router = std::make_shared<RecordingRouter>();
    ScreenServices::Replacement routing({.router = router});
    // Platforms made from here on report unbound, and resetting the factory drops any instance
    // made while bound.
    RecordingPlatform::bound = false;
    OpenPlatformFactory::instance().reset();
    auto board = open(infoParams());
    tapTarget(board, JVShareListView::Renren);
    // An unbound target opens the authorize screen modally for type 5 instead of the compose
    // screen.
    EXPECT_EQ(bindingsOpened(*router), (std::vector<std::string>{"JVAuthorizeWebViewController:5:modal"}));
    EXPECT_FALSE(board->composeScreen());

    RecordingPlatform::bound = true;
    // Once login succeeds, the compose screen for type 5 opens after 0.6 seconds of fake time.
    board->loginSuccessWithPtype(5);
    fastForwardBy(0.6);
    ASSERT_TRUE(board->composeScreen());
    EXPECT_EQ(board->composeScreen()->platformType(), 5);
    EXPECT_EQ(board->composeScreen()->postContent(), board->shortedContent());  // Renren takes the cut text
}

TEST_F(ShareBoardTest, ADiyCardBoardLosesTheLinkRowForGood) {
    auto card = pf::Image::filled({200, 280}, 2, 40, 90, 160);
    auto board = open({{"shareType", 4},
                       {"shareTitle", "我的卡牌"},
                       {"sourceName", "云中漫步"},
                       {"shareContent", "自制卡牌"},
                       {"aImage", pf::Value(pf::Ref<pf::Object>(card))},
                       {"oImage", pf::Value(pf::Ref<pf::Object>(card))}});
    // A card board requests no short link and drops the copy button and the Renren, mail and SMS
    // targets. Its panel is 121 points shorter.
    EXPECT_EQ(shortUrlRequests(), 0u);
    EXPECT_FALSE(board->copybtn()->superview());
    for (int64_t tag : {JVShareListView::Renren, JVShareListView::Mail, JVShareListView::SMS})
        EXPECT_FALSE(board->targetButton(tag)) << tag;
    EXPECT_FLOAT_EQ(board->buttonView()->frame().size.height, JVShareListView::kPanelHeight - 121);
    writeScreenshot("JVShareListView-card");

    board->shareType = JVShareListView::Info;
    board->showShareBoard();
    // Switching the board back to Info and showing it again does not restore the copy row.
    EXPECT_FALSE(board->copybtn()->superview());

    // A card to QQ is an image with its preview.
    board->shareType = JVShareListView::DiyCard;
    tapTarget(board, JVShareListView::QQ);
    ASSERT_EQ(qq->sentMessages().size(), 1u);
    EXPECT_EQ(qq->sentMessages()[0].media, MessengerMessage::Media::Image);
    EXPECT_FALSE(qq->sentMessages()[0].imageData.empty());
    runUntilIdle();
}

TEST_F(ShareBoardTest, ABoardGoneBeforeItsShortUrlArrivesCancelsIt) {
    // The task is held outside the block so it can still be checked after the board is gone.
    pf::Ref<ZVTaskFacade> task;
    std::weak_ptr<JVShareListView> weak;
    {
        auto board = open(infoParams(), /*settle*/ false);
        task = board->shortUrlTask();
        ASSERT_TRUE(task);
        weak = board;
        board->removeFromSuperview();
        // Dropping the fixture's references leaves the board with no owners, so it is freed while
        // its request is still open.
        boards.clear();
    }
    EXPECT_TRUE(weak.expired());
    runUntilIdle();
    // The freed board's pending request is finished rather than left to reply to a board that no
    // longer exists.
    EXPECT_TRUE(task->isFinished());
}

}  // namespace

TEST(ShareInstall, RegistersTheShareScreensForTheRouter) {
    // Registers the share screens by class name, so the router can open them the way open() does
    // above.
    ShareInstall::install();
    EXPECT_TRUE(pf::ClassRegistry::isRegistered("JVShareListView"));
    EXPECT_TRUE(pf::ClassRegistry::isRegistered("JVShareToSNSViewController"));
}
