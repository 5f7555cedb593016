/*
 * Fills the author row from an Info. Avatar, nickname, time and user marks go into the
 * UserInfoView, and the background is then sized to that view's frame. A null info, or one without
 * a user, leaves the texts empty and the marks hidden.
 */
#include "detail/rows/JVInfoUserCell.h"

#include "model/Info.h"
#include "model/JVUser.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"
#include "ui/ScreenServices.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"

JVInfoUserCell::JVInfoUserCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    setSelectionStyle(SelectionStyle::None);
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, kHeight));
    userView_ = pf::make<UserInfoView>(pf::Rect(0, 0, 320, kHeight));
    contentView()->addSubview(bgImageView_);
    contentView()->addSubview(userView_);
}

void JVInfoUserCell::prepareWithInfo(const pf::Ref<Info>& info) {
    auto& theme = ScreenServices::currentThemeManager();
    const auto& user = info ? info->user() : nullptr;
    userView_->configView();
    userView_->setUser(user);
    userView_->nickName()->setText(user ? user->nickname() : std::string());
    userView_->uMaskView()->setHidden(!theme.hasBorder("TimelineUserIcon"));
    TimelineTheme::showAvatar(userView_->uImageView(), user ? user->avatar() : std::string());
    const std::string time = info ? Additions::formatedDateString(info->createTime()) : std::string();
    userView_->publishTime()->setText(time);
    // The time is measured on one line, 1e6 points wide, in the 14-point system font so the view
    // can place it after the nickname; an empty time gives 0.
    userView_->adjustTimeLocation(
        time.empty() ? 0 : pf::TextLayout::sizeOfString(time, pf::Font::systemFont(14), 1e6f).width);
    // One mark at most: verified users show only the verification mark.
    const int32_t attr = user ? user->userAttr() : 0;
    userView_->vImage()->setImage(attr == 6 ? TimelineTheme::image("home_iconV") : nullptr);
    userView_->vImage()->setHidden(attr != 6);
    // attr 2 shows "home_tips_synthesize" and 1 shows "home_tips_game". Any other value, 6
    // included, hides the badge.
    const char* badge = attr == 2 ? "home_tips_synthesize" : attr == 1 ? "home_tips_game" : "";
    userView_->userTypeView()->setImage(TimelineTheme::image(badge));
    userView_->userTypeView()->setHidden(attr != 1 && attr != 2);
    // The top 11 points and the bottom height - 12 points keep their look, and only the rows
    // between them stretch. A 30-point header keeps 11 above and 18 below, so just one row
    // stretches.
    if (auto header = TimelineTheme::image("table_header"))
        bgImageView_->setImage(header->resizable(pf::EdgeInsets{11, 0, std::max(0.f, header->size().height - 12), 0},
                                                 pf::Image::ResizingMode::Stretch));
    // This is read after configView() and the setters, so the background follows whatever frame
    // the author view ended with.
    const pf::Rect u = userView_->frame();
    bgImageView_->setFrame(pf::Rect(0, u.origin.y, 320, u.size.height));
}
