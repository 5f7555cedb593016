// The write screen on the headless driver against the in-process portal: its rules as tables,
// the pre-string, the count label, emoticons and mentions from the board and the pickers, the
// cancel sheet, autosave, a reopened draft, recording, and the pictures of each type.
#include <gtest/gtest.h>

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "compose/screens/JVWriteRules.h"
#include "compose/screens/JVWriteViewController.h"
#include "media/AQRecorder.h"
#include "media/ManualSampleSource.h"
#include "model/ImageModel.h"
#include "model/JVUser.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/Keyboard.h"
#include "support/base/Installed.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ProgressOverlay.h"
#include "ui/ZVSimpleHUD.h"

namespace {

using W = JVWriteViewController;
using Rules = JVWriteRules;

// A label's text as drawn in a row: how many of its pixels a badge covers, and how low it
// reaches in the window. The row is drawn with and without the badge and the label.
struct LabelInk {
    // Pixels the label adds to the row drawn without badge and label.
    int pixels = 0;
    // Of those, pixels that look different once the badge is drawn too.
    int covered = 0;
    // Window y of the lower edge of the label's lowest drawn pixel row.
    float bottom = 0;
};

LabelInk labelInk(const pf::Ref<pf::View>& row, const pf::Ref<pf::View>& label, const pf::Ref<pf::View>& badge) {
    // Drawn at 2 pixels per point; pixel rows convert back to points by dividing by 2.
    constexpr float kScale = 2;
    auto draw = [&](bool withLabel, bool withBadge) {
        label->setHidden(!withLabel);
        badge->setHidden(!withBadge);
        return row->snapshot(kScale)->rgbaPixels();
    };
    // Three snapshots: label and badge, label alone, and neither, compared pixel by pixel.
    const auto both = draw(true, true), text = draw(true, false), bare = draw(false, false);
    // Both views are shown again before returning, whatever the snapshots needed.
    label->setHidden(false);
    badge->setHidden(false);
    LabelInk ink;
    const int width = int(row->bounds().width() * kScale);
    int lowest = -1;
    for (size_t i = 0; i + 3 < text.size(); i += 4) {
        // A pixel the label leaves as in the bare row is not label ink and is skipped.
        if (std::equal(&text[i], &text[i] + 4, &bare[i])) continue;
        ++ink.pixels;
        if (!std::equal(&text[i], &text[i] + 4, &both[i])) ++ink.covered;
        // Row of this pixel: its index over 4 bytes, divided by the row width in pixels.
        lowest = std::max(lowest, int(i / 4) / width);
    }
    // One past the lowest row, in points, converted to window coordinates; with no ink, lowest
    // stays -1 and this gives the row's top.
    ink.bottom = row->convertPoint(pf::Point(0, float(lowest + 1) / kScale), nullptr).y;
    return ink;
}

TEST(WriteScreenRules, SendChecksByType) {
    // Lengths on either side of the two limits: 2000 for discussions and questions, 163 for
    // comments and forwards.
    const std::string d2000(2000, 'a'), d2001(2001, 'a'), c163(163, 'a'), c164(164, 'a');
    std::string pairs;  // 1000 emoji of two units each: 2000 units
    // Each emoji is two UTF-16 units, so 1000 of them reach the 2000-unit limit exactly and one
    // more letter goes over.
    for (int i = 0; i < 1000; ++i) pairs += "😀";
    const struct {
        int type;
        std::string text;
        bool attachment;
        const char* title;
    } cases[] = {
        {2, "", false, ""},  // an empty forward goes
        {1, "", false, "内容不能为空"},
        {1, "  \n ", false, "内容不能为空"},
        {0, "", true, ""},  // a clip or a picture is content
        {3, "", false, "你什么都不说"},
        {0, d2000, false, ""},
        {0, d2001, false, "字数过多"},
        {0, pairs, false, ""},
        {0, pairs + "a", false, "字数过多"},  // a surrogate pair counts 2
        {1, c163, false, ""},
        {1, c164, false, "字数过多"},
        {2, c164, false, "字数过多"},
        {3, d2001, false, "字数过多"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::sendRefusal(c.type, c.text, c.attachment).first, c.title) << c.type << " " << c.text.size();
    // The second element is the detail line under the title.
    EXPECT_EQ(Rules::sendRefusal(3, "", false).second, "问问也帮不了你呀");
    EXPECT_EQ(Rules::sendRefusal(0, d2001, false).second, "请改过再发");
}

TEST(WriteScreenRules, TypesTitlesAndLimits) {
    const struct {
        int controller, draft, limit;
        const char* title;
    } cases[] = {
        {0, 0, 2000, "发讨论"}, {1, 2, 163, "评论"}, {2, 1, 163, "转发"}, {3, 3, 2000, "求助"}, {7, 0, 2000, "发讨论"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rules::draftTypeForControllerType(c.controller), c.draft) << c.controller;
        EXPECT_EQ(Rules::wordsLimitForType(c.controller), c.limit) << c.controller;
        EXPECT_EQ(Rules::titleForType(c.controller), c.title) << c.controller;
    }
    const struct { int draft, controller; } back[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {9, 0}};
    // Mapping back swaps 1 and 2 again; unknown draft type 9 opens as a discussion.
    for (const auto& c : back) EXPECT_EQ(Rules::controllerTypeForDraftType(c.draft), c.controller) << c.draft;
}

TEST(WriteScreenRules, CountLabelPreStringAndPictureSize) {
    // The count is hidden while 100 or more units remain and shown from 99 down, going negative
    // past the limit: 170 in 163 shows -7.
    EXPECT_FALSE(Rules::remainingShown(163, std::string(63, 'a')).has_value());  // 100 left: hidden
    EXPECT_EQ(Rules::remainingShown(163, std::string(64, 'a')), 99);
    EXPECT_EQ(Rules::remainingShown(163, std::string(170, 'a')), -7);

    const std::string pre = "#话题# ";  // 5 units
    const struct {
        const char* text;
        int64_t location, length;
        bool allowed;
    } edits[] = {
        {"#话题# ", 5, 0, true},     {"#话题# ", 4, 0, false},     {"#话题# 你好", 4, 1, false},
        {"#话题# 你好", 6, 1, true}, {"#话题# 你好", 0, 0, false},
    };
    // Edits at or after the end of the pre-string are allowed; any that start inside it, or cover
    // part of it, are refused.
    for (const auto& e : edits)
        EXPECT_EQ(Rules::editAllowed(e.text, pre, pf::Range(e.location, e.length)), e.allowed) << e.text << e.location;
    // Insertion inside the 5-unit pre-string is refused; at its end, or with no pre-string at all,
    // it is allowed.
    EXPECT_FALSE(Rules::insertionAllowed(pre, 3));
    EXPECT_TRUE(Rules::insertionAllowed(pre, 5));
    EXPECT_TRUE(Rules::insertionAllowed("", 0));

    // Both values fit width x height / 262144 rounded down: 12,000,000 gives 45.78, so 45;
    // 13,369,344 gives exactly 51.
    EXPECT_EQ(Rules::pictureUnits(4000, 3000), 45);
    EXPECT_EQ(Rules::pictureUnits(4096, 3264), 51);
}

TEST(WriteScreenRules, RecentMentions) {
    auto names = [](std::initializer_list<const char*> list) {
        pf::Array a;
        for (auto n : list) a.push_back(pf::Value(n));
        return a;
    };
    // A name already first stays put, a later one moves to the front, a new one is prepended, and
    // an empty one changes nothing.
    EXPECT_EQ(Rules::recordRecentName(names({"a", "b"}), "a"), names({"a", "b"}));
    EXPECT_EQ(Rules::recordRecentName(names({"a", "b", "c"}), "c"), names({"c", "a", "b"}));
    EXPECT_EQ(Rules::recordRecentName(names({"a"}), "n"), names({"n", "a"}));
    EXPECT_EQ(Rules::recordRecentName(names({"a"}), ""), names({"a"}));
    pf::Array full;
    for (int i = 0; i < 20; ++i) full.push_back(pf::Value(std::to_string(i)));
    // With 20 names stored, a new one goes first and the oldest, "19", drops off the end.
    pf::Array after = Rules::recordRecentName(full, "new");
    ASSERT_EQ(after.size(), 20u);
    EXPECT_EQ(after[0].stringValue(), "new");
    EXPECT_EQ(after[19].stringValue(), "18");
    // A limit of 0 keeps no names.
    EXPECT_TRUE(Rules::recordRecentName(full, "x", 0).empty());
}

TEST(WriteScreenRules, LayoutLeavesRoomForTheRows) {
    // A post view of 288 (504 - 216): the content is 248; 30 less with the option row.
    auto discussion = Rules::layoutFor(288, 320, false, false, false);
    auto comment = Rules::layoutFor(288, 320, true, false, false);
    EXPECT_FLOAT_EQ(discussion.content.size.height, 248);
    EXPECT_FLOAT_EQ(discussion.input.size.height, 248);
    EXPECT_FLOAT_EQ(comment.content.size.height - discussion.content.size.height, -30);
    // The count row takes 21 points from the input, leaving 227.
    auto counted = Rules::layoutFor(288, 320, false, false, true);
    EXPECT_FLOAT_EQ(counted.input.size.height, 248 - 21);
    // However short the text, the attachment row keeps to the bottom of the content.
    for (bool optionRow : {false, true}) {
        // The 40-point attachment row ends at the content's bottom and the input stops where the
        // row starts.
        auto attached = Rules::layoutFor(288, 320, optionRow, true, true);
        EXPECT_FLOAT_EQ(attached.attachments.size.height, 40);
        EXPECT_FLOAT_EQ(attached.attachments.maxY(), attached.content.size.height);
        EXPECT_FLOAT_EQ(attached.input.size.height, attached.attachments.origin.y);
    }
}

class WriteScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        // Same recorder swap as the board tests: the screen's recorder reads only samples the test
        // feeds.
        recorderInput_.emplace(&AQRecorder::setDefaultInputFactory, &AQRecorder::defaultInputFactory,
                               [this] { return input; });
        // Sends go through the test's data engine; TearDown detaches it and clears queued sends.
        SendInfosManager::sharedInstance()->setDataEngine(&dataEngine());
        // Clears recent mentions and this user's drafts so the counts below start from zero.
        ZVUserDefaults::sharedInstance().removeValueForKey("kKeyOfLastAtFriends");
        DraftManager::removeAllDraftsForUserId(userId());
    }
    void TearDown() override {
        // Five seconds of simulated time let HUDs, autosave timers and closing animations finish
        // before dismissal.
        fastForwardBy(5.0);
        if (root()->presentedViewController()) {
            root()->dismissViewController(false);
            runUntilIdle();
        }
        screen = nullptr;
        recorderInput_.reset();
        SendInfosManager::sharedInstance()->removeAllInfos();
        SendInfosManager::sharedInstance()->setDataEngine(nullptr);
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    std::string userId() { return ScreenServices::currentRunInfo().user()->userId(); }

    // Keeps the new screen in `screen` so tests and TearDown can reach it after it closes.
    pf::Ref<W> present(const pf::Dictionary& parameters) {
        screen = pf::make<W>();
        screen->applyRouteParameters(parameters);
        root()->presentViewController(ZVPortraitNavigationController::withRootViewController(screen), false);
        fastForwardBy(1.0);
        return screen;
    }
    bool presented() { return root()->presentedViewController() != nullptr; }
    std::string hudTitle() {
        auto hud = ZVSimpleHUD::currentHUD();
        return hud ? hud->labelText() : std::string();
    }
    void record(double seconds) {
        std::vector<int16_t> block(160, 3000);
        // Rounded to whole 20 ms blocks, with the clock advanced 0.1 s every fifth block, as the
        // board tests do.
        const int blocks = int(seconds * 50 + 0.5);
        for (int i = 0; i < blocks; ++i) {
            input->feed(block);
            if (i % 5 == 4) fastForwardBy(0.1);
        }
        runUntilIdle();
    }

    std::shared_ptr<ManualSampleSource> input = std::make_shared<ManualSampleSource>();
    std::optional<pftest::Installed> recorderInput_;
    pf::Ref<W> screen;
};

TEST_F(WriteScreenTest, EachTypeShowsItsTitleOptionRowAndPreString) {
    const struct {
        int type;
        const char* title;
        bool option;
        const char* pre;
        const char* shown;
        int64_t caret;
    } cases[] = {
        {0, "发讨论", false, "#周末开黑# ", "#周末开黑# ", 7},
        {1, "评论", true, "回复@小梅 ", "回复@小梅 ", 6},
        {2, "转发", true, "//@小梅 : 好", "//@小梅 : 好", 0},  // a repost is written in front of the chain
        {3, "求助", false, "", "", 0},
        // Any other type writes a plain discussion: no pre-string.
        {7, "发讨论", false, "回复@小梅 ", "", 0},
        {-1, "发讨论", false, "回复@小梅 ", "", 0},
    };
    for (const auto& c : cases) {
        // Each case passes a pre-string and an original id; the type decides whether either is
        // used.
        present({{"controllerType", c.type}, {"preString", c.pre}, {"originalInfoId", "1004"}});
        EXPECT_TRUE(ui().findByText(c.title)) << c.type;
        // The option row shows only for comments and forwards.
        EXPECT_EQ(screen->additionalView()->isHidden(), !c.option) << c.type;
        EXPECT_EQ(screen->inputTextView()->text(), c.shown) << c.type;
        // The caret sits after the pre-string: 7 units for "#周末开黑# ", 6 for "回复@小梅 ".
        EXPECT_EQ(screen->inputTextView()->selectedRange().location, c.caret) << c.type;
        // Screenshots only for the four known types.
        if (c.type >= 0 && c.type <= 3)
            writeScreenshot(std::string("JVWriteViewController-type") + std::to_string(c.type));
        root()->dismissViewController(false);
        fastForwardBy(1.0);
    }
}

TEST_F(WriteScreenTest, WithTheKeyboardACommentsContentIsThirtyShorter) {
    present({{"controllerType", 0}});
    const float discussion = screen->contentView()->frame().size.height;
    root()->dismissViewController(false);
    fastForwardBy(1.0);
    present({{"controllerType", 1}, {"originalInfoId", "1004"}});
    // Matches the 30 points the option row takes in layoutFor.
    EXPECT_FLOAT_EQ(discussion - screen->contentView()->frame().size.height, 30);
    writeScreenshot("JVWriteViewController-keyboard");
}

TEST_F(WriteScreenTest, EmoticonsMentionsAndTopicsGoInAtTheCaret) {
    present({{"controllerType", 0}});
    // The first press swaps the keyboard for the emoticon board.
    ASSERT_TRUE(ui().tap(screen->emojiOrKeyBoardButton()));
    fastForwardBy(0.6);
    EXPECT_TRUE(screen->hasEmojiBoard());
    screen->emojiPressed("[微笑]");
    // The second argument marks 官方公告 as the official account; all three go in at the caret.
    for (const char* name : {"小梅", "阿杰", "官方公告"}) screen->atName(name, std::string(name) == "官方公告");
    screen->insertSpecialStr("#新版本# ");
    EXPECT_EQ(screen->inputTextView()->text(), "[微笑]@小梅 @阿杰 @官方公告 #新版本# ");
    // Only the two names not marked official are stored, the latest first.
    auto friends = ZVUserDefaults::sharedInstance().arrayForKey("kKeyOfLastAtFriends").value_or(pf::Array());
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].stringValue(), "阿杰");
    writeScreenshot("JVWriteViewController-emoticons");
    screen->deleteChar();
    screen->deleteChar();  // "# " then... one character each
    EXPECT_EQ(screen->inputTextView()->text(), "[微笑]@小梅 @阿杰 @官方公告 #新版本");
    ASSERT_TRUE(ui().tap(screen->emojiOrKeyBoardButton()));  // the second press gives the keyboard back
    EXPECT_FALSE(screen->hasEmojiBoard());
}

TEST_F(WriteScreenTest, AFixedTopicCannotBeEdited) {
    present(
        {{"controllerType", 0}, {"notDeletePrestr", true}, {"preString", "#周末开黑# "}, {"topicName", "周末开黑"}});
    screen->deleteChar();
    // With notDeletePrestr set, deleting at the end of the fixed topic removes nothing.
    EXPECT_EQ(screen->inputTextView()->text(), "#周末开黑# ");
    screen->inputTextView()->setSelectedRange(pf::Range(2, 0));
    // Caret at 2 is inside the topic, so the emoticon is not inserted.
    screen->emojiPressed("[微笑]");
    EXPECT_EQ(screen->inputTextView()->text(), "#周末开黑# ");
    screen->inputTextView()->setSelectedRange(pf::Range(7, 0));
    screen->emojiPressed("好");
    // The first delete removes "好"; the second would cut into the topic and is refused.
    screen->deleteChar();
    screen->deleteChar();
    EXPECT_EQ(screen->inputTextView()->text(), "#周末开黑# ");
}

TEST_F(WriteScreenTest, TheCountLabelFollowsTheText) {
    present({{"controllerType", 1}, {"originalInfoId", "1004"}});
    // A comment's limit is 163: 63 units leave 100, so the count is still hidden.
    screen->insertSpecialStr(std::string(63, 'a'));
    EXPECT_TRUE(screen->wordsLabel()->isHidden());
    screen->insertSpecialStr("a");
    EXPECT_FALSE(screen->wordsLabel()->isHidden());
    EXPECT_EQ(ui().textOf(*screen->wordsLabel()), "99");
    // 64 + 106 = 170 units, 7 over.
    screen->insertSpecialStr(std::string(106, 'b'));
    EXPECT_EQ(ui().textOf(*screen->wordsLabel()), "-7");
    // Sending over the limit shows a HUD and keeps the screen open.
    ASSERT_TRUE(ui().tapText("发送"));
    EXPECT_EQ(hudTitle(), "字数过多");
    EXPECT_TRUE(presented());
}

TEST_F(WriteScreenTest, TheCountLabelNeedsAnInputTallerThanItsRow) {
    present({{"controllerType", 0}});
    // 1950 units leave 50 of a discussion's 2000, so the count is shown.
    screen->insertSpecialStr(std::string(1950, 'a'));
    ASSERT_FALSE(screen->wordsLabel()->isHidden());
    const float H = screen->view()->bounds().size.height;
    auto keyboard = [&](float height) {
        // Posts a keyboard frame change of `height` at the bottom of a 568-point screen.
        pf::NotificationCenter::defaultCenter().post(
            pf::Keyboard::WillChangeFrameNotification, {},
            pf::Dictionary{{pf::Keyboard::FrameEndUserInfoKey,
                            pf::Keyboard::valueFromFrame(pf::Rect(0, 568 - height, 320, height))}});
    };
    // Keyboards that leave the input taller than the label's 21-point row, and one that does not.
    const struct {
        float keyboard;
        bool shown;
    } cases[] = {{216, true}, {H - 60, false}, {252, true}};
    for (const auto& c : cases) {
        keyboard(c.keyboard);
        // Typing refreshes the count after each keyboard change.
        screen->insertSpecialStr("b");
        SCOPED_TRACE(c.keyboard);
        EXPECT_EQ(screen->inputTextView()->frame().size.height > JVWriteViewController::kCountRowHeight, c.shown);
        EXPECT_EQ(!screen->wordsLabel()->isHidden(), c.shown);
    }
    writeScreenshot("JVWriteViewController-count");
}

TEST_F(WriteScreenTest, KeyboardObserversAreRegisteredOnce) {
    present({{"controllerType", 0}});
    // Records and stops a 3 s clip, so the screen has used the record board before counting
    // observers.
    ASSERT_TRUE(ui().tap(screen->recordButton()));
    fastForwardBy(0.6);
    ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
    record(3.0);
    ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
    runUntilIdle();
    const size_t observers = pf::NotificationCenter::defaultCenter().observerCount();
    // Back from a picker: the screen appears again.
    for (int i = 0; i < 2; ++i) {
        screen->presentViewController(pf::make<pf::ViewController>(), false);
        fastForwardBy(0.5);
        screen->dismissViewController(false);
        fastForwardBy(0.5);
    }
    // Appearing again after each presented screen closes adds no observers.
    EXPECT_EQ(pf::NotificationCenter::defaultCenter().observerCount(), observers);
}

TEST_F(WriteScreenTest, AnEmptyCommentIsRefusedAndAnEmptyForwardIsQueued) {
    present({{"controllerType", 1}, {"originalInfoId", "1004"}});
    ASSERT_TRUE(ui().tapText("发送"));
    // An empty comment is refused and the screen stays.
    EXPECT_EQ(hudTitle(), "内容不能为空");
    EXPECT_TRUE(presented());
    root()->dismissViewController(false);
    fastForwardBy(2.0);
    present({{"controllerType", 2}, {"originalInfoId", "1004"}});
    // Ticks the option box, which the forward carries into its queued draft.
    ASSERT_TRUE(ui().tap(screen->checkButton()));
    EXPECT_TRUE(screen->flag());
    ASSERT_TRUE(ui().tapText("发送"));
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    ASSERT_TRUE(screen->lastDraft());
    // A forward, controller type 2, is queued as draft type 1, as the rules table maps it.
    EXPECT_EQ(screen->lastDraft()->type(), 1);
    EXPECT_TRUE(screen->lastDraft()->flag());
    EXPECT_EQ(screen->lastDraft()->originalArticleId(), "1004");
}

TEST_F(WriteScreenTest, AutosaveEveryThirtySecondsAndTheCancelSheet) {
    present({{"controllerType", 0}});
    screen->insertSpecialStr("草稿内容");
    // After 30 s of simulated time the text is saved as a draft.
    fastForwardBy(30.0);
    ASSERT_TRUE(screen->lastDraft());
    const std::string first = screen->lastDraft()->draftId();
    EXPECT_EQ(DraftManager::draftsWithUserId(userId()).size(), 1u);
    fastForwardBy(30.0);
    // The next save has a new id but replaces the older copy, keeping one draft.
    EXPECT_NE(screen->lastDraft()->draftId(), first);
    EXPECT_EQ(DraftManager::draftsWithUserId(userId()).size(), 1u);  // the older copy went

    ASSERT_TRUE(ui().tapText("取消"));
    fastForwardBy(0.5);
    auto sheet = pftest::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "保存当前内容到草稿箱？");
    // Autosave is paused while the cancel sheet is up and resumes when the sheet is dismissed.
    EXPECT_FALSE(screen->autosaveRunning());
    writeScreenshot("JVWriteViewController-cancel");
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "取消"));
    EXPECT_TRUE(screen->autosaveRunning());
    EXPECT_TRUE(presented());

    ASSERT_TRUE(ui().tapText("取消"));
    fastForwardBy(0.5);
    // Saving from the sheet closes the screen and leaves one draft with the text.
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "保存"));
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    auto drafts = DraftManager::draftsWithUserId(userId());
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->text(), "草稿内容");
}

TEST_F(WriteScreenTest, DiscardingRemovesTheCopyAndAnEmptyScreenClosesAtOnce) {
    present({{"controllerType", 0}});
    screen->insertSpecialStr("要丢掉的");
    fastForwardBy(30.0);
    ASSERT_EQ(DraftManager::draftsWithUserId(userId()).size(), 1u);
    ASSERT_TRUE(ui().tapText("取消"));
    fastForwardBy(0.5);
    // Not saving removes the copy autosave had already written.
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "不保存"));
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    EXPECT_TRUE(DraftManager::draftsWithUserId(userId()).empty());

    present({{"controllerType", 0}});
    // Whitespace only counts as empty: cancelling closes at once without a sheet.
    screen->insertSpecialStr("   ");
    ASSERT_TRUE(ui().tapText("取消"));
    fastForwardBy(1.0);
    EXPECT_FALSE(pftest::visibleActionSheet());
    EXPECT_FALSE(presented());
}

TEST_F(WriteScreenTest, AReopenedDraftStaysOnDiskAndReopensItsType) {
    auto draft = pf::make<Draft>();
    // A stored forward, draft type 2, with an older chain in its old text and the option ticked.
    draft->setDraftId("1700000000");
    draft->setSaveTime(1700000000);
    draft->setType(2);
    draft->setText("回复的内容");
    draft->setOldText("//@小梅 : 写得好");
    draft->setOriginalArticleId("1004");
    draft->setFlag(true);
    ASSERT_TRUE(DraftManager::saveDraft(draft, userId()));
    auto stored = DraftManager::draftsWithUserId(userId());
    ASSERT_EQ(stored.size(), 1u);
    present({{"draft", pf::Value(pf::Ref<pf::Object>(stored[0]))}});
    // Draft type 2 reopens as controller type 1, the comment screen.
    EXPECT_EQ(screen->controllerType(), 1);
    EXPECT_TRUE(screen->flag());
    EXPECT_EQ(screen->inputTextView()->text(), "回复的内容");
    EXPECT_TRUE(ui().findByText("评论"));
    // Before any autosave, the draft is still in the drafts box.
    EXPECT_EQ(DraftManager::draftsWithUserId(userId()).size(), 1u);
    ASSERT_TRUE(ui().tapText("发送"));
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    // The sent draft keeps the stored type and old text.
    EXPECT_EQ(screen->lastDraft()->type(), 2);
    EXPECT_EQ(screen->lastDraft()->oldText(), "//@小梅 : 写得好");
}

TEST_F(WriteScreenTest, RecordingAttachesAClipAndCancellingDiscardsIt) {
    present({{"controllerType", 0}});
    ASSERT_TRUE(ui().tap(screen->recordButton()));
    fastForwardBy(0.6);
    EXPECT_TRUE(screen->hasRecordBord());
    ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
    EXPECT_TRUE(screen->isRecording());
    // The picture button is off while recording.
    EXPECT_FALSE(screen->imageButton()->isEnabled());
    record(95.0);  // the board stops by itself after 91 s
    EXPECT_FALSE(screen->isRecording());
    // A clip path exists once the board stops itself.
    ASSERT_TRUE(screen->amrFilePath());
    EXPECT_DOUBLE_EQ(screen->duration(), 90.0);
    EXPECT_EQ(ui().textOf(*screen->duraLabel()), "90\"");
    EXPECT_FALSE(screen->resourcesView()->isHidden());
    // The attachment row ends at the content's bottom.
    EXPECT_FLOAT_EQ(screen->resourcesView()->frame().maxY(), screen->contentView()->frame().height());
    // The length reads whole: its delete badge covers none of its text, and the toolbar, over the
    // row's foot, none either.
    const LabelInk ink = labelInk(screen->resourcesView(), screen->duraLabel(), screen->recordDeleteBtn());
    EXPECT_GT(ink.pixels, 0);
    EXPECT_EQ(ink.covered, 0) << "text pixels under the delete badge";
    const pf::Rect toolbar =
        screen->recordButton()->superview()->convertRect(screen->recordButton()->superview()->bounds(), nullptr);
    EXPECT_LE(ink.bottom, toolbar.minY()) << "the clip's length shows above the toolbar";
    writeScreenshot("JVWriteViewController-attachments");

    // The voice button with a clip offers to record again.
    ASSERT_TRUE(ui().tap(screen->recordButton()));
    fastForwardBy(0.5);
    auto sheet = pftest::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "请选择要进行的操作");
    const std::string clip = *screen->amrFilePath();
    // Recording again deletes the previous clip's file and clears its path.
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "重新录音"));
    EXPECT_FALSE(screen->amrFilePath());
    EXPECT_FALSE(pf::FileManager::exists(clip));
    fastForwardBy(0.6);
    ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
    record(1.0);
    writeScreenshot("JVWriteViewController-recording");
    ASSERT_TRUE(ui().tapText("取消"));  // cancelling while recording discards the recording
    // Cancelling stops the recording at once; the screen closes about 1.5 s later.
    EXPECT_FALSE(screen->isRecording());
    EXPECT_TRUE(presented());
    fastForwardBy(1.5);
    EXPECT_FALSE(presented());
}

TEST_F(WriteScreenTest, WhileRecordingTheOptionBoxKeepsItsLook) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "not ticked");
        present({{"controllerType", 1}, {"originalInfoId", "1004"}});
        const auto& box = screen->checkButton();
        // The ticked and plain images are captured first and must differ for the look comparisons
        // to mean anything.
        const auto tickedLook = box->imageForState(pf::Control::StateSelected)->rgbaPixels();
        const auto plainLook = box->imageForState(pf::Control::StateNormal)->rgbaPixels();
        ASSERT_NE(tickedLook, plainLook);
        if (ticked) {
            ASSERT_TRUE(ui().tap(box));
        }
        ASSERT_EQ(screen->flag(), ticked);
        ASSERT_TRUE(ui().tap(screen->recordButton()));
        fastForwardBy(0.6);
        ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
        record(1.0);
        ASSERT_TRUE(screen->isRecording());
        // While recording the box is disabled but keeps the image of its state.
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->currentImage()->rgbaPixels(), ticked ? tickedLook : plainLook);
        if (ticked) writeScreenshot("JVWriteViewController-recording-ticked");
        record(2.0);
        ASSERT_TRUE(ui().tap(screen->customBoard()->microphoneButton()));
        ASSERT_FALSE(screen->isRecording());
        // Enabled again, the box shows its state as before, and a tap still turns it.
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->currentImage()->rgbaPixels(), ticked ? tickedLook : plainLook);
        ASSERT_TRUE(ui().tap(box));
        // After recording the box is enabled again and a tap switches it to the other image.
        EXPECT_EQ(box->currentImage()->rgbaPixels(), ticked ? plainLook : tickedLook);
        root()->dismissViewController(false);
        fastForwardBy(1.0);
    }
}

TEST_F(WriteScreenTest, AnAttachedPictureShowsAsAThumbnailInItsButton) {
    present({{"controllerType", 0}});
    // A 480 x 360 picture as the filter screen leaves it: the button shows it in its own 25 points.
    std::vector<uint8_t> rgba(size_t(480 * 360 * 4), 200);
    const std::string path = pf::Sandbox::tmpPath() + "/write-thumbnail.jpg";
    ASSERT_TRUE(pf::FileManager::writeFile(path, *pf::Image::fromRGBA(480, 360, rgba.data())->jpegData(0.9f)));
    auto model = pf::make<ImageModel>();
    model->setOriginalImage(path);
    model->setEditeImage(path);
    model->setEditeFilterImage(path);
    // Passed in as the filter screen's delegate call would, with one file for original, edited and
    // filtered paths.
    screen->picture()->originPhotoChanged(model);
    runUntilIdle();
    const auto& button = screen->smallImage();
    ASSERT_FALSE(button->isHidden());
    button->layoutIfNeeded();
    // The thumbnail's frame has to lie inside the button's bounds.
    EXPECT_TRUE(button->bounds().contains(button->imageView()->frame())) << button->imageView()->frame().size.width;
    writeScreenshot("JVWriteViewController-picture");
}

}  // namespace
