// A private-message conversation with one user: the stored messages at once, then the server's
// pages (pull down for older ones), a poll for new messages every 10 s, on a private-message
// push and whenever a message starts sending; text with emoticons (326 counted units at most),
// pictures (album or camera, through the photo filter screen) and voice clips of 2 to 90 s.
// Opened with the route parameter "user" (a JVUser) by the private-message list and the general
// list's conversation rows. Hub: requestList (type 16), and through its cells uploads and
// sendMessageToUid. Posts "Notification_UnreadPrivateMessageGot" after the first page and every
// successful poll; observes "NotificationOfPrivateMessageReceived" and the keyboard.
// Polls and pages have handles of their own, so neither cancels the other.
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "compose/PhotoFilterHandOver.h"
#include "compose/input/CustomBoard.h"
#include "model/JVUser.h"
#include "people/screens/messages/conversation/JVTable_Conversation.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/ImagePickerController.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class JVMeConversationViewController : public JovaBaseViewController,
                                       public JVTableAction,
                                       public JVTable_ConversationOwner,
                                       public CustomBoardDelegate,
                                       public pf::TextViewDelegate,
                                       public pf::ActionSheetDelegate,
                                       public pf::ImagePickerControllerDelegate,
                                       public PhotoFilterDelegate,
                                       public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr double kPollInterval = 10.0;
    static constexpr int kMaxTextUnits = 326;
    static constexpr double kMinClipSeconds = 2.0;
    static constexpr double kMaxClipSeconds = 90.0;
    static constexpr float kInputBarHeight = 40;
    static constexpr float kInputDefaultHeight = 33;
    static constexpr float kInputMaxTextHeight = 74;

    explicit JVMeConversationViewController(pf::Ref<JVUser> user = nullptr);
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void configInputBarView();
    void resetChatView();
    void inputViewAlterHeight(float height);

    // ---- Lifecycle -----------------------------------------------------------------------------
    void willPopToPrevious() override;
    void backButtonPressed();

    // ---- Polling and pages ---------------------------------------------------------------------
    void loadMoreData();
    void retryLoading() override;
    void getNewMessages() override;
    void reSetTimer();
    void pmPushReceived();
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void newlyDataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    std::vector<pf::Ref<PrivateMessageLocal>> privateMsgLocalsFromPrivateMsgs(const pf::Array& page) const;

    // ---- Writing -------------------------------------------------------------------------------
    // False when the message is not sent (empty text).
    bool sendMessage(const pf::Ref<PrivateMessageLocal>& message);
    void writeMessageToTable(const pf::Ref<PrivateMessageLocal>& message);
    void sendBtnPressed() override;
    void emojiPressed(const std::string& text) override;
    void deleteChar() override;
    void startCustomRecord() override;
    void stopCustomRecord(const std::optional<std::string>& path, double duration) override;
    bool textViewShouldChangeText(pf::TextView& view, pf::Range range, const std::string& replacement) override;
    void textViewDidChange(pf::TextView& view) override;
    void textViewDidEndEditing(pf::TextView& view) override;
    // Whether text of this length may still be added ("输入过长" otherwise).
    bool acceptsMore(const std::string& added);

    // ---- Input modes ---------------------------------------------------------------------------
    void swithInput();
    void emotionButtonClicked();
    void setInputBarEable(bool on);

    // ---- Pictures ------------------------------------------------------------------------------
    void pickImageButtonClicked();
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController& picker,
                                                    const pf::Dictionary& info) override;
    void imagePickerControllerDidCancel(pf::ImagePickerController& picker) override;
    void handleFilterImage(const pf::Ref<pf::Image>& picked);
    void originPhotoChanged(const pf::Ref<ImageModel>& model) override;

    // ---- Keyboard and table --------------------------------------------------------------------
    void keyboardWillChangeFrame(pf::Ref<pf::Notification> notification);
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    void tableBeiginDrag(pf::ScrollView&) override;

    const pf::Ref<JVUser>& user() const { return user_; }
    const pf::Ref<JVTable_Conversation>& table() const { return table_; }
    const pf::Ref<pf::TextView>& inputTextView() const { return inputTextView_; }
    const pf::Ref<pf::View>& inputBarView() const { return inputBarView_; }
    const pf::Ref<pf::View>& chatView() const { return chatView_; }
    const pf::Ref<CustomBoard>& customInputView() const { return customInputView_; }
    const pf::Ref<pf::Button>& alternateBtn() const { return alternateBtn_; }
    const pf::Ref<pf::Button>& emotionBtn() const { return emotionBtn_; }
    const pf::Ref<pf::Button>& addImageBtn() const { return addImageBtn_; }
    const pf::Ref<pf::Timer>& timer() const { return timer_; }
    bool isGettingNewMsg() const { return isGettingNewMsg_; }
    const std::vector<pf::Ref<PrivateMessageLocal>>& sendingQueue() const { return sendingQueue_; }

private:
    void setTextWithCursor(const std::string& text, int64_t cursor);
    std::vector<pf::Ref<PrivateMessageLocal>> tableMessages() const;

    pf::Ref<JVUser> user_;
    pf::Ref<JVTable_Conversation> table_;
    pf::Ref<ZVTaskFacade> pageTask_, pollTask_;
    pf::Ref<pf::Timer> timer_;
    bool isGettingNewMsg_ = false;
    std::vector<pf::Ref<PrivateMessageLocal>> sendingQueue_;
    std::string msgToSend_;
    pf::Ref<pf::Image> selectImage_;
    pf::Ref<CustomBoard> customInputView_;
    pf::Ref<pf::View> chatView_, inputBarView_;
    pf::Ref<pf::TextView> inputTextView_;
    pf::Ref<pf::ImageView> imageViewInputTextBg_;
    pf::Ref<pf::Button> alternateBtn_, emotionBtn_, addImageBtn_;
    float previousHeight_ = kInputDefaultHeight;
    pf::Ref<pf::ActionSheet> pickSheet_;
    pf::Ref<pf::ImagePickerController> imagePickController_;
};
