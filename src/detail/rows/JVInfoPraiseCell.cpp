/*
 * Builds a fixed-height praise row. The constructor lays out the background, the top line, the
 * avatar with a button over it, a badge on the avatar's corner, and the text and time labels;
 * `configView` then applies theme colours and fonts. `prepareWithPraise` wires the avatar button
 * once, then fills the avatar, the nickname with a fixed suffix, the formatted time and the badge.
 * A tap goes to `JVInfoListRowDelegate::avatarButtonPressedAtCell` with this cell, so the owner
 * can find which row it was.
 */
#include "detail/rows/JVInfoPraiseCell.h"

#include "model/JVUser.h"
#include "model/Praise.h"
#include "pf/foundation/ClassRegistry.h"
#include "timeline/TimelineTheme.h"
#include "ui/JVUI.h"
#include "ui/StringAdditions.h"

JVInfoPraiseCell::JVInfoPraiseCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    setSelectionStyle(SelectionStyle::None);
    bg_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, kHeight));
    bg_->setTag(100);
    topLineImageView_ = pf::make<pf::ImageView>(pf::Rect(15, 0, 290, 1));
    topLineImageView_->setBackgroundColor(pf::Color::rgb(0xE1, 0xE4, 0xE8));
    avatarImageView_ = pf::make<pf::ImageView>(pf::Rect(15, 8, 34, 34));
    avatarButton_ = pf::make<pf::Button>(pf::Rect(15, 8, 34, 34));
    // The badge overlaps the avatar's lower right corner (the avatar spans 15–49, the badge
    // 38–52).
    vImageView_ = pf::make<pf::ImageView>(pf::Rect(38, 31, 14, 14));
    contentLabel_ = pf::make<pf::Label>(pf::Rect(60, 16, 170, 18));
    timeLabel_ = pf::make<pf::Label>(pf::Rect(230, 16, 75, 18));
    timeLabel_->setTextAlignment(pf::TextAlignment::Right);
    highlightedImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, kHeight));
    highlightedImageView_->setHidden(true);
    for (const auto& l : {contentLabel_, timeLabel_}) l->setBackgroundColor(pf::Color::clear());
    for (const auto& v :
         std::initializer_list<pf::Ref<pf::View>>{bg_, highlightedImageView_, topLineImageView_, avatarImageView_,
                                                  vImageView_, avatarButton_, contentLabel_, timeLabel_})
        contentView()->addSubview(v);
    // Runs after every label and the background exist, since it styles them.
    configView();
    avatarButton_->setBackgroundImage(JVUI::userAvatarButtonHighlightImage(), pf::Control::StateHighlighted);
}

void JVInfoPraiseCell::configView() {
    TimelineTheme::colorLabel(*contentLabel_, "kTimelineCommentContentColor");
    contentLabel_->setFont(TimelineTheme::font("kTimelineCommentContentSize"));
    TimelineTheme::colorLabel(*timeLabel_, "kTimelineCommentTimeColor");
    timeLabel_->setFont(TimelineTheme::font("kTimelineCommentTimeSize"));
    bg_->setImage(TimelineTheme::image("table_comment_cell_bg"));
}

void JVInfoPraiseCell::prepareWithPraise(const pf::Ref<Praise>& praise) {
    if (!wired_) {
        wired_ = true;
        // Added once per cell; reuse keeps the same target.
        avatarButton_->addTarget(pf::Action(self<JVInfoPraiseCell>(), &JVInfoPraiseCell::avatarButtonPressed),
                                 pf::Control::TouchUpInside);
    }
    // A null praise returns after wiring, so the button is connected even then.
    if (!praise) return;
    const auto& user = praise->user();
    // With no user, the avatar gets an empty string and the text shows only the fixed suffix.
    TimelineTheme::showAvatar(avatarImageView_, user ? user->avatar() : std::string());
    contentLabel_->setText((user ? user->nickname() : std::string()) + " 称赞了这篇讨论");
    timeLabel_->setText(Additions::formatedDateString(praise->createTime()));
    vImageView_->setImage(TimelineTheme::image("home_iconV"));
    // The badge shows only when there is a user and their `userAttr` equals 6.
    vImageView_->setHidden(!user || user->userAttr() != 6);
}

void JVInfoPraiseCell::setHighlighted(bool highlighted, bool animated) {
    pf::TableViewCell::setHighlighted(highlighted, animated);
    // The base highlight runs, but the highlight overlay is forced hidden every time.
    if (highlightedImageView_) highlightedImageView_->setHidden(true);
}

void JVInfoPraiseCell::avatarButtonPressed() {
    // Nothing is sent once the delegate has gone.
    if (auto d = delegate_.lock()) d->avatarButtonPressedAtCell(*this);
}
