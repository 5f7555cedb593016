// The conversation's list on its own: the merge (a local copy wins over the server's), the
// sections by 60 s gaps, the row heights of texts and pictures, the older page's offset, the
// cell's states (send, re-attach, failures) and voice toggle, and a voice bubble's pixels.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "support/base/Installed.h"
#include "support/timeline/InfoLists.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/Image.h"
#include "people/screens/messages/conversation/JVTable_Conversation.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "ui/JVSoundPlayer.h"
#include "ui/ScreenServices.h"

using namespace tltest;

namespace {

using Messages = std::vector<pf::Ref<PrivateMessageLocal>>;

// A server message: a type-1 text from 10002 with the given id and time, not marked local.
pf::Ref<PrivateMessageLocal> fromServer(const std::string& id, int64_t time, const std::string& text = "hi") {
    auto m = pf::make<PrivateMessageLocal>();
    m->setMsgId(id);
    m->setCreateTime(time);
    m->setType(1);
    m->setText(text);
    m->setUserId("10002");
    return m;
}

// A local message built on fromServer with the text "mine". Its local id is localTime × 10, so
// 1700000000000 gives "17000000000000". An empty id and a time of 0 mean the server has not
// confirmed it.
pf::Ref<PrivateMessageLocal> local(int64_t localTime, int32_t state, const std::string& id = "", int64_t time = 0) {
    auto m = fromServer(id, time, "mine");
    m->setIsLocal(true);
    m->setCreateTimeLocal(localTime);
    m->setState(state);
    m->setMsgIdLocal(std::to_string(localTime * 10));
    return m;
}

// A bare table, 320 × 464 points, talking to 10002 and shown on no screen.
pf::Ref<JVTable_Conversation> list() {
    auto t = JVTable_Base::create<JVTable_Conversation>(pf::Rect(0, 0, 320, 464));
    auto peer = pf::make<JVUser>();
    peer->setUserId("10002");
    t->setTalkTo(peer);
    return t;
}

// Five messages in, three out. The server copy of 901 gives way to the local one with the same id,
// and the two copies of 900 become one. The rest sort by time: 900 first, then the sent one around
// 1700000000000, then the waiting one at 1700000009000 local time.
TEST(ConversationTableTest, MergeKeepsTheLocalCopyAndSorts) {
    auto t = list();
    auto sent = local(1700000000000, PrivateMessageLocal::kStateSent, "901", 1700000000500);
    auto copy = fromServer("901", 1700000000500);
    auto older = fromServer("900", 1699999990000);
    auto waiting = local(1700000009000, PrivateMessageLocal::kStateWaiting);
    t->setTableData({copy, waiting, sent, older, fromServer("900", 1699999990000)});
    ASSERT_EQ(t->messages().size(), 3u);
    EXPECT_EQ(t->messages()[0]->msgId(), "900");
    EXPECT_EQ(t->messages()[1], sent);
    EXPECT_EQ(t->messages()[2], waiting);
    // The newest message the server knows: the confirmed local one.
    EXPECT_EQ(t->lastMsgCreateTime(), 1700000000500);
}

// More than 60 s between neighbours starts a section. A chain of 50 s gaps spans 200 s in one
// section, so each gap is measured from the previous message.
TEST(ConversationTableTest, SectionsStartAfterAGapOfMoreThanAMinute) {
    const int64_t t0 = 1700000000000;
    const struct {
        const char* name;
        std::vector<int64_t> offsets;
        size_t sections;
    } cases[] = {
        {"59 s", {0, 59000}, 1},
        {"61 s", {0, 61000}, 2},
        {"a chain of 50 s gaps", {0, 50000, 100000, 150000, 200000}, 1},
    };
    for (const auto& c : cases) {
        auto t = list();
        Messages ms;
        for (size_t i = 0; i < c.offsets.size(); ++i)
            ms.push_back(fromServer(std::to_string(i + 1), t0 + c.offsets[i]));
        t->setTableData(ms);
        EXPECT_EQ(t->keyArray().size(), c.sections) << c.name;
        // The first section is keyed by its first message's time in milliseconds, as text.
        EXPECT_EQ(t->keyArray()[0], std::to_string(t0)) << c.name;
        // Each section has one row more than its messages: 2 messages in one section give 3 rows,
        // 2 split in two give 2 each, and 5 in one give 6. The formula relies on the cases
        // splitting evenly.
        EXPECT_EQ(t->numberOfRowsInSection(*t->tableView(), 0), int32_t(c.offsets.size() / c.sections + 1)) << c.name;
    }
}

// The shown size keeps the picture's proportions within 203 × 100 and is never enlarged: 400 × 300
// gives 133.3 × 100, and 1000 × 100 gives 203 × 20.3. Rows are the shown height + 21 (121, 71),
// but never under 50.
TEST(ConversationTableTest, RowHeights) {
    const struct {
        float w, h;
        float row;
        pf::Size shown;
    } pictures[] = {
        {400, 300, 121, {133.333f, 100}},
        {1000, 100, 50, {203, 20.3f}},
        {50, 50, 71, {50, 50}},
        {0, 0, 50, {0, 0}},
    };
    for (const auto& p : pictures) {
        auto m = fromServer("1", 1, "");
        m->setType(2);
        // A 0 × 0 case leaves the message without a thumbnail.
        if (p.w > 0) m->setThumbImage(pf::Image::filled({p.w, p.h}, 1, 200, 200, 200));
        const pf::Size shown = JVTable_Conversation_Cell::fitSizeOfImage(pf::Size(p.w, p.h));
        EXPECT_NEAR(shown.width, p.shown.width, 0.01) << p.w << "x" << p.h;
        EXPECT_NEAR(shown.height, p.shown.height, 0.01) << p.w << "x" << p.h;
        EXPECT_FALSE(std::isnan(shown.width) || std::isnan(shown.height));
        EXPECT_NEAR(JVTable_Conversation::heightOfMessage(*m), p.row, 0.01) << p.w << "x" << p.h;
    }
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += "字";
    std::string four;
    for (int i = 0; i < 400; ++i) four += "字";
    // A thousand characters take the same height as four hundred, so text height stops growing by
    // 400 characters.
    EXPECT_EQ(JVTable_Conversation::heightOfMessage(*fromServer("1", 1, thousand)),
              JVTable_Conversation::heightOfMessage(*fromServer("1", 1, four)));
    EXPECT_GT(JVTable_Conversation::heightOfMessage(*fromServer("1", 1, four)),
              JVTable_Conversation::heightOfMessage(*fromServer("1", 1, "短")));
    auto voice = fromServer("1", 1, "");
    voice->setType(3);
    // A voice row has a fixed height of 49.
    EXPECT_EQ(JVTable_Conversation::heightOfMessage(*voice), 49);
}

class ConversationCellTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Later checks compare senders with the current user, so a sign-in is needed first.
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
};

// Twelve messages one second apart are shown, then twelve older ones, from 42 s to 31 s before the
// first, go in front. The offset keeps the rows already shown in place, less 60 points and never
// below 0.
TEST_F(ConversationCellTest, AnOlderPageGoesInFrontKeepingTheRowsInPlace) {
    auto t = list();
    const int64_t t0 = 1700000000000;
    Messages newer;
    for (int i = 0; i < 12; ++i) newer.push_back(fromServer(std::to_string(100 + i), t0 + i * 1000));
    t->setTableData(newer);
    t->tableView()->layoutIfNeeded();
    const float before = t->tableView()->contentSize().height;
    Messages older;
    for (int i = 0; i < 12; ++i) older.push_back(fromServer(std::to_string(10 + i), t0 - 30000 - (12 - i) * 1000));
    t->setLoadMoreData(older);
    // Half a second on the clock before reading the offset.
    fastForwardBy(0.5);
    ASSERT_EQ(t->keyArray().size(), 2u);  // 30 s before the oldest shown, still its own section
    const float after = t->tableView()->contentSize().height;
    EXPECT_NEAR(t->tableView()->contentOffset().y, std::max(0.0f, after - before - 60), 1);
    // The oldest message of the older page now comes first.
    EXPECT_EQ(t->messages().front()->msgId(), "10");
}

TEST_F(ConversationCellTest, CellStates) {
    // A sender that returns no task, so the cells start nothing on the portal.
    const pftest::Installed sender(&DataEngine::setPrivateMessageSender, &DataEngine::privateMessageSender,
                                   [](const pf::Ref<PrivateMessage>&, const std::string&, const std::string&,
                                      pf::Action, pf::Value) { return pf::Ref<ZVTaskFacade>(); });
    auto t = list();
    // 4: sent at once (state 5, spinning); 6 and 3: the failure mark.
    const struct {
        int32_t state;
        int32_t after;
        bool spins, fails;
    } cases[] = {
        {PrivateMessageLocal::kStateWaiting, PrivateMessageLocal::kStateSending, true, false},
        {PrivateMessageLocal::kStateSendFailed, PrivateMessageLocal::kStateSendFailed, false, true},
        {PrivateMessageLocal::kStateSent, PrivateMessageLocal::kStateSent, false, false},
    };
    for (const auto& c : cases) {
        auto cell = pf::make<JVTable_Conversation_Cell>();
        cell->cellInit();
        cell->setTalkTo(t->talkTo());
        auto m = local(1700000000000, c.state);
        // The signed-in user as sender makes the cell its own.
        m->setUserId(ApiServices::currentRunInfo().user()->userId());
        cell->writePrivateMessage(m);
        EXPECT_EQ(m->state(), c.after) << c.state;
        EXPECT_EQ(cell->indicator()->isAnimating(), c.spins) << c.state;
        EXPECT_EQ(bool(cell->failButton() && cell->failButton()->superview()), c.fails) << c.state;
        EXPECT_TRUE(cell->isMine());
    }
    // 5 with a send that outlived its screen: re-attached by its local id, nothing sent again.
    auto m = local(1700000001000, PrivateMessageLocal::kStateSending);
    // A handle is registered under the message's local id. The cell finds it there and starts no
    // send, yet its indicator spins.
    ApiServices::currentRunInfo().msgSendTaskDict().set(m->msgIdLocal(), pf::Value("handle"));
    auto cell = pf::make<JVTable_Conversation_Cell>();
    cell->cellInit();
    cell->writePrivateMessage(m);
    EXPECT_FALSE(m->sendTask());
    EXPECT_TRUE(cell->indicator()->isAnimating());
    // Removed so that the run info carries no handle into later tests.
    ApiServices::currentRunInfo().msgSendTaskDict().remove(m->msgIdLocal());
    // A picture that could not be loaded: tapping it loads it again.
    auto picture = fromServer("5", 1700000000000, "");
    picture->setType(2);
    picture->setState(PrivateMessageLocal::kStateImageLoadFailed);
    // The same cell, reused for a picture.
    cell->writePrivateMessage(picture);
    EXPECT_TRUE(cell->failButton()->superview());
}

TEST_F(ConversationCellTest, APictureLoadingForAnotherCellStillShowsInThisOne) {
    auto picture = fromServer("7", 1700000000000, "");
    picture->setType(2);
    picture->setImageUrl(portal().get().origin() + "/static/pictures/p2.png");
    // The row is made twice while the picture loads: the first cell starts the download and
    // goes to another message; the second one is the one on the screen.
    auto first = pf::make<JVTable_Conversation_Cell>();
    first->cellInit();
    first->writePrivateMessage(picture);
    // The first write started the download.
    ASSERT_EQ(picture->state(), PrivateMessageLocal::kStateImageLoading);
    auto shown = pf::make<JVTable_Conversation_Cell>();
    shown->cellInit();
    shown->writePrivateMessage(picture);
    // The first cell moves to message 8 before the download ends.
    first->writePrivateMessage(fromServer("8", 1700000001000));
    runUntilIdle();
    ASSERT_EQ(picture->state(), PrivateMessageLocal::kStateImageLoaded);
    EXPECT_FALSE(shown->indicator()->isAnimating());
    // The loaded thumbnail lands in the cell that still shows the picture.
    EXPECT_EQ(shown->contentImageView()->image(), picture->thumbImage());
    EXPECT_GT(shown->contentImageView()->frame().size.width, 0);
}

// A player that only keeps its state, for the voice bubbles.
class NullPlayer : public JVSoundPlayer {
public:
    int32_t getPlayerState() const override { return state; }
    int32_t getPlayType() const override { return 0; }
    std::string getPlayingUrl() const override { return url; }
    std::string playerTitle() const override { return ""; }
    void setPlayerSource(const std::string&) override {}
    // Records the URL, empty when the identifier has none, and counts each start; resumes are not
    // counted.
    void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>& id, int32_t) override {
        url = id->url().value_or("");
        state = Playing;
        ++starts;
    }
    void resumePlay() override { state = Playing; }
    void pausePlay() override { state = Paused; }
    void stopPlay() override { state = Stopped; }
    int32_t state = Stopped;
    std::string url;
    int starts = 0;
};

TEST_F(ConversationCellTest, AVoiceBubbleIsOneColourAcrossItsStretchedMiddle) {
    // A voice bubble's width follows the clip's length, so its right cap rarely stands on a whole
    // pixel; its middle row, from the speaker on, must still be the bubble's one fill colour.
    const std::string me = ApiServices::currentRunInfo().user()->userId();
    for (bool mine : {false, true}) {
        // Each length gives a different bubble width, so the right cap falls on different
        // fractions of a pixel.
        for (int64_t duration : {2000, 5000, 13000, 41000}) {
            SCOPED_TRACE(pf::format("%s %lld ms", mine ? "mine" : "theirs", (long long)duration));
            auto voice = fromServer("v", 1700000000000, "");
            voice->setType(3);
            voice->setAudioUrl("https://x/v.amr");
            voice->setDuration(duration);
            if (mine) voice->setUserId(me);
            auto cell = pf::make<JVTable_Conversation_Cell>();
            cell->cellInit();
            cell->writePrivateMessage(voice);
            ASSERT_EQ(cell->isMine(), mine);
            auto& bubble = *cell->sentenceBgView();
            const pf::Size size = bubble.bounds().size;
            // Snapshot at scale 2, so pixel coordinates are points × 2.
            auto picture = bubble.snapshot(2);
            // The height in points equals the pixel height halved, so this is the middle row.
            const int y = int(size.height);  // the middle row, in pixels
            // The speaker ends 25 points in for one's own bubbles and 33 for the peer's.
            const float speakerEnd = mine ? 25 : 33;
            // The reference colour is read 4 points past the speaker.
            const auto fill = picture->pixelAt(int((speakerEnd + 4) * 2), y);
            // Scans from 1 point past the speaker to 2 points short of the right edge, across the
            // stretched middle.
            for (int x = int((speakerEnd + 1) * 2); x < int((size.width - 2) * 2); ++x) {
                const auto p = picture->pixelAt(x, y);
                ASSERT_TRUE(p.r == fill.r && p.g == fill.g && p.b == fill.b && p.a == fill.a)
                    << "x " << x << " of " << size.width * 2 << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b)
                    << "," << int(p.a) << " against " << int(fill.r) << "," << int(fill.g) << "," << int(fill.b) << ","
                    << int(fill.a);
            }
        }
    }
}

// Message a lasts 800 ms and shows no length; b lasts 3200 ms. Taps on a start, pause and resume
// it. A tap on b starts b, making two starts in all, since resuming is not a start. stopPlayer
// then stops.
TEST_F(ConversationCellTest, AVoiceTapStartsPausesAndResumes) {
    auto player = std::make_shared<NullPlayer>();
    // The table plays through this player while the replacement is in scope.
    ScreenServices::Replacement playing({.soundPlayer = player});
    auto t = list();
    auto a = fromServer("1", 1700000000000, "");
    a->setType(3);
    a->setAudioUrl("https://x/a.amr");
    a->setDuration(800);
    auto b = fromServer("2", 1700000001000, "");
    b->setType(3);
    b->setAudioUrl("https://x/b.amr");
    b->setDuration(3200);
    t->setTableData({a, b});
    t->tableView()->layoutIfNeeded();
    auto cellA = pf::cast<JVTable_Conversation_Cell>(t->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    auto cellB = pf::cast<JVTable_Conversation_Cell>(t->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 2)));
    ASSERT_TRUE(cellA && cellB);
    EXPECT_FALSE(cellA->durationLabel());  // under a second: no duration shown
    ASSERT_TRUE(cellB->durationLabel());
    t->cellActionTriggered(*cellA);
    EXPECT_EQ(player->url, "https://x/a.amr");
    t->cellActionTriggered(*cellA);
    EXPECT_EQ(player->state, JVSoundPlayer::Paused);
    t->cellActionTriggered(*cellA);
    EXPECT_EQ(player->state, JVSoundPlayer::Playing);
    t->cellActionTriggered(*cellB);
    EXPECT_EQ(player->url, "https://x/b.amr");
    EXPECT_EQ(player->starts, 2);
    t->stopPlayer();
    EXPECT_EQ(player->state, JVSoundPlayer::Stopped);
}

}  // namespace
