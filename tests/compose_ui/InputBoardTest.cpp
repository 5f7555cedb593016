/*
 * Drives CustomBoard, the emoticon and voice-recording board, inside a bare view controller, with
 * recorder input the test feeds itself. The fixture installs a factory so AQRecorder reads from a
 * ManualSampleSource, adds a 216-point board along the screen's bottom, and captures the board's
 * callbacks in BoardDelegate. record() pushes samples and moves the simulated clock together, so
 * the clip lengths the board measures follow the test's numbers. TearDown resets the board before
 * detaching it, and drops the installed input before the base fixture tears down.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "compose/DraftManager.h"
#include "compose/input/CustomBoard.h"
#include "media/AQRecorder.h"
#include "media/ManualSampleSource.h"
#include "pf/foundation/FileManager.h"
#include "pf/ui/Application.h"
#include "support/base/Installed.h"
#include "support/screens/ScreenTest.h"
#include "ui/AdScrollView.h"
#include "ui/ProgressOverlay.h"
#include "ui/ZVSimpleHUD.h"
#include "ZVKits/ZVViewController/ZVViewController.h"

namespace {

// Counts or captures each callback the board makes so tests can assert on them; stops keeps one
// entry per stop, whose path is empty when the board dropped the clip.
struct BoardDelegate : CustomBoardDelegate {
    int starts = 0;
    std::vector<std::pair<std::optional<std::string>, double>> stops;
    std::vector<std::string> emoticons;
    int deletes = 0;
    int sends = 0;
    void startCustomRecord() override { ++starts; }
    void stopCustomRecord(const std::optional<std::string>& path, double duration) override {
        stops.emplace_back(path, duration);
    }
    void emojiPressed(const std::string& text) override { emoticons.push_back(text); }
    void deleteChar() override { ++deletes; }
    void sendBtnPressed() override { ++sends; }
};

class InputBoardTest : public pftest::ScreenTest {
protected:
    InputBoardTest() : ScreenTest(pftest::ScreenServer::None) {}

    void SetUp() override {
        ScreenTest::SetUp();
        // Swaps AQRecorder's default input factory for one that hands out `input`, so the board's
        // recorder reads only what record() feeds; the swap lasts until recorderInput_ is reset in
        // TearDown.
        recorderInput_.emplace(&AQRecorder::setDefaultInputFactory, &AQRecorder::defaultInputFactory,
                               [this] { return input; });
        screen = show(pf::make<ZVViewController>());
        // A 320 x 216 board whose top is 216 points above the view's bottom edge, the height a
        // keyboard would take.
        board = pf::make<CustomBoard>(pf::Rect(0, screen->view()->bounds().size.height - 216, 320, 216));
        // The clip tests check files on disk for kept clips, so saving is switched on before any
        // recording starts.
        board->setNeedSaveFile(true);
        board->setDelegate(delegate);
        screen->view()->addSubview(board);
        // Lets the board finish its layout before a test taps into it.
        runUntilIdle();
    }
    void TearDown() override {
        fastForwardBy(2.0);  // lets a refusal's HUD hide itself
        // Resets the board while it is still in the view hierarchy, then detaches it and drops the
        // fixture's reference.
        board->reset();
        board->removeFromSuperview();
        board = nullptr;
        // Removed before ScreenTest::TearDown so no later test gets this test's sample source.
        recorderInput_.reset();
        ScreenTest::TearDown();
    }

    // Feeds the recorder `seconds` of a tone, 20 ms at a time, moving the clock along.
    void record(double seconds) {
        // Rounded to whole 20 ms blocks: 2.1 s gives 105 blocks, 70.5 s gives 3525.
        const int blocks = int(std::lround(seconds * 50));
        // 160 samples per 20 ms block is 8000 samples a second, at a constant non-zero level.
        std::vector<int16_t> block(160, 3000);
        for (int i = 0; i < blocks; ++i) {
            input->feed(block);
            // Advances the clock 0.1 s after every fifth block (5 x 20 ms), so 105 blocks advance
            // it 21 times, 2.1 s in all.
            if (i % 5 == 4) fastForwardBy(0.1);
        }
        // Lets the recorder and board handle the last blocks before the caller checks results.
        runUntilIdle();
    }
    std::string hudTitle() {
        // Empty when no HUD is showing, so a test can compare against the expected title either
        // way.
        auto hud = ZVSimpleHUD::currentHUD();
        return hud ? hud->labelText() : std::string();
    }

    // Shared with the factory lambda, so setFailStart or feed on it reaches the recorder the board
    // creates.
    std::shared_ptr<ManualSampleSource> input = std::make_shared<ManualSampleSource>();
    std::optional<pftest::Installed> recorderInput_;
    std::shared_ptr<BoardDelegate> delegate = std::make_shared<BoardDelegate>();
    pf::Ref<ZVViewController> screen;
    pf::Ref<CustomBoard> board;
};

TEST(InputBoardPages, TwentyEmoticonsAPage) {
    // One page per 20 emoticons, rounded up: 41 needs 3 pages, 40 needs 2, and none needs no page
    // at all.
    const struct { int count, pages; } cases[] = {{45, 3}, {40, 2}, {41, 3}, {20, 1}, {1, 1}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(CustomBoard::pagesForEmoticons(c.count), c.pages) << c.count;
    // Keys sit on a 44-point pitch in rows of 7: key 7 starts row 1 at y 68.5 (24.5 + 44), and key
    // 19 is row 2, column 5, at x 13.5 + 220 and y 112.5.
    EXPECT_EQ(CustomBoard::emoticonKeyFrame(0), pf::Rect(13.5f, 24.5f, 34, 34));
    EXPECT_EQ(CustomBoard::emoticonKeyFrame(7), pf::Rect(13.5f, 68.5f, 34, 34));
    EXPECT_EQ(CustomBoard::emoticonKeyFrame(19), pf::Rect(13.5f + 44 * 5, 112.5f, 34, 34));
}

TEST_F(InputBoardTest, EmoticonKeysSendTheirTextAndTheDeleteKeyDeletes) {
    board->displayEmojiView();
    // 0.6 s of simulated time lets the switch to the emoticon page finish before frames are read.
    fastForwardBy(0.6);
    EXPECT_EQ(board->emojiView()->frame(), pf::Rect(0, 0, 320, 216));
    EXPECT_EQ(board->recordView()->frame().size.height, 0);
    const int pages = CustomBoard::pagesForEmoticons(CustomBoard::emoticonCount());
    // The scroll view holds one subview per emoticon page.
    EXPECT_EQ(int(board->faceScrollView()->adViewArray().size()), pages);
    // The key tagged 1 on the first page is expected to send emoticonText(1), not the first
    // emoticon by zero-based index.
    auto firstKey = board->faceScrollView()->adViewArray()[0]->viewWithTag(1);
    ASSERT_TRUE(firstKey);
    ASSERT_TRUE(ui().tap(firstKey));
    ASSERT_EQ(delegate->emoticons.size(), 1u);
    EXPECT_EQ(delegate->emoticons[0], CustomBoard::emoticonText(1));
    EXPECT_FALSE(delegate->emoticons[0].empty());
    auto keys = board->faceScrollView()->adViewArray()[0]->subviews();
    ASSERT_TRUE(ui().tap(keys.front()));  // the delete key comes first
    EXPECT_EQ(delegate->deletes, 1);
    writeScreenshot("CustomBoard-emoticons");

    // The send key is asked for after the board is built; runUntilIdle lets the board add it
    // before it is looked up.
    board->setNeedSendBtn(true);
    runUntilIdle();
    ASSERT_TRUE(board->sendBtn());
    ASSERT_TRUE(ui().tap(board->sendBtn()));
    EXPECT_EQ(delegate->sends, 1);
}

TEST_F(InputBoardTest, ClipsOfTwoSecondsOrLessAreDroppedWithTheirFile) {
    board->displayRecordView();
    fastForwardBy(0.6);
    const struct {
        double seconds;
        bool kept;
    } cases[] = {{1.9, false}, {2.0, false}, {2.1, true}};
    for (const auto& c : cases) {
        // Cleared per case so stops[0] is always this case's stop.
        delegate->stops.clear();
        ASSERT_TRUE(ui().tap(board->microphoneButton()));
        ASSERT_TRUE(board->isRecording()) << c.seconds;
        // While recording, the application's idle timer is turned off; after stopping it is turned
        // back on.
        EXPECT_TRUE(pf::Application::sharedApplication().isIdleTimerDisabled());
        EXPECT_EQ(ui().textOf(*board->tipLabel()), "再次点击，上传录音");
        // Taken before recording so the test can check afterwards that a dropped clip's file is
        // gone and a kept one is there.
        const std::string file = board->recordFile().value_or("");
        record(c.seconds);
        if (c.kept) writeScreenshot("CustomBoard-recording");
        ASSERT_TRUE(ui().tap(board->microphoneButton()));
        EXPECT_FALSE(board->isRecording());
        EXPECT_FALSE(pf::Application::sharedApplication().isIdleTimerDisabled());
        ASSERT_EQ(delegate->stops.size(), 1u) << c.seconds;
        // The reported duration follows the simulated clock within 10 ms.
        EXPECT_NEAR(delegate->stops[0].second, c.seconds, 0.01);
        EXPECT_EQ(delegate->stops[0].first.has_value(), c.kept) << c.seconds;
        EXPECT_EQ(pf::FileManager::exists(file), c.kept) << c.seconds;
        if (!c.kept) {
            EXPECT_EQ(hudTitle(), "录音失败");
        }
        if (c.kept) {
            // rfind with position 0 is a starts-with check: kept clips live under the
            // sending-draft directory.
            EXPECT_EQ(file.rfind(DraftManager::getSendingDraftFileDir(), 0), 0u);
            // Removes the kept clip so it does not linger after the test.
            pf::FileManager::remove(file);
        }
        // Returns the board to its idle page before the next case taps the microphone again.
        board->reset();
    }
}

TEST_F(InputBoardTest, ALongRecordingCountsDownAndStopsAfterNinetyOneSeconds) {
    board->displayRecordView();
    fastForwardBy(0.6);
    ASSERT_TRUE(ui().tap(board->microphoneButton()));
    // 70.5 s in, the countdown label is visible and the progress bar is about 0.775 (70.5 / 91).
    record(70.5);
    EXPECT_FALSE(board->finishTime()->isHidden());
    EXPECT_EQ(ui().textOf(*board->finishTime()), "19");
    EXPECT_NEAR(board->progressView()->progress(), 70.5 / 91, 0.01);
    // 70.5 + 20.7 = 91.2 s, past 91, so the board stops on its own without a second tap.
    record(20.7);
    ASSERT_EQ(delegate->stops.size(), 1u);
    EXPECT_TRUE(delegate->stops[0].first.has_value());
    EXPECT_GT(delegate->stops[0].second, 91.0);
    EXPECT_FALSE(board->isRecording());
    EXPECT_EQ(ui().textOf(*board->tipLabel()), "再次点击，上传录音");  // until the owner resets
    board->reset();
    EXPECT_EQ(ui().textOf(*board->tipLabel()), "轻点话筒，开始录音");
}

TEST_F(InputBoardTest, ARecorderThatCannotStartLeavesThePageIdle) {
    // Makes the recorder's start fail, so the microphone tap must fall back to the idle state.
    input->setFailStart(true);
    board->displayRecordView();
    fastForwardBy(0.6);
    ASSERT_TRUE(ui().tap(board->microphoneButton()));
    EXPECT_FALSE(board->isRecording());
    // startCustomRecord is never reported when the recorder did not start.
    EXPECT_EQ(delegate->starts, 0);
    EXPECT_EQ(hudTitle(), "录音失败");
    EXPECT_EQ(ui().textOf(*board->tipLabel()), "轻点话筒，开始录音");
}

TEST_F(InputBoardTest, ClipsOfTheSameSecondGetTheirOwnFiles) {
    std::vector<std::string> files;
    board->displayRecordView();
    fastForwardBy(0.6);
    // Two 2.5 s clips back to back, both kept, recorded within moments of each other on the
    // simulated clock.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ui().tap(board->microphoneButton()));
        record(2.5);
        ASSERT_TRUE(ui().tap(board->microphoneButton()));
        ASSERT_FALSE(delegate->stops.empty());
        files.push_back(delegate->stops.back().first.value_or(""));
        // Reset between clips so the second tap starts a new recording.
        board->reset();
    }
    // Each clip gets its own path, and neither file overwrites the other.
    EXPECT_NE(files[0], files[1]);
    EXPECT_TRUE(pf::FileManager::exists(files[0]));
    EXPECT_TRUE(pf::FileManager::exists(files[1]));
}

TEST_F(InputBoardTest, TheLevelBarShrinksAsTheInputGetsLouder) {
    // Height is 38 at -50 and below and falls linearly to 0 at 0: -25 is halfway, giving 19; -80
    // stays at 38.
    const struct { float level, height; } cases[] = {{-50, 38}, {-80, 38}, {-25, 19}, {0, 0}};
    for (const auto& c : cases) {
        board->setVolume(c.level);
        EXPECT_FLOAT_EQ(board->volumeView()->frame().size.height, c.height) << c.level;
    }
}

}  // namespace
