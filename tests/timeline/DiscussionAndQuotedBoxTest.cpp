// Discussion rows and the quoted info box: the parts of a discussion and where they go, the box
// of every quoted type with its own layout, the box made anew on every fill, and the box's taps
// reaching the owner through the row (asked first, except votes and PK choices).
#include "TimelineTestSupport.h"

#include "support/timeline/FakeSoundPlayer.h"
#include "model/DiscussInfoSummary.h"
#include "support/zvkits/ConsoleSink.h"
#include "timeline/TimelineTheme.h"
#include "timeline/cells/InfoSummaryDiscussCell.h"

using namespace tltest;

namespace {

// The same user and time fragment is spliced into every discussion, so the header and its height
// stay the same across tests.
const std::string kQuotingUser = R"("user":{"userId":"u2","nickname":"路人甲"},"time":1699990000000)";

// A discussion quoting the given info.
std::string quoting(const std::string& quoted, const std::string& own = R"("digest":"转发一下")") {
    // Wraps the quoted JSON as the "info" of discussion d1 and puts the own fragment in front of
    // it. Callers pass "\"digest\":\"\"" to get a discussion with an empty text.
    return R"({"infoType":10,"infoId":"d1",)" + kQuotingUser + "," + own + R"(,"info":)" + quoted + "}";
}

std::string quotedOf(int type, const std::string& rest) {
    // The quoted info's id is "q" followed by its type, so type 24 gives "q24", which the tap
    // reports repeat. rest is added after a comma only when it is not empty, so the JSON stays
    // valid.
    return R"({"infoType":)" + std::to_string(type) + R"(,"infoId":"q)" + std::to_string(type) +
           R"(","user":{"userId":"a1","nickname":"原作者"},"title":"原文标题","digest":"原文的内容摘要")" +
           (rest.empty() ? "" : "," + rest) + "}";
}

struct DiscussionTest : TimelineTableTest {
    // The installed player records start, pause and stop calls for the clip and radio tests.
    InstalledPlayer player;
    pf::Ref<InfoSummaryDiscussCell> show(const std::string& reply) { return showOne<InfoSummaryDiscussCell>(reply); }
};

}  // namespace

TEST_F(DiscussionTest, PartsFollowEachOtherDownTheRow) {
    auto cell = show(
        R"({"infoType":10,"infoId":"d1",)" + kQuotingUser +
        R"(,"isRich":true,"digest":"刚打完一局，手感不错 @队友 #排位赛#","audios":[{"url":"http://a.example/c.amr","duration":5400,"resId":"r1"}],
                        "images":[{"url":"http://img.example/d.jpg"}],"info":)" +
        quotedOf(24, R"("videos":[{"imageUrl":"http://img.example/v.jpg"}])") + "}");
    ASSERT_TRUE(cell);
    // Everything below the text is placed from its measured height, which must equal the height
    // the info summary computed.
    const float text = cell->contentLabel()->frame().size.height;
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 55);
    EXPECT_FLOAT_EQ(text, cell->infoSummary()->height());
    EXPECT_EQ(cell->audioButton()->frame().origin, (pf::Point{15, 55 + text + 10}));
    EXPECT_EQ(cell->dura()->text(), "5\"");
    EXPECT_FLOAT_EQ(cell->dura()->frame().origin.x, cell->audioButton()->frame().maxX() + 5);
    // The clip button takes 28 points, so the image starts 10 below it. A 96-high image plus a
    // 5-point gap puts the quoted area at afterClip + 106 + 5.
    const float afterClip = 55 + text + 10 + 28;
    EXPECT_EQ(cell->borderImageView()->frame(), pf::Rect(15, afterClip + 10, 96, 96));
    auto box = cell->quotedBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(cell->originalArea()->frame(), pf::Rect(10, afterClip + 106 + 5, 300, box->frame().size.height));
    EXPECT_EQ(box->currentInfoId(), "q24");
    picture("InfoSummaryDiscussCell-full");

    // Filled again with a bare discussion: nothing of the last one shows, the box is gone.
    show(R"({"infoType":10,"infoId":"d2"})");
    EXPECT_FALSE(ui.isVisible(cell->contentLabel()));
    EXPECT_FALSE(ui.isVisible(cell->audioButton()));
    EXPECT_FALSE(ui.isVisible(cell->dura()));
    EXPECT_FALSE(ui.isVisible(cell->borderImageView()));
    EXPECT_FALSE(ui.isVisible(cell->originalArea()));
    EXPECT_FLOAT_EQ(cell->bounds().size.height, 90);
}

TEST_F(DiscussionTest, QuotedBoxIsReplacedNotStacked) {
    auto cell = show(quoting(quotedOf(20, "")));
    auto first = cell->quotedBox();
    show(quoting(quotedOf(26, R"("gallery":[{"url":"a"}])")));
    // The original area holds exactly one subview after the second fill, and the box is a new
    // object of the new type.
    EXPECT_EQ(cell->originalArea()->subviews().size(), 1u);
    EXPECT_NE(cell->quotedBox(), first);
    EXPECT_EQ(cell->quotedBox()->originalInfo()->infoType(), 26);
}

TEST_F(DiscussionTest, ClipWithoutLengthAndClipWithoutUrl) {
    std::vector<std::string> lines;
    // The console sink collects every log line during the test, so the missing-URL message can be
    // found below.
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view s) { lines.emplace_back(s); });
    auto cell = show(R"({"infoType":10,"audios":[{"url":"http://a.example/c.amr","duration":0}]})");
    EXPECT_TRUE(ui.isVisible(cell->audioButton()));
    // A zero duration hides the length label but keeps the clip. With no text, the clip moves up
    // to y 55.
    EXPECT_FALSE(ui.isVisible(cell->dura()));
    EXPECT_FLOAT_EQ(cell->audioButton()->frame().origin.y, 55) << "no text: the clip follows the header";

    show(R"({"infoType":10,"audios":[{"duration":3000}]})");
    EXPECT_FALSE(ui.isVisible(cell->audioButton()));
    // A clip without a URL is hidden, and pressing it reaches no owner method; it only logs the
    // missing URL.
    cell->audioButtonPressed();
    EXPECT_TRUE(owner->calls.empty());
    bool logged = false;
    for (const auto& l : lines) logged |= l.find("audio url = nil") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DiscussionTest, AnEmptyTextKeepsItsPlaceUnderTheHeader) {
    const struct {
        const char* digest;
        bool hasText;
        float clipY;
    } cases[] = {
        {R"("digest":"",)", true, 55 + 10},
        {R"("digest":null,)", false, 45 + 10},
        {"", false, 45 + 10},
    };
    for (const auto& c : cases) {
        auto cell =
            show(std::string(R"({"infoType":10,)") + c.digest + R"("audios":[{"url":"http://a.example/c.amr"}]})");
        EXPECT_EQ(cell->infoSummary()->hasText(), c.hasText) << c.digest;
        EXPECT_FALSE(ui.isVisible(cell->contentLabel())) << c.digest;
        EXPECT_FLOAT_EQ(cell->audioButton()->frame().origin.y, c.clipY) << c.digest;
        EXPECT_FLOAT_EQ(cell->bounds().size.height, 90 + 38) << "the row reserves no text either way";
    }
}

TEST_F(DiscussionTest, BoxTapsReachTheOwnerThroughTheRow) {
    struct Case {
        std::string quoted;
        std::function<void(InfoSummaryOriginalInfoView&, pftest::UiDriver&)> act;
        std::string heard;
    };
    const Case cases[] = {
        {quotedOf(21, R"("images":[{"url":"http://img.example/p.jpg"}])"),
         [](auto& box, auto& ui) { ui.tap(box.aImageView()); }, "clickImageView"},
        {quotedOf(24, R"("videos":[{"imageUrl":""}])"), [](auto& box, auto& ui) { ui.tap(box.aImageView()); },
         "videoPlay q24"},
        {quotedOf(25, R"("lives":[{"startTime":1699999000000}])"), [](auto& box, auto& ui) { ui.tap(box.liveView()); },
         "videoPlay q25"},
        {quotedOf(25, R"("lives":[{"startTime":1700009000000}])"), [](auto& box, auto& ui) { ui.tap(box.liveView()); },
         "subscribeLive q25 1"},
        {quotedOf(25, R"("lives":[{"startTime":1700009000000}])"), [](auto& box, auto&) { box.requestNewData(); },
         "requestCurrentCellData"},
        {quotedOf(26, R"("gallery":[{"url":"a"},{"url":"b"},{"url":"c"},{"url":"d"},{"url":"e"}])"),
         [](auto& box, auto& ui) { ui.tap(box.galleryImage(1)); }, "galleryPressed q26 1"},
        {quotedOf(27, R"("special":{"itemList":[{"title":"甲"},{"title":"乙"},{"title":"丙"},{"title":"丁"}]})"),
         [](auto& box, auto& ui) { ui.tap(box.special(1)); }, "specialPressed 乙"},
        {quotedOf(27, R"("special":{"itemList":[{"title":"甲"},{"title":"乙"},{"title":"丙"},{"title":"丁"}]})"),
         [](auto& box, auto& ui) { ui.tap(box.moreBtn()); }, "moreSpecialsPressed q27"},
        {quotedOf(28, R"("vote":{"itemList":[{"title":"是"},{"title":"否"}]})"),
         [](auto& box, auto& ui) { ui.tap(box.votingView()->viewWithTag(12)); }, "votedInfoItem 1"},
        {quotedOf(29, R"("pk":{"itemList":[{"title":"甲"},{"title":"乙"}]})"),
         [](auto& box, auto& ui) { ui.tap(box.pkView()->buttonB()); }, "votedInfoItem 1"},
        {quotedOf(20, ""), [](auto& box, auto& ui) { ui.tap(box.boxButton()); }, "cellButtonPressed"},
    };
    for (const auto& c : cases) {
        auto cell = show(quoting(c.quoted, R"("digest":"")"));
        auto box = cell->quotedBox();
        ASSERT_TRUE(box) << c.quoted;
        // Calls from the fill are cleared so that last() shows only the call caused by the action.
        owner->calls.clear();
        c.act(*box, ui);
        EXPECT_EQ(owner->last(), c.heard) << c.quoted;
    }
}

TEST_F(DiscussionTest, OwnersWithoutTheOptionalOperationsHearOnlyTheFour) {
    auto silent = pf::make<SilentOwner>();
    // The owner is replaced before the row is filled. The test passes as long as both taps go
    // through with an owner that has none of the optional operations.
    table->owner = silent;
    auto cell = show(quoting(quotedOf(26, R"("gallery":[{"url":"a"}])")));
    ASSERT_TRUE(ui.tap(cell->quotedBox()->galleryImage(0)));
    ASSERT_TRUE(ui.tap(cell->quotedBox()->boxButton()));
}

TEST_F(DiscussionTest, BoxOfEveryQuotedType) {
    struct Case {
        int type;
        std::string rest, name;
        std::function<void(InfoSummaryOriginalInfoView&, pftest::UiDriver&)> check;
    };
    const Case cases[] = {
        {10,
         R"("audios":[{"url":"http://a.example/q.amr","duration":5400}],"images":[{"url":"http://img.example/q.jpg"}])",
         "discussion",
         [](auto& box, auto& ui) {
             EXPECT_FALSE(box.titleLabel());
             // A quoted discussion has no title. Its text starts with the author as a link
             // covering the first five characters.
             EXPECT_EQ(box.contentLabel()->attributedText().string().rfind("@原作者 : ", 0), 0u);
             ASSERT_EQ(box.contentLabel()->customLinks().size(), 1u);
             EXPECT_EQ(box.contentLabel()->customLinks()[0].range, pf::Range(0, 5));
             // Durations are milliseconds and are shown in whole seconds: 5400 gives 5", and
             // 125000 (125 s) gives 2'5".
             EXPECT_EQ(box.duration()->text(), "5\"");
             const float clip = box.audioBtn()->frame().maxY();
             // The image is 67 by 59, 5 points below the clip, or 3 points below the text for a
             // picture (type 21).
             EXPECT_EQ(box.aImageView()->frame(), pf::Rect(10, clip + 5, 67, 59));
         }},
        {10, R"("audios":[{"url":"http://a.example/q.amr","duration":0}])", "discussion-nolength",
         [](auto& box, auto& ui) {
             EXPECT_TRUE(ui.isVisible(box.audioBtn()));
             EXPECT_FALSE(ui.isVisible(box.duration()));
         }},
        {20, "", "text",
         [](auto& box, auto& ui) {
             EXPECT_FALSE(ui.isVisible(box.aImageView()));
             // A text-only box ends 10 points below its text; a live box without a live entry ends
             // 20 below.
             EXPECT_FLOAT_EQ(box.frame().size.height, box.contentLabel()->frame().maxY() + 10);
         }},
        {21, R"("images":[{"url":"http://img.example/p.jpg"}])", "picture",
         [](auto& box, auto& ui) {
             EXPECT_EQ(box.aImageView()->frame(), pf::Rect(10, box.contentLabel()->frame().maxY() + 3, 67, 59));
         }},
        {22, R"("audios":[{"url":"http://a.example/a.mp3","duration":125000}])", "audio",
         [](auto& box, auto& ui) { EXPECT_EQ(box.duration()->text(), "2'5\""); }},
        {23, R"("radios":[{"title":"赛事电台","url":"http://r.example/live"}])", "radio",
         [](auto& box, auto& ui) {
             EXPECT_EQ(box.radioBtn()->radioTitle()->text(), "正在直播 赛事电台");
             EXPECT_FALSE(box.radioBtn()->isPlaying());
         }},
        {24, R"("videos":[{"imageUrl":""}])", "video",
         [](auto& box, auto& ui) {
             EXPECT_TRUE(ui.isVisible(box.aImageView()));
             EXPECT_TRUE(ui.isVisible(box.playMini()));
             // The play badge is a subview of the thumbnail, so it moves with the image.
             EXPECT_EQ(box.playMini()->superview(), box.aImageView());
         }},
        {25, R"("lives":[{"startTime":1700009000000,"timeLabel":"明晚 19:30"}])", "live",
         [](auto& box, auto& ui) {
             EXPECT_EQ(box.liveView()->frame(), pf::Rect(5, box.contentLabel()->frame().maxY() + 10, 290, 145));
         }},
        {25, "", "live-empty",
         [](auto& box, auto& ui) {
             EXPECT_FALSE(ui.isVisible(box.liveView()));
             EXPECT_FLOAT_EQ(box.frame().size.height, box.contentLabel()->frame().maxY() + 20);
         }},
        {26, R"("gallery":[{"url":"a"},{"url":"b"},{"url":"c"},{"url":"d"},{"url":"e"}])", "gallery",
         [](auto& box, auto& ui) {
             // Of five gallery entries, the first three are checked as visible.
             for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(ui.isVisible(box.galleryImage(i)));
         }},
        {27, R"("special":{"itemList":[{"title":"甲"},{"title":"乙"}]})", "special-two",
         [](auto& box, auto& ui) {
             EXPECT_TRUE(ui.isVisible(box.special(1)));
             EXPECT_FALSE(ui.isVisible(box.special(2)));
             EXPECT_FALSE(ui.isVisible(box.moreBtn()));
             // Two specials take 64 points with no more button. Five show three, with the third
             // marked last, a more button, and a height of 123.
             EXPECT_FLOAT_EQ(box.specialViews()->frame().size.height, 64);
         }},
        {27, R"("special":{"itemList":[{"title":"甲"},{"title":"乙"},{"title":"丙"},{"title":"丁"},{"title":"戊"}]})",
         "special-more",
         [](auto& box, auto& ui) {
             EXPECT_TRUE(ui.isVisible(box.special(2)));
             EXPECT_TRUE(box.special(2)->isLast());
             EXPECT_TRUE(ui.isVisible(box.moreBtn()));
             EXPECT_FLOAT_EQ(box.specialViews()->frame().size.height, 123);
         }},
        {28, R"("vote":{"itemList":[{"title":"是"},{"title":"否"}]})", "vote-open",
         [](auto& box, auto& ui) {
             EXPECT_EQ(box.votedNum()->text(), "投票后即可查看结果");
             EXPECT_TRUE(ui.isVisible(box.votingView()));
             EXPECT_FALSE(ui.isVisible(box.voteTag()));
         }},
        {28,
         R"("vote":{"finished":true,"count":4,"itemList":[{"title":"是","count":3,"selected":true},{"title":"否","count":1}]})",
         "vote-finished",
         [](auto& box, auto& ui) {
             // A finished vote shows the total count and the ended tag instead of the prompt and
             // the voting buttons.
             EXPECT_EQ(box.votedNum()->text(), "已投 4 票");
             EXPECT_EQ(box.voteTag()->text(), "投票已结束");
             EXPECT_TRUE(ui.isVisible(box.votedView()));
         }},
        {29,
         R"("pk":{"itemList":[{"title":"甲","desc":"稳","count":3,"selected":true},{"title":"乙","desc":"猛","count":5}]})",
         "pk-voted",
         [](auto& box, auto& ui) {
             EXPECT_EQ(box.winTip()->text(), "你已投票");
             // After a PK vote, the buttons move into pkView and it stops taking touches. An open
             // PK keeps the buttons directly in the box and hides the tip.
             EXPECT_EQ(box.pkView()->buttonA()->superview(), box.pkView());
             EXPECT_FALSE(box.pkView()->isUserInteractionEnabled());
         }},
        {29, R"("pk":{"itemList":[{"title":"甲","desc":"稳"},{"title":"乙","desc":"猛"}]})", "pk-open",
         [](auto& box, auto& ui) {
             EXPECT_EQ(box.pkView()->buttonA()->superview().get(), &box);
             EXPECT_FALSE(ui.isVisible(box.winTip()));
         }},
    };
    for (const auto& c : cases) {
        auto cell = show(quoting(quotedOf(c.type, c.rest)));
        ASSERT_TRUE(cell) << c.name;
        auto box = cell->quotedBox();
        ASSERT_TRUE(box) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*box, ui);
        // The box draws what its row reserved, give or take the few points the rules allow.
        const float reserved = InfoSummaryOriginalInfoView::getOriginalInfoHeight(box->originalInfo(), 300);
        // Checks the box height against the height its row reserved at width 300, within 10.5
        // points. The quoted area must also end within that tolerance above the row's last 45
        // points.
        EXPECT_NEAR(box->frame().size.height, reserved, 10.5f) << c.name;
        EXPECT_LE(cell->originalArea()->frame().maxY(), cell->bounds().size.height - 45 + 10.5f) << c.name;
        picture("InfoSummaryOriginalInfoView-" + c.name);
    }
}

TEST_F(DiscussionTest, ClipInTheBoxPausesWhilePlayingAndStartsOtherwise) {
    std::vector<std::string> lines;
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view s) { lines.emplace_back(s); });
    auto cell =
        show(quoting(quotedOf(22, R"("audios":[{"url":"http://a.example/a.mp3","duration":8000,"resId":"ra"}])")));
    auto box = cell->quotedBox();
    ASSERT_TRUE(ui.tap(box->audioBtn()));
    // The first tap starts the URL with flag 0 and names the quoted author as the source. The
    // second tap, while playing, pauses. Only one play statistic is logged for the two taps.
    EXPECT_EQ(player->calls, std::vector<std::string>{"start http://a.example/a.mp3 0"});
    EXPECT_EQ(player->source, "原作者");
    EXPECT_TRUE(box->audioBtn()->isAnimating()) << "the box follows the player's announcement";
    ASSERT_TRUE(ui.tap(box->audioBtn()));
    EXPECT_EQ(player->calls.back(), "pause");
    EXPECT_FALSE(box->audioBtn()->isAnimating());
    int events = 0;
    for (const auto& l : lines) events += l.find("[Stat] AudioPlay") != std::string::npos;
    EXPECT_EQ(events, 1);
}

TEST_F(DiscussionTest, RadioInTheBoxStartsAndStopsTheStream) {
    auto cell = show(quoting(quotedOf(23, R"("radios":[{"title":"赛事电台","url":"http://r.example/live"}])")));
    auto box = cell->quotedBox();
    box->radioPlayButton();
    // The radio starts its stream with flag 1 and both plays and scrolls its title. A second call
    // stops the stream and the scrolling.
    EXPECT_EQ(player->calls.back(), "start http://r.example/live 1");
    EXPECT_TRUE(box->radioBtn()->isPlaying());
    EXPECT_TRUE(box->radioBtn()->isScrolling());
    box->radioPlayButton();
    EXPECT_EQ(player->calls.back(), "stop");
    EXPECT_FALSE(box->radioBtn()->isScrolling());
}
