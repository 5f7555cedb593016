// The one row of every people and short-message list: friend news, conversations, notices, the
// follow and fan lists, recommended users, the friends picker, the @-picker with check boxes,
// invitations and SNS contacts. The row kind, set once after the row is made, decides which views
// stay, what the avatar, the row and the button do and which picture the button shows. The row
// owns its own follow or unfollow request (one at a time, cancelled by the HUD's close button and
// by the row's release). Made by name ("JVTableCell_GL") by the lists.
// Hub: addFollowWithUid, deleteFollowWithUid. Posts "Notification_FollowChange" (object the row)
// and "Notification_RefreshSelfUserData"; observes none.
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/FriendStatus.h"
#include "pf/runtime/Lifetime.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVCellBase.h"
#include "ui/JVMeTextView.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

// An invitable friend of the invite list: a friend status with the friend's platform identity.
class JVInviteUser : public FriendStatus {
public:
    const std::string& headUrl() const { return headUrl_; }
    void setHeadUrl(const std::string& v) { headUrl_ = v; }
    const std::string& opNickname() const { return opNickname_; }
    void setOpNickname(const std::string& v) { opNickname_ = v; }
    const std::string& opAtName() const { return opAtName_; }
    void setOpAtName(const std::string& v) { opAtName_ = v; }
    const std::string& opUid() const { return opUid_; }
    void setOpUid(const std::string& v) { opUid_ = v; }

private:
    std::string headUrl_, opNickname_, opAtName_, opUid_;
};

class JVTableCell_GL : public JVCellBase,
                       public JVTableCell_GLContract,
                       public ZVSimpleHUDDelegate,
                       public JVMeTextRichTouchDelegate,
                       protected ScreenServices {
public:
    enum Kind : int32_t {
        FriendNews = 0,
        Conversation = 1,
        Notice = 2,
        Fans = 3,
        Follows = 4,
        Recommended = 5,
        FriendsPicker = 6,
        MentionPicker = 7,
        Invite = 8,
        Contacts = 9,
    };
    static constexpr float kHeight = 55;
    static constexpr float kNewsTextWidth = 245, kNoticeTextWidth = 260;
    static constexpr double kFlashSeconds = 0.5;
    static constexpr int64_t kTimelineLineTag = 10;

    JVTableCell_GL();
    ~JVTableCell_GL() override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadNib(const std::string& nibName, const std::string& reuseIdentifier) override;
    void awakeFromNib() override;
    void configView();

    pf::Ref<pf::ImageView> headImageView() const override { return headImageView_; }
    pf::Ref<pf::ImageView> verifyIcon() const override { return verifyIcon_; }
    pf::Ref<pf::Label> nameLabel() const override { return nameLabel_; }
    pf::Ref<pf::Label> newsLabel() const override { return newsLabel_; }
    pf::Ref<pf::Label> subLabel() const override { return subLabel_; }
    pf::Ref<pf::Label> recommandLabel() const override { return recommandLabel_; }
    pf::Ref<pf::Label> timeLabel() const override { return timeLabel_; }
    pf::Ref<pf::ImageView> typeImageView() const override { return typeImageView_; }
    pf::Ref<pf::Button> actionButton() const override { return actionButton_; }
    pf::Ref<pf::View> multiLineTextView() const override { return multiLineTextView_; }
    pf::Ref<pf::ImageView> timeline_line() const override { return timeline_line_; }
    pf::Ref<pf::ImageView> cellBgImageView() const override { return cellBgImageView_; }
    pf::Ref<pf::ImageView> borderImageView() const override { return borderImageView_; }
    const pf::Ref<pf::Button>& headImgButton() const { return headImgButton_; }
    const pf::Ref<pf::Button>& cellButton() const { return cellButton_; }
    const pf::Ref<pf::View>& cellSeperatorLine() const { return cellSeperatorLine_; }
    const pf::Ref<pf::Button>& multiSelectBtn() const { return multiSelectBtn_; }

    int32_t type() const { return type_; }
    void setCellType(int32_t type) override;
    int32_t userAttr() const { return userAttr_; }
    void setUserAttr(int32_t attr) override;
    int32_t actionBtnState() const { return actionBtnState_; }
    void setActionBtnState(int32_t state) override;
    // The themed picture the button shows ("" for none).
    const std::string& actionImageName() const { return actionImageName_; }
    bool disableHighlight() const { return disableHighlight_; }
    void setDisableHighlight(bool on) { disableHighlight_ = on; }

    float setMultiLineNewsContent(const std::string& content, const std::string& head, float maxWidth) override;
    void resetMultiLineTextView();
    float cellHeightOfFriendNews(const pf::Ref<Trend>& trend) const override;
    float cellHeightOfNotice(const pf::Ref<::Notice>& notice) const override;
    static float heightOfFriendNews(const pf::Ref<Trend>& trend);
    static float heightOfNotice(const pf::Ref<::Notice>& notice);

    // ---- Actions -------------------------------------------------------------------------------
    void headImageClicked();
    void cellButtonClicked(pf::Ref<pf::Object> sender);
    void actionBtnClicked();
    void hightDisapper(pf::Ref<pf::Object> button);
    void hudWasCanceled(const pf::Value& context) override;
    void textViewRichTouchEnd(JVMeTextView& view, JVMeRichObject& object) override;
    // The follow request in flight, if any.
    const pf::Ref<ZVTaskFacade>& request() const { return t_; }

    // ---- Results -------------------------------------------------------------------------------
    void addFollowActionReturn(pf::Ref<ZVTaskResult> result);
    void removeFollowActionReturn(pf::Ref<ZVTaskResult> result);
    void actionReturn(pf::Ref<ZVTaskResult> result);

private:
    void follow(bool follow, const std::string& hudText);
    void cancelRequest();
    void announce(const pf::Ref<ZVTaskResult>& result, bool followed);
    std::string entityUserId() const;
    bool entityIsMe() const;

    int32_t type_ = -1;
    int32_t actionBtnState_ = 0;
    int32_t userAttr_ = 0;
    std::string actionImageName_;
    bool disableHighlight_ = false;
    pf::Ref<pf::ImageView> headImageView_, borderImageView_, cellBgImageView_, typeImageView_, verifyIcon_,
        timeline_line_;
    pf::Ref<pf::Button> headImgButton_, cellButton_, actionButton_, multiSelectBtn_;
    pf::Ref<pf::Label> nameLabel_, newsLabel_, subLabel_, timeLabel_, recommandLabel_;
    pf::Ref<pf::View> cellSeperatorLine_;
    pf::Ref<JVMeTextView> multiLineTextView_;
    pf::Ref<ZVTaskFacade> t_;
    pf::Lifetime lifetime_;
};
