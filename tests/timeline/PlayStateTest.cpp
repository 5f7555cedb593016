// Audio and radio rows follow the player: only the row of the sound that plays animates, a pause
// or another sound clears it; a clip tap stops the animation at once; the station line drifts on
// the clock while its station plays; a row that is gone leaves no timer behind.
#include "TimelineTestSupport.h"

#include "support/timeline/FakeSoundPlayer.h"
#include "support/zvkits/ConsoleSink.h"
#include "timeline/cells/InfoSummaryAudioCell.h"
#include "timeline/cells/InfoSummaryRadioCell.h"

using namespace tltest;

namespace {

// Builds a type-22 summary with one clip of `ms` milliseconds. The title is optional, and the
// clip's resId is "r" followed by the info id.
std::string audio(const std::string& id, const std::string& url, int ms, bool title = true) {
    return R"({"infoType":22,"infoId":")" + id + R"(",)" + (title ? R"("title":"解说音频",)" : "") +
           R"("digest":"赛后点评","audios":[{"url":")" + url + R"(","duration":)" + std::to_string(ms) +
           R"(,"resId":"r)" + id + R"("}]})";
}

// Builds a type-23 summary with a single station titled 赛事电台. The radio cell prefixes that title
// for its scrolling line.
std::string radio(const std::string& id, const std::string& url) {
    return R"({"infoType":23,"infoId":")" + id + R"(","title":"电台","radios":[{"title":"赛事电台","url":")" + url +
           R"("}]})";
}

struct PlayStateTest : TimelineTableTest {
    // The fixture installs a fake player that the cells follow, and the tests drive it through
    // `player->`.
    InstalledPlayer player;
};

}  // namespace

TEST_F(PlayStateTest, OnlyTheMatchingClipAnimatesAndAPauseClearsIt) {
    table->show(
        {summary(audio("a1", "http://a.example/1.mp3", 30000)), summary(audio("a2", "http://a.example/2.mp3", 0))});
    auto first = table->cell<InfoSummaryAudioCell>(0);
    auto second = table->cell<InfoSummaryAudioCell>(1);
    // The clip button's top is 81 plus the summary's stored height plus two 15-point gaps.
    EXPECT_FLOAT_EQ(first->audioButton()->frame().origin.y, 81 + first->infoSummary()->height() + 15 + 15);
    // 30000 ms is shown in whole seconds as 30".
    EXPECT_EQ(first->dura()->text(), "30\"");
    EXPECT_FALSE(ui.isVisible(second->dura())) << "a clip of 0 ms has no length";

    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("a1", "http://a.example/1.mp3"), 0);
    EXPECT_TRUE(first->playing());
    EXPECT_TRUE(first->audioButton()->isAnimating());
    EXPECT_FALSE(second->audioButton()->isAnimating());
    picture("InfoSummaryAudioCell-playing");

    // The same URL under another info is another sound.
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("other", "http://a.example/1.mp3"), 0);
    EXPECT_FALSE(first->audioButton()->isAnimating());

    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("a2", "http://a.example/2.mp3"), 0);
    EXPECT_TRUE(second->audioButton()->isAnimating());
    // A pause clears both the animation and the playing flag of the row that was playing.
    player->pausePlay();
    EXPECT_FALSE(second->audioButton()->isAnimating());
    EXPECT_FALSE(second->playing());
}

TEST_F(PlayStateTest, ClipTapStopsAtOnceOrRecordsThePlay) {
    std::vector<std::string> lines;
    // Every log line is captured so the stat events the taps emit can be counted afterwards.
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view s) { lines.emplace_back(s); });
    table->show({summary(audio("a1", "http://a.example/1.mp3", 3000))});
    auto cell = table->cell<InfoSummaryAudioCell>(0);
    // The row is not playing, so the first tap asks the owner to start the clip.
    ASSERT_TRUE(ui.tap(cell->audioButton()));
    EXPECT_EQ(owner->last(), "audioPlay 1");
    // Marks the row as playing without going through the player, so the second tap takes the stop
    // path.
    cell->setPlaying(true);
    ASSERT_TRUE(ui.tap(cell->audioButton()));
    EXPECT_EQ(owner->last(), "audioPlay 0");
    EXPECT_FALSE(cell->audioButton()->isAnimating()) << "without waiting for the player";
    int events = 0;
    // Two taps produce exactly one AudioPlay stat line.
    for (const auto& l : lines) events += l.find("[Stat] AudioPlay") != std::string::npos;
    EXPECT_EQ(events, 1);
}

TEST_F(PlayStateTest, StationLineDriftsWhileItsStationPlays) {
    table->show({summary(radio("r1", "http://r.example/1"))});
    auto cell = table->cell<InfoSummaryRadioCell>(0);
    // No scroll timer exists before its station plays.
    EXPECT_FALSE(cell->scrollTimer());
    EXPECT_EQ(cell->radioTitle()->text(), "正在直播 赛事电台");
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("r1", "http://r.example/1"), 1);
    EXPECT_TRUE(cell->radioBtn()->isSelected());
    // The line moves 10 points per second: 5 after 0.5 s and 15 after 1.5 s in total.
    ui.advance(0.5);
    EXPECT_FLOAT_EQ(cell->radioTitle()->frame().origin.x, 5);
    ui.advance(1.0);
    EXPECT_FLOAT_EQ(cell->radioTitle()->frame().origin.x, 15);
    picture("InfoSummaryRadioCell-playing");
    // Past its own width it starts again from the left.
    cell->radioTitle()->setFrame(pf::Rect(211, 0, 210, 25));
    ui.advance(0.5);
    // An x of 211 lies past the 210-point width, so the next tick puts the line back at 0.
    EXPECT_FLOAT_EQ(cell->radioTitle()->frame().origin.x, 0);
    // Stopping the player clears the button, drops the timer and resets the line to x = 0.
    player->stopPlay();
    EXPECT_FALSE(cell->radioBtn()->isSelected());
    EXPECT_FALSE(cell->scrollTimer());
    EXPECT_FLOAT_EQ(cell->radioTitle()->frame().origin.x, 0);
}

TEST_F(PlayStateTest, ToggleAsksTheOwnerOnlyForRadioSummaries) {
    table->show({summary(radio("r1", "http://r.example/1"))});
    auto cell = table->cell<InfoSummaryRadioCell>(0);
    ASSERT_TRUE(ui.tap(cell->radioBtn()));
    // A tap through the button both asks the owner and starts the scroll timer itself, before any
    // player change.
    EXPECT_EQ(owner->last(), "radioPlay 1");
    EXPECT_TRUE(cell->scrollTimer());
    ASSERT_TRUE(ui.tap(cell->radioBtn()));
    EXPECT_EQ(owner->last(), "radioPlay 0");
    EXPECT_FALSE(cell->scrollTimer());

    owner->calls.clear();
    // Once the summary is re-typed as audio, the press only flips the button: no owner call is
    // made and no timer starts.
    cell->infoSummary()->setInfoType(22);
    cell->radioButtonPress();
    EXPECT_TRUE(cell->radioBtn()->isSelected()) << "the toggle only changes its look";
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_FALSE(cell->scrollTimer());
}

TEST_F(PlayStateTest, ARowThatIsGoneLeavesNoTimerBehind) {
    // Both handles outlive the inner scope, so the test can check the row and its timer after the
    // table is gone.
    pf::Weak<InfoSummaryRadioCell> weak;
    pf::Ref<pf::Timer> timer;
    {
        // A second driver owns this table, so the table and the row are destroyed when the scope
        // ends.
        pftest::UiDriver other;
        auto t = TimelineTable::in(other);
        t->show({summary(radio("r9", "http://r.example/9"))});
        auto cell = t->cell<InfoSummaryRadioCell>(0);
        cell->setPlaying(true);
        timer = cell->scrollTimer();
        ASSERT_TRUE(timer && timer->isValid());
        weak = cell;
    }
    // The test still holds the timer strongly, yet the row is expired and the timer is invalid.
    EXPECT_TRUE(weak.expired()) << "the timer does not keep the row alive";
    EXPECT_FALSE(timer->isValid());
    // Advancing the main clock checks that no tick reaches the destroyed row.
    ui.advance(2);  // nothing fires into a row that is gone
}

TEST_F(PlayStateTest, ReusedRowStopsTheLastStationsScroll) {
    table->show({summary(radio("r1", "http://r.example/1"))});
    auto cell = table->cell<InfoSummaryRadioCell>(0);
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("r1", "http://r.example/1"), 1);
    ASSERT_TRUE(cell->scrollTimer());
    // A station-less summary reuses the same row, which must stop the previous timer and hide the
    // radio area.
    table->show({summary(R"({"infoType":23,"infoId":"r2","title":"没有电台"})")});
    EXPECT_EQ(table->cell<InfoSummaryRadioCell>(0), cell);
    EXPECT_FALSE(cell->scrollTimer());
    EXPECT_FALSE(ui.isVisible(cell->radioArea()));
}
