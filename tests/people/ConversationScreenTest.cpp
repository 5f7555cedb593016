// The conversation screen against the portal as 云中漫步 talking with 小梅同学 (10002): the first
// page and the poll that follows, stored messages opening without the placeholder, the poll
// rhythm (25 again at once, 24 after 10 s), a pull-down during a poll, writing (the length
// limit, emoticon backspace, voice clip lengths), a text and a picture reaching xiaomei, and
// leaving stopping the timer; a message sent while a poll brings the server's copy of it shown
// once, whichever answer comes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "api/ApiServices.h"
#include "support/base/Installed.h"
#include "support/timeline/InfoLists.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "media/SoundPlayerManager.h"
#include "model/ImageModel.h"
#include "model/JVUser.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "pf/ui/ImagePickerController.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/screens/messages/MessageNotifications.h"
#include "people/SendPrivateMsgTask.h"
#include "people/screens/messages/conversation/JVMeConversationViewController.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"

using namespace tltest;

namespace {

// Fixture for the screen tests. Each test runs signed in as the demo user, with no stored
// conversation, and talks to peer 10002. SendPrivateMsgTask::start is installed as the engine's
// private-message sender, so sends reach the portal unless a test installs another sender.
class ConversationScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The sender is held in an optional so that TearDown can end it explicitly, after
        // ScreenTest::TearDown has run.
        sender_.emplace(&DataEngine::setPrivateMessageSender, &DataEngine::privateMessageSender,
                        SendPrivateMsgTask::start);
        // A failed sign-in stops SetUp here, and Google Test then skips the test body.
        ASSERT_TRUE(pftest::signInAsDemoUser());
        // Each test starts without a stored conversation.
        pf::FileManager::remove(JVDB_PrivateMessage::databasePathForUser("10001"));
        JVDB_PrivateMessage::reset();
        // Every test talks to 10002, except the voice test, which opens 10003 instead.
        peer = pf::make<JVUser>();
        peer->setUserId("10002");
        peer->setNickname("小梅同学");
    }
    void TearDown() override {
        ScreenTest::TearDown();
        // Reset only after the screens are torn down, which keeps the order fixed.
        sender_.reset();
    }
    // Returns the params of every logged request to path, in log order. Tests count them to see
    // that polls happened, and read sinceTime from them.
    std::vector<pf::Dictionary> requests(const std::string& path) {
        std::vector<pf::Dictionary> out;
        for (const auto& r : portal().get().requestLog())
            if (r.apiPath == path) out.push_back(r.params);
        return out;
    }
    // Queues one canned answer for path: a list of `letters` messages from 10002, one second apart
    // starting at `from`. The ids are 5000 + (from / 1000) % 1000 + i. So 1700000000000 gives 5000
    // to 5024, and 1700000100000 gives 5100 onwards, which keeps two pages from sharing ids. The
    // last of 25 messages sits at from + 24000. With letters 0 the list is empty.
    void reply(const std::string& path, size_t letters, int64_t from = 1700000000000) {
        pf::Array list;
        for (size_t i = 0; i < letters; ++i)
            list.push_back(pf::Value(pf::Dictionary{{"id", std::to_string(5000 + from / 1000 % 1000 + i)},
                                                    {"userId", "10002"},
                                                    {"type", 1},
                                                    {"msg", "第" + std::to_string(i) + "条"},
                                                    {"createTime", from + int64_t(i) * 1000}}));
        portal::Fault f;
        f.path = path;
        // With resCode 0 the Fault answers with data as a success; the tests use resCode 500 for a
        // refusal.
        f.resCode = 0;
        f.data = pf::Value(pf::Dictionary{{"list", pf::Value(std::move(list))}});
        portal().get().addFault(f);
    }
    pf::Ref<JVUser> peer;
    // Records each post of kNotificationUnreadPrivateMessageGot, which the tests expect after
    // every fetch, empty polls included.
    NotificationLog log{kNotificationUnreadPrivateMessageGot};
    std::optional<pftest::Installed> sender_;
};

// The one path behind both the first page and every later poll, so its request count measures
// polls.
constexpr const char* kPeerList = "/message/peer_private_list.json";

// The sends reach the portal at once, but the screen hears their answers only when the test
// hands them over, so a poll's answer can be put before or after each of them.
class HeldSendAnswers {
public:
    // Installs a sender that starts the real SendPrivateMsgTask but gives it its own callback. The
    // screen's observer and context are parked in held_, and the task's final result is written
    // into the same entry. Nothing reaches the screen until handOver, so the test chooses where
    // each answer falls relative to a poll.
    HeldSendAnswers() {
        sender_.emplace(&DataEngine::setPrivateMessageSender, &DataEngine::privateMessageSender,
                        [held = held_](const pf::Ref<PrivateMessage>& message, const std::string& localId,
                                       const std::string& receiver, pf::Action observer, pf::Value context) {
                            // The index is taken before the push, so it names the new entry; the
                            // callback finds the entry by this index.
                            const size_t index = held->size();
                            held->push_back({std::move(observer), context, nullptr});
                            auto keep =
                                pf::Action::withoutTarget([held, index](pf::Ref<ZVTaskResult> result, pf::Value) {
                                    // Progress reports and null results are not kept. Only the
                                    // final answer is stored, and it is not passed on from here.
                                    if (result && !result->isProgress()) (*held)[index].result = result;
                                });
                            return SendPrivateMsgTask::start(message, localId, receiver, keep, context);
                        });
    }
    // The number of sends started since construction.
    size_t sent() const { return held_->size(); }
    // True once every started send holds its final result; also true when none was started.
    bool allAnswered() const {
        return std::all_of(held_->begin(), held_->end(), [](const Held& h) { return bool(h.result); });
    }
    // Calls the screen's observer with the stored answer and context. at() throws for an index
    // past the sends started, and each call delivers again.
    void handOver(size_t index) const { held_->at(index).observer(held_->at(index).result, held_->at(index).context); }

private:
    struct Held {
        pf::Action observer;
        pf::Value context;
        pf::Ref<ZVTaskResult> result;
    };
    // The callbacks capture this shared pointer, so the entries stay alive as long as any task
    // keeps its callback.
    std::shared_ptr<std::deque<Held>> held_ = std::make_shared<std::deque<Held>>();
    // Declared after held_, so it is destroyed first and the sender goes before the queue does.
    std::optional<pftest::Installed> sender_;
};

// The rows of the list showing this text, and how many of them are the local message.
std::pair<size_t, size_t> rowsShowing(const JVMeConversationViewController& screen, const std::string& text) {
    // Counts over every section in sourceDict. A result of {1, 1} means the text shows in exactly
    // one row and that row is the local copy.
    size_t rows = 0, local = 0;
    for (const auto& [key, messages] : screen.table()->sourceDict())
        for (const auto& m : messages)
            if (m->text() == text) {
                ++rows;
                if (m->isLocal()) ++local;
            }
    return {rows, local};
}

TEST_F(ConversationScreenTest, TheFirstPageThenPollsEveryTenSeconds) {
    auto screen = show(pf::make<JVMeConversationViewController>(peer));
    ASSERT_GE(screen->table()->messages().size(), 2u);
    // One post after the first page, naming the peer in its userInfo.
    EXPECT_EQ(log.posts.size(), 1u);
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfUserId].stringValue(), "10002");
    // The portal marked them read.
    EXPECT_EQ(JVDB_PrivateMessage::instance()->getMessages("10002").size(), screen->table()->messages().size());
    writeScreenshot("JVMeConversationViewController-loaded");
    // Fetched, 小梅's letters are read: the unread poll drops them and keeps the other one.
    dataEngine().refreshUnreadMessageCount();
    runUntilIdle();
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMessageCount(), 1);  // the letter from 10004 still waits
    // Counted before the wait, so the check holds however many requests the first page needed.
    const size_t before = requests(kPeerList).size();
    // Advances the test clock by one poll interval.
    fastForwardBy(10.0);
    EXPECT_EQ(requests(kPeerList).size(), before + 1);
    EXPECT_EQ(log.posts.size(), 2u);  // an empty poll still tells the lists
}

TEST_F(ConversationScreenTest, VoiceClipsShowAsBubblesWithTheirLength) {
    auto friendWithClips = pf::make<JVUser>();
    friendWithClips->setUserId("10003");
    friendWithClips->setNickname("卡组研究员");
    auto screen = show(pf::make<JVMeConversationViewController>(friendWithClips));
    size_t clips = 0;
    // The comparison adds 0 or 1, counting the type-3 messages.
    for (const auto& m : screen->table()->messages()) clips += m->type() == 3;
    EXPECT_EQ(clips, 2u);
    const auto texts = ui().visibleTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "3\""), 2) << "mine and theirs, each with its length";
    writeScreenshot("JVMeConversationViewController-voice");
}

// A stored message lets the screen open without the loading placeholder, and its time,
// 1600000000000, is the first request's sinceTime. That answer holds 25 messages, which sends a
// second request at once from 1700000000000 + 24 × 1000. The 24 it brings end the chain, and the
// next request waits for the 10 s timer.
TEST_F(ConversationScreenTest, StoredMessagesOpenAtOnceAndAFullPollAsksAgain) {
    auto stored = PrivateMessageLocal::messageWithPrivateMessage(PrivateMessage());
    stored->setMsgId("1");
    stored->setText("以前的消息");
    stored->setType(1);
    stored->setUserId("10002");
    stored->setCreateTime(1600000000000);
    stored->setDstUserId("10002");
    ASSERT_TRUE(JVDB_PrivateMessage::instance()->insertMessage({stored}));
    reply(kPeerList, 25, 1700000000000);
    reply(kPeerList, 24, 1700000100000);
    auto screen = show(pf::make<JVMeConversationViewController>(peer));
    // Passes when there is no placeholder, or when it is not in the view hierarchy.
    EXPECT_FALSE(screen->loadingBgView() && screen->loadingBgView()->superview());
    auto sent = requests(kPeerList);
    ASSERT_EQ(sent.size(), 2u);  // the 25 asked again at once; the 24 waits
    EXPECT_EQ(pf::Value(sent[0])["sinceTime"].longLongValue(), 1600000000000);
    EXPECT_EQ(pf::Value(sent[1])["sinceTime"].longLongValue(), 1700000000000 + 24000);
    // 1 stored + 25 + 24 = 50 rows, so no message was lost or doubled across the two pages.
    EXPECT_EQ(screen->table()->messages().size(), 1u + 25 + 24);
    // Nothing goes after 9 s; 1.1 s more passes the 10 s mark, and exactly one request follows.
    fastForwardBy(9.0);
    EXPECT_EQ(requests(kPeerList).size(), 2u);
    fastForwardBy(1.1);
    EXPECT_EQ(requests(kPeerList).size(), 3u);
}

// The Fault holds two requests for 200 ms: the poll from getNewMessages and the pull-down's. While
// they wait, a fetch is in progress. Once both answer, neither the fetch flag nor the pull
// control's refresh is left on, and the poll timer is still valid.
TEST_F(ConversationScreenTest, APullDownDuringAPollEndsAndPollingGoesOn) {
    auto screen = show(pf::make<JVMeConversationViewController>(peer));
    portal::Fault slow;
    slow.path = kPeerList;
    slow.delayMs = 200;
    slow.count = 2;
    portal().get().addFault(slow);
    screen->getNewMessages();
    // The pull-down arrives while the poll is still waiting, which is the case under test.
    screen->tableLoadMoreTriggered(*screen->table()->tableView(), {});
    EXPECT_TRUE(screen->isGettingNewMsg());
    runUntilIdle();
    EXPECT_FALSE(screen->isGettingNewMsg());
    fastForwardBy(0.5);
    EXPECT_FALSE(screen->table()->tableView()->pullListIsRefreshing());
    ASSERT_TRUE(screen->timer());
    EXPECT_TRUE(screen->timer()->isValid());
}

TEST_F(ConversationScreenTest, WritingLimitsBackspaceAndClips) {
    auto screen = show(pf::make<JVMeConversationViewController>(peer));
    auto field = screen->inputTextView();
    // 163 Chinese characters count 326: one more unit is refused.
    std::string text;
    for (int i = 0; i < 163; ++i) text += "字";
    field->setText(text);
    // Inserting at 326, the end of the text, is refused, and a HUD says the input is too long.
    EXPECT_FALSE(screen->textViewShouldChangeText(*field, pf::Range(326, 0), "a"));
    EXPECT_EQ(hudText(), "输入过长");
    // Dropping one 字 (three UTF-8 bytes) leaves 162 characters, or 324 units, so one letter then
    // fits.
    field->setText(text.substr(0, text.size() - 3));
    EXPECT_TRUE(screen->textViewShouldChangeText(*field, pf::Range(162, 0), "a"));
    // Backspace takes a whole emoticon token.
    field->setText("你好[微笑]");
    // Offset 6 is the end of the text in characters: 你好 is 2 and [微笑] is 4.
    field->setSelectedRange(pf::Range(6, 0));
    screen->deleteChar();
    EXPECT_EQ(field->text(), "你好");
    screen->deleteChar();
    EXPECT_EQ(field->text(), "你");
    // Clips: under 2 s dropped, 95 s sent as 90 s.
    const std::string clip = ZVSandbox::tmpPath() + "clip.amr";
    // The clip file holds just the AMR header line.
    ASSERT_TRUE(pf::FileManager::writeFile(clip, std::string_view("#!AMR\n")));
    const size_t before = screen->sendingQueue().size();
    // 1.9 s is under the 2 s floor, so nothing is queued.
    screen->stopCustomRecord(clip, 1.9);
    EXPECT_EQ(screen->sendingQueue().size(), before);
    screen->stopCustomRecord(clip, 95);
    ASSERT_EQ(screen->sendingQueue().size(), before + 1);
    // Durations are kept in milliseconds, so 95 s cut to 90 s reads 90000.
    EXPECT_EQ(screen->sendingQueue().back()->duration(), 90000);
    fastForwardBy(2);  // the HUD goes
}

TEST_F(ConversationScreenTest, ATextAndAPictureReachThePeer) {
    // Written now, after the portal's seeded letters.
    clock().set(pf::Date(double(std::time(nullptr))));
    auto screen = show(pf::make<JVMeConversationViewController>(peer));
    screen->inputTextView()->setText("今晚八点开黑");
    screen->sendBtnPressed();
    auto picture = pf::make<PrivateMessageLocal>();
    picture->setType(2);
    picture->setOrigSizeImage(pf::Image::filled({120, 90}, 1, 240, 160, 40));
    screen->sendMessage(picture);
    runUntilIdle();
    // Both messages stay in the sending queue in the order sent, and each is marked sent.
    ASSERT_EQ(screen->sendingQueue().size(), 2u);
    EXPECT_EQ(screen->sendingQueue()[0]->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(screen->sendingQueue()[1]->state(), PrivateMessageLocal::kStateSent);
    // Once sent, the picture has a server URL, and its thumbnail is 100 points high.
    EXPECT_FALSE(screen->sendingQueue()[1]->imageUrl().empty());
    EXPECT_NEAR(screen->sendingQueue()[1]->thumbImage()->size().height, 100, 0.5);
    // Exactly two reply requests, the text first.
    auto sent = requests("/message/private_reply.json");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(pf::Value(sent[0])["msg"].stringValue(), "今晚八点开黑");
    // Both wait for 小梅 as unread letters.
    leaveScreens();
    // Signs in as the peer to see the letters from that side.
    ASSERT_TRUE(pftest::signIn(0, "xiaomei", "k5demo456"));
    dataEngine().refreshUnreadMessageCount();
    runUntilIdle();
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMessageCount(), 2);  // none were waiting before
    // Back as the demo user, the conversation is reopened for the screenshot.
    ASSERT_TRUE(pftest::signInAsDemoUser());
    screen = show(pf::make<JVMeConversationViewController>(peer));
    // A failed message, for the picture.
    auto failed = pf::make<PrivateMessageLocal>();
    failed->setType(1);
    failed->setText("没发出去的消息");
    portal::Fault refuse;
    refuse.path = "/message/private_reply.json";
    refuse.resCode = 500;
    // One refusal with resCode 500 for the next reply request.
    portal().get().addFault(refuse);
    screen->sendMessage(failed);
    runUntilIdle();
    EXPECT_EQ(failed->state(), PrivateMessageLocal::kStateSendFailed);
    auto list = screen->table()->tableView();
    // Laid out before the screenshot so the new rows and the failure mark are drawn.
    list->layoutIfNeeded();
    writeScreenshot("JVMeConversationViewController-sent");
}

// For each order, two texts are sent with their answers held, then the poll and the two answers
// are let through in that order. Whatever the order, each text must end in a single row that is
// the local copy. After reopening, it must still show in a single row.
TEST_F(ConversationScreenTest, ASentMessageShowsOnceWhetherAPollOrItsSendAnswerComesFirst) {
    // Two messages written one right after the other. The poll the first send starts is
    // answered empty; the next one finds both on the portal, with their server ids.
    enum Step { Poll, AnswerOne, AnswerTwo };
    const struct {
        const char* what;
        std::vector<Step> order;
    } cases[] = {
        {"the poll before both answers", {Poll, AnswerOne, AnswerTwo}},
        {"the poll between the answers", {AnswerOne, Poll, AnswerTwo}},
        {"the poll after both answers", {AnswerOne, AnswerTwo, Poll}},
    };
    // Real time, so the new messages sort after the portal's seeded letters.
    clock().set(pf::Date(double(std::time(nullptr))));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        // The case index keeps each case's texts apart from those an earlier case left on the
        // portal.
        const std::string one = "先到一句 " + std::to_string(i), two = "紧跟一句 " + std::to_string(i);
        // A fresh sender for each case; it is destroyed at the end of the iteration, after the
        // screens are left.
        HeldSendAnswers sends;
        auto screen = show(pf::make<JVMeConversationViewController>(peer));
        // Queued after the first page has loaded, so it answers the next request to the peer list
        // with nothing.
        reply(kPeerList, 0);
        screen->inputTextView()->setText(one);
        screen->sendBtnPressed();
        screen->inputTextView()->setText(two);
        screen->sendBtnPressed();
        runUntilIdle();
        // Both sends reached the portal and both answers are held, none of them delivered yet.
        ASSERT_EQ(sends.sent(), 2u);
        ASSERT_TRUE(sends.allAnswered());
        for (Step step : c.order) {
            // One interval on the clock lets the timer's poll go; by then the portal has both
            // messages with their server ids.
            if (step == Poll) fastForwardBy(JVMeConversationViewController::kPollInterval);
            else sends.handOver(step == AnswerOne ? 0 : 1);
            runUntilIdle();
        }
        EXPECT_EQ(screen->sendingQueue()[1]->state(), PrivateMessageLocal::kStateSent);
        EXPECT_EQ(rowsShowing(*screen, one), std::make_pair(size_t(1), size_t(1)));
        EXPECT_EQ(rowsShowing(*screen, two), std::make_pair(size_t(1), size_t(1)));
        leaveScreens();
        screen = show(pf::make<JVMeConversationViewController>(peer));
        EXPECT_EQ(rowsShowing(*screen, one).first, 1u) << "reopened";
        EXPECT_EQ(rowsShowing(*screen, two).first, 1u) << "reopened";
        leaveScreens();
    }
}

// Leaving clears the poll timer and deletes the files in the temporary audio directory.
TEST_F(ConversationScreenTest, LeavingStopsThePollsAndDeletesTheTemporaryClips) {
    auto screen = show(pf::make<JVMeConversationViewController>(peer));
    ASSERT_TRUE(screen->timer());
    const std::string clip = SoundPlayerManager::getTempAudioDir() + "/fetched.amr";
    ASSERT_TRUE(pf::FileManager::writeFile(clip, std::string_view("#!AMR\n")));
    leaveScreens();
    EXPECT_FALSE(screen->timer());
    EXPECT_FALSE(pf::FileManager::exists(clip));
}

// An original picture opens the filter screen through the router, passing its preview data and the
// conversation as delegate, and sends nothing yet. An edited-only picture is sent at once. An
// answer without a picture sends nothing. The picker is dismissed in every case.
TEST_F(ConversationScreenTest, APickedPictureGoesToTheFilterScreenOrAsItIs) {
    InstalledRouter routed;
    const struct {
        const char* what;
        const char* key;  // the picker's answer holds the picture under this key, or none
        bool filter;      // the filter screen is opened by class name
        size_t sent;      // messages sent at once
    } cases[] = {
        {"an original picture", pf::ImagePickerControllerOriginalImage, true, 0},
        {"only an edited picture", pf::ImagePickerControllerEditedImage, false, 1},
        {"no picture", nullptr, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that each case counts only its own opened screens.
        routed.router->opened.clear();
        auto screen = show(pf::make<JVMeConversationViewController>(peer));
        auto picker = pf::make<pf::ImagePickerController>();
        screen->presentViewController(picker, false);
        runUntilIdle();
        pf::Dictionary info;
        // The info holds a picture only when the case names a key.
        if (c.key) info.set(c.key, pf::Value(pf::Ref<pf::Object>(pf::Image::filled({200, 150}, 1, 40, 120, 200))));
        screen->imagePickerControllerDidFinishPickingMedia(*picker, info);
        // One second for the picker's dismissal and what follows it.
        fastForwardBy(1.0);
        EXPECT_FALSE(screen->presentedViewController()) << "the picker is dismissed";
        ASSERT_EQ(routed.router->opened.size(), c.filter ? 1u : 0u);
        if (c.filter) {
            EXPECT_EQ(routed.router->opened[0].className, "JVPhotoFilterController");
            const pf::Value p(routed.router->opened[0].parameters);
            EXPECT_TRUE(p["previewImage"].asData());
            EXPECT_EQ(p["delegate"].asObject(), pf::Ref<pf::Object>(screen));
        }
        EXPECT_EQ(screen->sendingQueue().size(), c.sent);
        leaveScreens(false);
    }
}

// A picker that hands over only an edited picture sends it without the filter screen: its
// thumbnail is made from that picture, 100 points high at the picture's own proportions, never
// from a picture picked earlier through the filter screen.
TEST_F(ConversationScreenTest, AnEditedOnlyPictureGetsItsThumbnailFromItself) {
    // The expected thumbnail is 100 high and 100 × w / h wide. For example, 200 × 150 gives 133.3,
    // 160 × 400 gives 40, and 300 × 200 gives 150.
    const struct {
        const char* what;
        pf::Size earlier;  // a picture sent through the filter screen before; none when empty
        pf::Size edited;
    } cases[] = {
        {"the first picture", {0, 0}, {200, 150}},
        {"after a lower filtered picture", {90, 60}, {160, 400}},
        {"after a taller filtered picture", {120, 500}, {300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = show(pf::make<JVMeConversationViewController>(peer));
        if (c.earlier.height > 0) {
            auto model = pf::make<ImageModel>();
            // The filtered picture is written as a PNG to the path the model names, then handed to
            // the screen as the filter screen's result.
            model->setEditeFilterImage(ZVSandbox::tmpPath() + "filtered.png");
            auto png = pf::Image::filled(c.earlier, 1, 200, 60, 60)->pngData();
            ASSERT_TRUE(png && pf::FileManager::writeFile(model->editeFilterImage(), *png));
            screen->originPhotoChanged(model);
            // That picture is queued first, so the edited one after it is the last in the queue.
            ASSERT_EQ(screen->sendingQueue().size(), 1u);
        }
        auto picker = pf::make<pf::ImagePickerController>();
        screen->presentViewController(picker, false);
        runUntilIdle();
        screen->imagePickerControllerDidFinishPickingMedia(
            *picker, pf::Dictionary{{pf::ImagePickerControllerEditedImage,
                                     pf::Value(pf::Ref<pf::Object>(pf::Image::filled(c.edited, 1, 40, 120, 200)))}});
        fastForwardBy(1.0);
        ASSERT_FALSE(screen->sendingQueue().empty());
        auto thumb = screen->sendingQueue().back()->thumbImage();
        ASSERT_TRUE(thumb);
        EXPECT_NEAR(thumb->size().height, 100, 0.5);
        EXPECT_NEAR(thumb->size().width, 100 * c.edited.width / c.edited.height, 0.5);
        leaveScreens(false);
    }
}

}  // namespace
