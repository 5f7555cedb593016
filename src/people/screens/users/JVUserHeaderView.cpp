/*
 * Builds a user home page's profile header and switches it between the own-page and others'
 * layouts. create sets the weak delegate and then runs build, which lays out the avatar, name, VIP
 * mark and arrow. build also prepares two areas: the follow and fan counts, attached at once, and
 * the signature with five subject icons, held detached. layoutForOwner swaps the two areas, and
 * showUser fills only the fields that belong to the chosen layout. Button taps go to the delegate
 * only while it is still alive; setButtonHighlight assigns highlight images by button tag.
 */
#include "people/screens/users/JVUserHeaderView.h"

#include <algorithm>

#include "model/Subject.h"
#include "people/screens/messages/JVUnreadCountView.h"
#include "people/screens/users/PeopleViews.h"
#include "pf/foundation/Text.h"
#include "ui/Escaped.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"

namespace {

// Negative counts display as "0"; for example, -3 becomes "0".
std::string count(int32_t n) { return pf::format("%d", std::max(0, n)); }

// Buttons tagged 11 cover the avatar, 1 a rounded count box; any other is a plain bar button.
enum ButtonTag { kRoundRectTag = 1, kAvatarTag = 11 };

}  // namespace

pf::Ref<JVUserHeaderView> JVUserHeaderView::create(float width, pf::Weak<JVUserHeaderDelegate> delegate) {
    // The header starts at the me tab's height; setHeaderHeight changes it afterwards.
    auto header = pf::make<JVUserHeaderView>(pf::Rect(0, 0, width, kHeightInMeTab));
    header->delegate_ = std::move(delegate);
    // build reads the frame width, so it runs only after construction.
    header->build();
    return header;
}

JVUserHeaderView::JVUserHeaderView(const pf::Rect& frame) : pf::View(frame) {}

void JVUserHeaderView::build() {
    auto& theme = themeManager();
    const float W = frame().size.width;
    setBackgroundColor(pf::Color::clear());
    userProfileButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    // Covers the whole header and is added first, so the views added after it draw over it.
    userProfileButton_->setFrame(pf::Rect(0, 0, W, kHeightInMeTab));
    userProfileButton_->setTag(kAvatarTag);
    userProfileButton_->addTarget(pf::Action(self<JVUserHeaderView>(), &JVUserHeaderView::onHeadTapped),
                                  pf::Control::TouchUpInside);
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(12, 11, 73, 73));
    headBorder_ = pf::make<pf::ImageView>(pf::Rect(9, 8, 79, 79));
    // The border image is shown only when the theme has a border for "TimelineUserIcon".
    headBorder_->setImage(theme.hasBorder("TimelineUserIcon") ? theme.themedImageNamed("user_border150") : nullptr);
    nameLabel_ = PeopleViews::clearLabel(pf::Rect(100, 12, 190, 24));
    nameLabel_->setTextColor(theme.getColorDicWithKey("kMeUserInfoNameColor"));
    nameLabel_->setFont(theme.getFontWithIdentifier("kMeUserInfoNameSize"));
    verifyIcon_ = pf::make<pf::ImageView>(pf::Rect(73, 72, 16, 16));
    rightArrow_ = pf::make<pf::ImageView>(pf::Rect(W - 20, 40, 9, 14));
    rightArrow_->setImage(theme.themedImageNamed("public_iconArrow"));
    buildRelationArea();
    buildIntroArea();
    // Only the relation area is attached, so the header shows the own-page layout until
    // layoutForOwner(false) is called.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             userProfileButton_, headImageView_, headBorder_, nameLabel_, verifyIcon_, rightArrow_, relationArea_})
        addSubview(v);
}

void JVUserHeaderView::buildRelationArea() {
    auto& theme = themeManager();
    // The area is split into two 90-wide halves: follows on the left, fans on the right.
    relationArea_ = pf::make<pf::View>(pf::Rect(100, 42, 180, 44));
    followCountBg_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 180, 44));
    followCountBg_->setImage(theme.themedImageNamed("homepage_followBox"));
    const pf::Font numbers = theme.getBoldFontWithIdentifier("kMeUserInfoNumPASize");
    followCountLabel_ = PeopleViews::clearLabel(pf::Rect(0, 3, 90, 20));
    fansCountLabel_ = PeopleViews::clearLabel(pf::Rect(90, 3, 90, 20));
    followLabel_ = PeopleViews::clearLabel(pf::Rect(0, 23, 90, 17), "关注");
    fansLabel_ = PeopleViews::clearLabel(pf::Rect(90, 23, 90, 17), "粉丝");
    for (const auto& l : {followCountLabel_, fansCountLabel_}) {
        l->setTextColor(theme.getColorDicWithKey("kMeUserInfoNumPAColor"));
        l->setFont(numbers);
        l->setTextAlignment(pf::TextAlignment::Center);
    }
    for (const auto& l : {followLabel_, fansLabel_}) {
        l->setTextColor(theme.getColorDicWithKey("kMeUserInfoNumFanPAColor"));
        l->setFont(theme.getFontWithIdentifier("kMeUserInfoNumFanPASize"));
        l->setTextAlignment(pf::TextAlignment::Center);
    }
    auto countButton = [this](float x, void (JVUserHeaderView::*tapped)()) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        b->setFrame(pf::Rect(x, 0, 90, 44));
        // This tag gives both count buttons the rounded highlight in setButtonHighlight.
        b->setTag(kRoundRectTag);
        b->addTarget(pf::Action(self<JVUserHeaderView>(), tapped), pf::Control::TouchUpInside);
        return b;
    };
    auto followButton = countButton(0, &JVUserHeaderView::onFollowsTapped);
    auto fansButton = countButton(90, &JVUserHeaderView::onFansTapped);
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             followCountBg_, followButton, fansButton, followCountLabel_, fansCountLabel_, followLabel_, fansLabel_}) {
        // The labels and background are added over the buttons, so they must ignore touches for
        // taps to reach the buttons beneath.
        v->setUserInteractionEnabled(v == followButton || v == fansButton);
        relationArea_->addSubview(v);
    }
}

void JVUserHeaderView::buildIntroArea() {
    // The area is 100 points narrower than the header; layoutForOwner places it at x 85.
    introArea_ = pf::make<pf::View>(pf::Rect(0, 0, frame().size.width - 100, 80));
    statementLabel_ = PeopleViews::clearLabel(pf::Rect(15, 6, frame().size.width - 130, 36));
    statementLabel_->setFont(themeManager().getFontWithIdentifier("kMeUserInfoSummarySize"));
    statementLabel_->setNumberOfLines(2);
    introArea_->addSubview(statementLabel_);
    for (int i = 0; i < 5; ++i) {
        imgV_[i] = pf::make<pf::ImageView>(pf::Rect(15 + float(i) * 32, 46, 26, 26));
        introArea_->addSubview(imgV_[i]);
    }
}

void JVUserHeaderView::layoutForOwner(bool isMyself) {
    if (isMyself) {
        // The superview check keeps the area from being added twice.
        if (!relationArea_->superview()) addSubview(relationArea_);
        introArea_->removeFromSuperview();
        return;
    }
    relationArea_->removeFromSuperview();
    statementLabel_->setTextColor(themeManager().getColorDicWithKey("kMeUserInfoSummaryColor"));
    auto f = introArea_->frame();
    introArea_->setFrame(pf::Rect(85, 30, f.size.width, f.size.height));
    addSubview(introArea_);
}

void JVUserHeaderView::setHeaderHeight(float height) {
    // The header itself is included, so both it and its full-size button take the new height.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{userProfileButton_, self<pf::View>()}) {
        auto f = v->frame();
        f.size.height = height;
        v->setFrame(f);
    }
}

void JVUserHeaderView::addNewFansBadge() {
    // Repeated calls keep the first badge; setNewFansCount has no effect until a badge exists.
    if (newFansBadge_) return;
    newFansBadge_ = pf::make<JVUnreadCountView>(kNewFansBadgeFrame);
    addSubview(newFansBadge_);
}

pf::Ref<pf::View> JVUserHeaderView::newFansBadge() const { return newFansBadge_; }

void JVUserHeaderView::setNewFansCount(int32_t n) {
    if (newFansBadge_) newFansBadge_->setCount(n);
}

void JVUserHeaderView::showUser(const JVUser& user, bool isMyself) {
    // A userAttr of 6 shows icon_vip; any other value clears it.
    verifyIcon_->setImage(user.userAttr() == 6 ? themeManager().themedImageNamed("icon_vip") : nullptr);
    JVAvatar::setProfileAvatar(headImageView_, user.avatar());
    nameLabel_->setText(user.nickname());
    // The own page sets only the counts; another user's page sets only the signature and icons, so
    // fields of the other layout keep old values.
    if (isMyself) {
        setFollowCount(user.focusCount());
        setFansCount(user.fansCount());
        return;
    }
    statementLabel_->setText(user.signature());
    // Icons past the end of the list keep what they showed.
    auto subjects = user.subjects();
    // A null list shows nothing, and at most five icons are set.
    for (size_t i = 0; subjects && i < subjects->size() && i < 5; ++i)
        RemoteImage::setImageWithURL(imgV_[i], Escaped::URLWithUnescapedString((*subjects)[i]->avatar()));
}

void JVUserHeaderView::setFollowCount(int32_t n) { followCountLabel_->setText(count(n)); }

void JVUserHeaderView::setFansCount(int32_t n) { fansCountLabel_->setText(count(n)); }

void JVUserHeaderView::setButtonHighlight() {
    for (const pf::Ref<pf::View>& area :
         std::initializer_list<pf::Ref<pf::View>>{self<pf::View>(), relationArea_, introArea_}) {
        // Only direct subviews are scanned; both areas are covered whether or not they are
        // attached.
        for (const auto& v : area->subviews()) {
            auto button = pf::cast<pf::Button>(v);
            if (!button) continue;
            // The avatar tag gets the avatar highlight, the rounded-box tag the rounded one, and
            // any other tag the plain one.
            auto image = button->tag() == kAvatarTag      ? JVUI::userAvatarButtonHighlightImage()
                         : button->tag() == kRoundRectTag ? JVUI::buttonHighlightImageRoundRect()
                                                          : JVUI::buttonHighlightImage();
            button->setBackgroundImage(image, pf::Control::StateHighlighted);
        }
    }
}

void JVUserHeaderView::onHeadTapped() {
    // The delegate is weak; once it is gone, taps are dropped.
    if (auto d = delegate_.lock()) d->headImageClicked();
}

void JVUserHeaderView::onFollowsTapped() {
    if (auto d = delegate_.lock()) d->followCountClickd();
}

void JVUserHeaderView::onFansTapped() {
    if (auto d = delegate_.lock()) d->fansCountClicked();
}
