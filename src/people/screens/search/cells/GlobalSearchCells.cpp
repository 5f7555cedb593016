// The three rows of the global search, built as their nibs lay them out: link detection off in
// the rich labels and a selected background of the theme's highlight colour.
#include "people/screens/search/cells/JVGlobalSearchInfoCell.h"
#include "people/screens/search/cells/JVGlobalSearchRecordCell.h"
#include "people/screens/search/cells/JVGlobalSearchUserCell.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// Reads cell.bounds() at call time for the selected background, so each constructor sets the row's
// frame first. The background then covers the whole 42- or 55-point row.
void styleRow(pf::TableViewCell& cell, const pf::Ref<RichAttributedLabel>& label) {
    label->setAutomaticallyAddLinksForType(0);
    auto selected = pf::make<pf::View>(cell.bounds());
    selected->setBackgroundColor(
        ScreenServices::currentThemeManager().getColorDicWithKey("kPublicCellHightlightColor"));
    cell.setSelectedBackgroundView(selected);
    cell.setBackgroundColor(pf::Color::clear());
}

pf::Ref<RichAttributedLabel> richLabel(const pf::Rect& frame) {
    auto l = pf::make<RichAttributedLabel>(frame);
    l->setBackgroundColor(pf::Color::clear());
    return l;
}

}  // namespace

// Fixed 320-point-wide layout. The 16-point icon sits at y 13 to centre it in the 42-point row
// ((42 - 16) / 2 = 13). The label spans x 40 to 306, leaving the same 14-point margin on the right
// that the icon has on the left.
JVGlobalSearchRecordCell::JVGlobalSearchRecordCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 42));
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 42));
    iconImageView_ = pf::make<pf::ImageView>(pf::Rect(14, 13, 16, 16));
    recordLabel_ = richLabel(pf::Rect(40, 0, 266, 42));
    for (const pf::Ref<pf::View>& v :
         std::initializer_list<pf::Ref<pf::View>>{bgImageView_, iconImageView_, recordLabel_})
        contentView()->addSubview(v);
    styleRow(*this, recordLabel_);
}

// The title spans x 14 to 306, with the same 14-point margins as the suggestion row.
JVGlobalSearchInfoCell::JVGlobalSearchInfoCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 42));
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 42));
    infoTitleLabel_ = richLabel(pf::Rect(14, 0, 292, 42));
    contentView()->addSubview(bgImageView_);
    contentView()->addSubview(infoTitleLabel_);
    styleRow(*this, infoTitleLabel_);
}

JVGlobalSearchUserCell::JVGlobalSearchUserCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 55));
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 55));
    avatarImageView_ = pf::make<pf::ImageView>(pf::Rect(12, 9, 37, 37));
    // The board is 4 points larger than the avatar and offset by 2, so it frames the avatar by 2
    // points on each side; because it is added later, it draws above the avatar. The VIP mark ends
    // at x 51, y 48, the board's lower right corner.
    boardImageView_ = pf::make<pf::ImageView>(pf::Rect(10, 7, 41, 41));
    vImageView_ = pf::make<pf::ImageView>(pf::Rect(40, 37, 11, 11));
    nicknameLabel_ = richLabel(pf::Rect(60, 7, 184, 22));
    signatureLabel_ = pf::make<pf::Label>(pf::Rect(60, 29, 184, 18));
    signatureLabel_->setBackgroundColor(pf::Color::clear());
    followButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    followedButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    eachfollowedButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    // All three follow buttons share one frame, at y 13 in the 55-point row, so they overlap
    // exactly. They are added last, so they lie above the labels.
    for (const auto& b : {followButton_, followedButton_, eachfollowedButton_}) b->setFrame(pf::Rect(252, 13, 56, 28));
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             bgImageView_, avatarImageView_, boardImageView_, vImageView_, nicknameLabel_, signatureLabel_,
             followButton_, followedButton_, eachfollowedButton_})
        contentView()->addSubview(v);
    styleRow(*this, nicknameLabel_);
}
