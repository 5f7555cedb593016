// Private messages: 云中漫步 opens the me tab's letters, then the conversation with 小梅同学, and
// sends a text, a picture from the album (through the filter screen) and a voice clip; each shows
// in the conversation and is in the portal's letters. Signed out and in again as 小梅同学, the me
// tab counts the unread letters, and reading the conversation takes the count down. 小梅's store
// holds none of 云中漫步's conversations.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "compose/input/CustomBoard.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "media/AQRecorder.h"
#include "model/JVUser.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/JVMeViewController.h"
#include "people/screens/messages/conversation/JVMeConversationViewController.h"
#include "pf/graphics/Image.h"
#include "pf/ui/ImagePickerController.h"
#include "pf/ui/PhotoAlbum.h"

namespace {

constexpr const char* kText = "今晚八点开黑，等你上线";

std::vector<pf::Dictionary> lettersTo10002(journey::Journey& j) {
    return j.query(
        "SELECT * FROM letters WHERE from_user='10001' AND to_user='10002' AND is_read=0 ORDER BY letter_id");
}

// The badge on the me tab's bubble page title.
int32_t unreadOnMeTab(journey::Journey& j) {
    auto me = j.top<JVMeViewController>();
    return me ? me->unreadViewPopo()->getCount() : -1;
}

int32_t letterBubble(journey::Journey& j) {
    auto me = j.top<JVMeViewController>();
    return me && me->msgViewC() ? me->msgViewC()->count(JVMePopoView::Message) : -1;
}

size_t unreadLettersOf10002(journey::Journey& j) {
    return j.query("SELECT * FROM letters WHERE to_user='10002' AND is_read=0").size();
}

// The count the portal answers the unread poll with.
int32_t letterCountOf10002(journey::Journey& j) {
    auto rows = j.query("SELECT count FROM unread_counts WHERE user_id='10002' AND name='letterCount'");
    return rows.empty() ? -1 : pf::Value(rows[0])["count"].intValue();
}

pf::Ref<JVMeConversationViewController> conversation(journey::Journey& j) {
    auto screen = j.top<JVMeConversationViewController>();
    j.check("the conversation is on top", screen != nullptr);
    return screen;
}

}  // namespace

TEST(Journey, Messages) {
    journey::Device device("messages");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        // A photo the user took earlier, in the album the picker shows.
        pf::PhotoAlbum::saveImage(*pf::Image::filled({240, 180}, 1, 230, 120, 40));
        journey::openMe(j);
        j.see("JVMeViewController", {"消息泡", "我的主页", "私信"});
        j.tap("私信");
        j.see("JVMeMsgListViewController", {"小梅同学", "闪电卡牌手"});
        // Another conversation first, so this account's store holds more than one.
        j.tap("闪电卡牌手");
        j.see("JVMeConversationViewController", {"可以，等我整理一下"});
        j.back();
        // "写私信": the friends picker, 小梅同学 chosen.
        j.tap("写私信");
        j.see("JVMeFriendsListViewController", {"小梅同学"});
        j.tap("小梅同学");
        j.see("JVMeConversationViewController", {"晚上一起开黑吗？"});

        // A text, sent with the keyboard's send key.
        j.tap(conversation(j)->inputTextView());
        j.type(kText);
        j.pressReturn();
        j.see("JVMeConversationViewController", {kText}, [&] {
            auto rows = lettersTo10002(j);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(pf::Value(rows[0])["type"].intValue(), 1);
            EXPECT_EQ(pf::Value(rows[0])["text"].stringValue(), kText);
        });

        // A picture from the album, through the filter screen.
        j.tap(conversation(j)->addImageBtn());
        j.see("JVMeConversationViewController", {"从相册选择", "取消"});
        j.tap("从相册选择");
        j.wait(1);
        j.see("LibraryScreen", {"照片"});
        auto picker = std::dynamic_pointer_cast<pf::ImagePickerController>(j.topScreen()->navigationController());
        j.check("the album's picker is open", picker != nullptr);
        j.tap(picker->thumbnailAtIndex(0));
        j.see("JVPhotoFilterController", {"完成"});
        j.tap("完成");
        j.see("JVMeConversationViewController", {}, [&] {
            auto rows = lettersTo10002(j);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(pf::Value(rows[1])["type"].intValue(), 2);
            EXPECT_FALSE(pf::Value(rows[1])["picture"].stringValue().empty());
        });

        // A voice clip: the voice board, the microphone tapped, some seconds of (silent) input,
        // tapped again.
        j.tap(conversation(j)->alternateBtn());
        j.see("JVMeConversationViewController", {"轻点话筒，开始录音"});
        auto board = conversation(j)->customInputView();
        j.tap(board->microphoneButton());
        j.waitUntil("three seconds are recorded",
                    [&] { return board->recorder() && board->recorder()->recordedSeconds() >= 3.0f; });
        j.see("JVMeConversationViewController", {"再次点击，上传录音"});
        j.tap(board->microphoneButton());
        j.see("JVMeConversationViewController", {"轻点话筒，开始录音"}, [&] {
            auto rows = lettersTo10002(j);
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(pf::Value(rows[2])["type"].intValue(), 3);
            EXPECT_FALSE(pf::Value(rows[2])["audio"].stringValue().empty());
            EXPECT_GE(pf::Value(rows[2])["duration"].intValue(), 3000);
        });

        // Signed out through the settings' account list.
        j.back();
        j.back();
        j.see("JVMeViewController");
        j.tap("设置");
        journey::signOutFromSettings(j);
        j.wait(2);
        j.see("K6HomeViewController", {}, [&] { EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser()); });

        // 小梅同学 signs in on the same device: the me tab counts the three new letters.
        journey::openMe(j);
        j.see("JVLoginViewController");
        j.tap("星港通行证登录");
        journey::signInWithPassport(j, "xiaomei", "k5demo456");
        j.see("K6HomeViewController", {}, [&] { EXPECT_EQ(ApiServices::currentRunInfo().user()->userId(), "10002"); });
        int32_t unreadBefore = -1;
        journey::openMe(j);
        j.see("JVMeViewController", {"私信"}, [&] {
            unreadBefore = unreadOnMeTab(j);
            EXPECT_EQ(unreadLettersOf10002(j), 3u);
            EXPECT_GE(unreadBefore, 3);
            EXPECT_EQ(unreadBefore, letterCountOf10002(j));
            EXPECT_EQ(letterBubble(j), unreadBefore);
            EXPECT_TRUE(j.visible(std::to_string(unreadBefore)));
        });
        j.tap("私信");
        // Only her own conversations: none of 云中漫步's stored ones shows or is in her store.
        j.see("JVMeMsgListViewController", {"云中漫步"}, [&] {
            EXPECT_FALSE(j.visible("闪电卡牌手"));
            EXPECT_TRUE(JVDB_PrivateMessage::instance()->getMessages("10003").empty());
            EXPECT_TRUE(JVDB_PrivateMessage::instance()->getMessages("10002").empty());
        });
        j.tap("云中漫步");
        j.see("JVMeConversationViewController", {kText}, [&] { EXPECT_TRUE(lettersTo10002(j).empty()); });
        j.back();
        j.back();
        // Read, the letters no longer count.
        j.see("JVMeViewController", {}, [&] {
            EXPECT_EQ(letterBubble(j), unreadBefore - 3);
            EXPECT_EQ(unreadOnMeTab(j), unreadBefore - 3);
            EXPECT_EQ(letterCountOf10002(j), unreadBefore - 3);
            EXPECT_EQ(unreadLettersOf10002(j), 0u);
        });
    });
}
