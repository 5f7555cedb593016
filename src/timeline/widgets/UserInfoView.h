// The author header of a timeline row (also of the detail screen and of comments addressed to the
// user): avatar with its frame, nickname, publishing time behind a clock icon, author-type and
// verified badges, a pin mark for pinned infos, and an invisible button over the whole header
// that tells the delegate the author was tapped. The owner fills it; the header itself only
// follows "NotificationOfUpdateUserInfo", so one's own headers show a changed nickname at once.
#pragma once

#include <optional>

#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class JVUser;

class UserInfoViewDelegate {
public:
    virtual ~UserInfoViewDelegate() = default;
    virtual void userHeadPressed() {}
};

class UserInfoView : public pf::View {
public:
    static constexpr float kTopMarkSize = 30;  // the pin mark in the top right corner

    UserInfoView();
    explicit UserInfoView(const pf::Rect& frame);

    const pf::Ref<JVUser>& user() const { return user_; }
    void setUser(pf::Ref<JVUser> user) { user_ = std::move(user); }
    pf::Ref<UserInfoViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<UserInfoViewDelegate> d) { delegate_ = std::move(d); }
    bool isTop() const { return isTop_; }
    void setIsTop(bool isTop);

    const pf::Ref<pf::ImageView>& topMark() const { return topMark_; }
    const pf::Ref<pf::ImageView>& uImageView() const { return uImageView_; }
    const pf::Ref<pf::Label>& nickName() const { return nickName_; }
    const pf::Ref<pf::Label>& publishTime() const { return publishTime_; }
    const pf::Ref<pf::ImageView>& uMaskView() const { return uMaskView_; }
    const pf::Ref<pf::ImageView>& iconClock() const { return iconClock_; }
    const pf::Ref<pf::ImageView>& userTypeView() const { return userTypeView_; }
    const pf::Ref<pf::ImageView>& vImage() const { return vImage_; }
    const pf::Ref<pf::Button>& userButton() const { return userButton_; }
    const pf::Ref<pf::ImageView>& bg() const { return bg_; }

    void configView();
    void updateUserInfo();
    // The time text's width w: the label right-aligned in the header (left of the pin mark of a
    // pinned info), the clock just before it.
    void adjustTimeLocation(float width);
    void userButtonPressed();

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void customInit();

    pf::Ref<JVUser> user_;
    pf::Weak<UserInfoViewDelegate> delegate_;
    bool isTop_ = false;
    bool wired_ = false;
    std::optional<float> timeWidth_;  // the time text's width last placed
    pf::Ref<pf::ImageView> topMark_;
    pf::Ref<pf::ImageView> uImageView_;
    pf::Ref<pf::Label> nickName_;
    pf::Ref<pf::Label> publishTime_;
    pf::Ref<pf::ImageView> uMaskView_;
    pf::Ref<pf::ImageView> iconClock_;
    pf::Ref<pf::ImageView> userTypeView_;
    pf::Ref<pf::ImageView> vImage_;
    pf::Ref<pf::Button> userButton_;
    pf::Ref<pf::ImageView> bg_;
    pf::Lifetime lifetime_;  // the user-record observer
};
