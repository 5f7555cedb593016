/*
 * Builds the header's parts in the constructor. It binds the tap target and the user-update
 * observer the first time it gets a superview, and places its parts with fixed frames. Where the
 * time strip goes depends on the last width given to adjustTimeLocation and on the pin state, so
 * setIsTop places it again when the pin changes. updateUserInfo copies the signed-in user's
 * nickname and avatar into the shown user only when the ids match.
 */
#include "timeline/widgets/UserInfoView.h"

#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "api/ApiNotifications.h"
#include "ui/ScreenServices.h"
#include "timeline/TimelineTheme.h"

UserInfoView::UserInfoView() : UserInfoView(pf::Rect()) {}

UserInfoView::UserInfoView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void UserInfoView::customInit() {
    const pf::Rect b = bounds();
    bg_ = pf::make<pf::ImageView>(b);
    bg_->setImage(TimelineTheme::image("home_list_headerBg"));
    // The background stretches with the header and keeps all of its margins flexible.
    bg_->setAutoresizingMask(FlexibleWidth | FlexibleHeight | FlexibleLeftMargin | FlexibleRightMargin |
                             FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(bg_);

    // The tap button covers the whole header and is added right after the background, so every
    // label and image added later lies above it.
    userButton_ = pf::make<pf::Button>(b);
    userButton_->setBackgroundImage(TimelineTheme::image("home_list_headerBg_press"), pf::Control::StateHighlighted);
    addSubview(userButton_);

    iconClock_ = pf::make<pf::ImageView>();
    iconClock_->setImage(TimelineTheme::image("home_iconClock"));
    uMaskView_ = pf::make<pf::ImageView>(pf::Rect(5, 5, 30, 30));
    uMaskView_->setImage(TimelineTheme::image("user_borderTimeline"));
    uImageView_ = pf::make<pf::ImageView>(pf::Rect(5, 5, 30, 30));
    nickName_ = pf::make<pf::Label>(pf::Rect(50, 9, 250, 21));
    publishTime_ = pf::make<pf::Label>(pf::Rect(260, 9, 60, 21));
    // configView styles the two labels, so it can only run once both exist.
    configView();
    nickName_->setBackgroundColor(pf::Color::clear());
    publishTime_->setBackgroundColor(pf::Color::clear());

    userTypeView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 26, 26));
    // The verified badge overlaps the 30-point avatar at its lower right corner: the avatar ends
    // at 35 and the badge spans 27 to 38.
    vImage_ = pf::make<pf::ImageView>(pf::Rect(27, 26, 11, 11));

    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             iconClock_, uImageView_, uMaskView_, userTypeView_, vImage_, nickName_, publishTime_})
        addSubview(v);
    setClipsToBounds(true);
}

void UserInfoView::didMoveToSuperview() {
    // Targets and observers hold the header weakly, so they are bound once it is owned.
    if (wired_ || !superview()) return;
    // The flag is set before binding, so a later move into another superview adds no second target
    // and no second observer.
    wired_ = true;
    userButton_->addTarget(pf::Action(self<UserInfoView>(), &UserInfoView::userButtonPressed),
                           pf::Control::TouchUpInside);
    lifetime_.observe(pf::Action(self<UserInfoView>(), &UserInfoView::updateUserInfo), kNotificationOfUpdateUserInfo);
}

void UserInfoView::configView() {
    TimelineTheme::colorLabel(*nickName_, "kTimelineAuthorColor");
    nickName_->setFont(TimelineTheme::font("kTimelineAuthorSize"));
    TimelineTheme::colorLabel(*publishTime_, "kTimelinePublishtimeColor");
    publishTime_->setFont(TimelineTheme::font("kTimelinePublishtimeSize"));
}

void UserInfoView::updateUserInfo() {
    auto me = ScreenServices::currentRunInfo().user();
    // Only a header that shows the signed-in user changes. A missing user on either side, or
    // another user's header, is left as it is.
    if (!user_ || !me || user_->userId() != me->userId()) return;
    // The shown user record itself is written, so anything else holding the same record sees the
    // new nickname and avatar too.
    user_->setNickname(me->nickname());
    user_->setAvatar(me->avatar());
    nickName_->setText(user_->nickname());
    TimelineTheme::showAvatar(uImageView_, user_->avatar());
}

void UserInfoView::layoutSubviews() {
    uMaskView_->setFrame(pf::Rect(5, 5, 30, 30));
    uImageView_->setFrame(pf::Rect(5, 5, 30, 30));
    // Layout puts the nickname at x 40 rather than the 50 it was made with, and resizes the tap
    // button to the current bounds.
    nickName_->setFrame(pf::Rect(40, 9, 250, 21));
    userButton_->setFrame(bounds());
}

void UserInfoView::adjustTimeLocation(float width) {
    timeWidth_ = width;
    const pf::Rect nick = nickName_->frame();
    // The pin mark takes the top right corner: a pinned info's time stands left of it.
    const float right = isTop_ ? kTopMarkSize + 2 : 5;
    // For example, a 320-point header with a 60-point time puts the label at x = 320 − 60 − 5 =
    // 255. For a pinned info it goes at 320 − 60 − 32 = 228.
    publishTime_->setFrame(pf::Rect(bounds().size.width - width - right, nick.origin.y, width, 21));
    // The 11-point clock ends 5 points before the text and sits 5 points below the nickname's top.
    iconClock_->setFrame(pf::Rect(publishTime_->frame().origin.x - 16, nick.origin.y + 5, 11, 11));
}

void UserInfoView::setIsTop(bool isTop) {
    const bool changed = isTop != isTop_;
    isTop_ = isTop;
    // The pin mark is made once, on the first pin, and is only hidden or shown after that. It
    // stays where it was placed, even if the header's width changes later.
    if (isTop && !topMark_) {
        topMark_ = pf::make<pf::ImageView>(pf::Rect(bounds().size.width - kTopMarkSize, 0, kTopMarkSize, kTopMarkSize));
        topMark_->setImage(TimelineTheme::image("icon_top"));
        addSubview(topMark_);
    }
    if (topMark_) topMark_->setHidden(!isTop);
    // The time is only moved again when the pin state really changed and a time width was placed
    // before.
    if (changed && timeWidth_) adjustTimeLocation(*timeWidth_);
}

void UserInfoView::userButtonPressed() {
    // The delegate is held weakly, so the tap is dropped once the delegate is gone.
    if (auto d = delegate()) d->userHeadPressed();
}
