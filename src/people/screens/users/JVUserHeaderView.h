// The profile header of a user's home page: avatar with its border, nickname, VIP mark and the
// arrow to the profile; on the own page the follow and fan counts (each a button) with the badge
// of new fans, on another's the signature and the icons of up to five game subjects. The page
// makes one with JVUserHeaderView::create and hands it each record it loads; taps go to the
// page through JVUserHeaderDelegate. No hub calls.
#pragma once

#include <cstdint>

#include "model/JVUser.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

class JVUnreadCountView;

class JVUserHeaderDelegate {
public:
    virtual ~JVUserHeaderDelegate() = default;
    virtual void headImageClicked() = 0;
    virtual void followCountClickd() = 0;
    virtual void fansCountClicked() = 0;
};

class JVUserHeaderView : public pf::View, protected ScreenServices {
public:
    static constexpr float kHeight = 115, kHeightInMeTab = 96;
    static constexpr pf::Rect kNewFansBadgeFrame{260, 36, 20, 17};

    static pf::Ref<JVUserHeaderView> create(float width, pf::Weak<JVUserHeaderDelegate> delegate);
    explicit JVUserHeaderView(const pf::Rect& frame);

    // The own page keeps the counts; another's shows the signature and subjects in their place.
    void layoutForOwner(bool isMyself);
    // The header and its full-size button take the height (the me tab's is shorter).
    void setHeaderHeight(float height);
    // The own page's badge of new fans, on the fans count.
    void addNewFansBadge();
    void setNewFansCount(int32_t count);
    void showUser(const JVUser& user, bool isMyself);
    void setFollowCount(int32_t count);
    void setFansCount(int32_t count);
    // Every plain button of the header areas gets its highlighted background.
    void setButtonHighlight();

    const pf::Ref<pf::View>& relationArea() const { return relationArea_; }
    const pf::Ref<pf::View>& introArea() const { return introArea_; }
    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }
    const pf::Ref<pf::Label>& statementLabel() const { return statementLabel_; }
    const pf::Ref<pf::Label>& followCountLabel() const { return followCountLabel_; }
    const pf::Ref<pf::Label>& fansCountLabel() const { return fansCountLabel_; }
    const pf::Ref<pf::ImageView>& verifyIcon() const { return verifyIcon_; }
    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    pf::Ref<pf::View> newFansBadge() const;

private:
    void build();
    void buildRelationArea();
    void buildIntroArea();
    void onHeadTapped();
    void onFollowsTapped();
    void onFansTapped();

    pf::Weak<JVUserHeaderDelegate> delegate_;
    pf::Ref<pf::View> relationArea_, introArea_;
    pf::Ref<JVUnreadCountView> newFansBadge_;
    pf::Ref<pf::ImageView> headImageView_, headBorder_, verifyIcon_, rightArrow_, followCountBg_;
    pf::Ref<pf::Button> userProfileButton_;
    pf::Ref<pf::Label> nameLabel_, followCountLabel_, fansCountLabel_, followLabel_, fansLabel_, statementLabel_;
    pf::Ref<pf::ImageView> imgV_[5];
};
