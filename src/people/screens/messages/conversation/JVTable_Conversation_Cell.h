// One message of a conversation as a bubble: text (with emoticons), a picture or a voice clip,
// the own on the right and the peer's on the left, with the avatar, a spinner while it works
// and a failure mark. The cell also drives its message's sending, resending and picture
// download, and re-attaches to work already under way for it (a send that outlived an earlier
// screen included). Observes "Notification_MsgSendReturn" and "Notification_ImageLoadReturn"
// for the message it shows.
#pragma once

#include "model/JVUser.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TableView.h"
#include "people/PrivateMessageLocal.h"
#include "ui/JVMeTextView.h"
#include "ui/ScreenServices.h"

class JVTable_Conversation_Cell;

// What the cell tells its list.
class ConversationCellDelegate {
public:
    virtual ~ConversationCellDelegate() = default;
    virtual void messageBeginSending() {}
    virtual void messageEndSending(JVTable_Conversation_Cell&) {}
    virtual void cellActionTriggered(JVTable_Conversation_Cell&) {}
    virtual void cellNeedRefresh(JVTable_Conversation_Cell&) {}
    virtual void cellRemoved(JVTable_Conversation_Cell&) {}
};

class JVTable_Conversation_Cell : public pf::TableViewCell, public pf::ActionSheetDelegate, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "Conversation_Cell";
    static constexpr float kMaxTextWidth = 203;
    static constexpr size_t kShownCharacters = 400;

    JVTable_Conversation_Cell();

    void cellInit();
    void writePrivateMessage(const pf::Ref<PrivateMessageLocal>& message);
    void setIsMyOwnMsg(bool mine);
    void resetCell();
    void showFail();
    void startVolumnAnimation();
    void stopVolumnAnimation();
    // The size a picture is shown at: at most 100 high and 203 wide, its own proportions; a
    // picture without size shows at no size (its row is the plain 50 points).
    static pf::Size fitSizeOfImage(const pf::Ref<const pf::Image>& image);
    static pf::Size fitSizeOfImage(pf::Size size);

    void cellClicked();
    void presentActionSheet();
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void sendActionReturn(pf::Ref<pf::Notification> notification);
    void loadImageReturn(pf::Ref<pf::Notification> notification);
    void sendMessage();
    void uploadResource();
    void redoCellFailAction();

    const pf::Ref<PrivateMessageLocal>& pml() const { return pml_; }
    const pf::Ref<JVUser>& talkTo() const { return talkTo_; }
    void setTalkTo(pf::Ref<JVUser> user) { talkTo_ = std::move(user); }
    bool isMine() const { return isMine_; }
    pf::IndexPath index() const { return index_; }
    void setIndex(pf::IndexPath index) { index_ = index; }
    void setNavC(pf::Weak<pf::NavigationController> nav) { navC_ = std::move(nav); }
    void setDelegate(pf::Weak<ConversationCellDelegate> d) { delegate_ = std::move(d); }

    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::ImageView>& sentenceBgView() const { return sentenceBgView_; }
    const pf::Ref<JVMeTextView>& sentenceTextView() const { return sentenceTextView_; }
    const pf::Ref<pf::ImageView>& contentImageView() const { return contentImageView_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicator() const { return indicator_; }
    const pf::Ref<pf::Button>& button() const { return button_; }
    const pf::Ref<pf::Button>& failButton() const { return failButton_; }
    const pf::Ref<pf::Label>& durationLabel() const { return durationLabel_; }
    const pf::Ref<pf::ImageView>& volumeImgView() const { return volumeImgView_; }
    const pf::Ref<pf::ActionSheet>& actionSheet() const { return sheet_; }
    float cellHeight() const { return cellHeight_; }

private:
    void spin();
    void observeSendReturn();
    pf::Ref<ConversationCellDelegate> delegate() const { return delegate_.lock(); }

    pf::Ref<PrivateMessageLocal> pml_;
    pf::Ref<JVUser> talkTo_;
    bool isMine_ = false;
    pf::IndexPath index_;
    pf::Weak<pf::NavigationController> navC_;
    pf::Weak<ConversationCellDelegate> delegate_;

    pf::Ref<pf::ImageView> headImageView_, headImageBorderView_, sentenceBgView_, verifyIcon_, contentImageView_;
    pf::Ref<JVMeTextView> sentenceTextView_;
    pf::Ref<pf::ActivityIndicatorView> indicator_;
    pf::Ref<pf::Button> button_, failButton_;
    pf::Ref<pf::Label> durationLabel_;
    pf::Ref<pf::ImageView> volumeImgView_;
    pf::Ref<pf::ActionSheet> sheet_;
    float cellHeight_ = 0;
    pf::Lifetime sendObservers_;  // "Notification_MsgSendReturn" for the message shown
    pf::Lifetime lifetime_;
};
