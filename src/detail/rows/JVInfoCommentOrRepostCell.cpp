/*
 * Lays out and fills the row for one comment or one repost. contentOf reduces a Comment or an
 * InfoSummary to its user, text and time. heightOfContent measures that text and adds 50, and
 * prepareWithContent fills the views and sizes the bubble to that same height less 30. Avatar taps
 * go through a button target, added on the first prepare, to the weak row delegate. A change of
 * highlight swaps the bubble image.
 */
#include "detail/rows/JVInfoCommentOrRepostCell.h"

#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVUI.h"
#include "ui/ScreenServices.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"

namespace {

// The bubble's text column: right of the avatar, 235 wide.
constexpr float kTextX = 70, kTextWidth = 235;

// The text is drawn at the theme's comment size; the row is measured at 14 points in the
// built-in theme whatever its size key says.
int32_t commentFontSize() { return int32_t(TimelineTheme::fontSize("kTimelineCommentContentSize")); }

// Only heightOfContent uses this size. prepareWithContent draws the text at commentFontSize.
int32_t measuredFontSize() {
    if (ScreenServices::currentThemeManager().theme() == "black") return 14;
    return commentFontSize();
}

// known stays false for any other type, which prepareWithContent uses to leave the row unfilled.
struct Content {
    pf::Ref<JVUser> user;
    std::string text;
    int64_t time = 0;
    bool known = false;
};

// Comment is tried first, then InfoSummary. Anything else yields empty text, a null user and time
// 0.
Content contentOf(const pf::Ref<pf::Object>& o) {
    if (auto c = pf::cast<Comment>(o)) return {c->user(), c->text(), c->createTime(), true};
    if (auto s = pf::cast<InfoSummary>(o)) return {s->user(), s->text(), s->time(), true};
    return {};
}

// The 30-point insets on every side keep the bubble's corners intact at any row height. The
// pressed image is used while highlighted.
pf::Ref<const pf::Image> bubble(bool pressed) {
    return TimelineTheme::stretchable(pressed ? "commentBox_press" : "commentBox", pf::EdgeInsets{30, 30, 30, 30});
}

}  // namespace

// Avatar, mark and button share the 40 by 40 frame at (15, 10), so the mark overlays the picture
// and the button catches taps over both. The V badge at (43, 38) overlaps the avatar's lower right
// corner, which ends at (55, 50).
JVInfoCommentOrRepostCell::JVInfoCommentOrRepostCell() : JVRichTableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 50));
    setSelectionStyle(SelectionStyle::None);
    cellBgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 50));
    cellBgView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    avatarImageView_ = pf::make<pf::ImageView>(pf::Rect(15, 10, 40, 40));
    avatarMark_ = pf::make<pf::ImageView>(pf::Rect(15, 10, 40, 40));
    avatarButton_ = pf::make<pf::Button>(pf::Rect(15, 10, 40, 40));
    vImageView_ = pf::make<pf::ImageView>(pf::Rect(43, 38, 14, 14));
    textBGImageView_ = pf::make<pf::ImageView>(pf::Rect(60, 26, 250, 20));
    nicknameLabel_ = pf::make<pf::Label>(pf::Rect(kTextX, 6, 150, 18));
    timeLabel_ = pf::make<pf::Label>(pf::Rect(200, 6, 105, 18));
    timeLabel_->setTextAlignment(pf::TextAlignment::Right);
    contentLabel_ = pf::make<RichAttributedLabel>(pf::Rect(kTextX, 36, kTextWidth, 0));
    for (const auto& l : {nicknameLabel_, timeLabel_}) l->setBackgroundColor(pf::Color::clear());
    // The order of addition sets the stacking: backgrounds first, the button over the avatar
    // images, then the labels.
    for (const auto& v : std::initializer_list<pf::Ref<pf::View>>{cellBgView_, textBGImageView_, avatarImageView_,
                                                                  avatarMark_, vImageView_, avatarButton_,
                                                                  nicknameLabel_, timeLabel_, contentLabel_})
        contentView()->addSubview(v);
    avatarButton_->setBackgroundColor(pf::Color::clear());
    // With no normal background the avatar shows through. Only a press shows the highlight image.
    avatarButton_->setBackgroundImage(nullptr, pf::Control::StateNormal);
    avatarButton_->setBackgroundImage(JVUI::userAvatarButtonHighlightImage(), pf::Control::StateHighlighted);
}

// Example: text measuring 40 gives a 90-point row. The text spans 36 to 76, and the bubble is 60
// tall from y 26, ending at 86.
float JVInfoCommentOrRepostCell::heightOfContent(const pf::Ref<pf::Object>& content) {
    const auto c = contentOf(content);
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
               c.text, true, measuredFontSize(), kTextWidth) +
           50;
}

void JVInfoCommentOrRepostCell::prepareWithContent(const pf::Ref<pf::Object>& content) {
    // The target is added once per cell, and reused cells keep it.
    if (!wired_) {
        wired_ = true;
        avatarButton_->addTarget(
            pf::Action(self<JVInfoCommentOrRepostCell>(), &JVInfoCommentOrRepostCell::avatarButtonPressed),
            pf::Control::TouchUpInside);
    }
    // Only link touches are caught, so other touches on the text reach the row.
    contentLabel_->setDelegate(this);
    contentLabel_->setOnlyCatchTouchesOnLinks(true);
    const auto c = contentOf(content);
    // For an unknown object the views keep whatever they showed before.
    if (!c.known) return;
    const float height = heightOfContent(content);
    cellBgView_->setImage(TimelineTheme::image("table_comment_cell_bg"));
    pf::Rect b = textBGImageView_->frame();
    // Keeps the bubble's origin and width and takes its height from the measured row less 30.
    textBGImageView_->setFrame(pf::Rect(b.origin.x, b.origin.y, b.size.width, height - 30));
    // Matches the current highlight, so a cell reused while pressed shows the pressed bubble.
    textBGImageView_->setImage(bubble(isHighlighted()));
    avatarMark_->setHidden(!ScreenServices::currentThemeManager().hasBorder("TimelineUserIcon"));
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineCommentContentColor"));
    TimelineTheme::colorLabel(*nicknameLabel_, "kTimelineCommentAuthorColor");
    nicknameLabel_->setFont(TimelineTheme::systemFont("kTimelineCommentAuthorSize"));
    TimelineTheme::colorLabel(*timeLabel_, "kTimelineCommentTimeColor");
    timeLabel_->setFont(TimelineTheme::systemFont("kTimelineCommentTimeSize"));
    nicknameLabel_->setText(c.user ? c.user->nickname() : std::string());
    // The V badge shows only for a user whose userAttr is 6, and stays hidden when there is no
    // user.
    vImageView_->setHidden(!c.user || c.user->userAttr() != 6);
    vImageView_->setImage(TimelineTheme::image("home_iconV"));
    TimelineTheme::showAvatar(avatarImageView_, c.user ? c.user->avatar() : std::string());
    // Resets to zero height at the fixed origin and width, so the label's size comes from the new
    // text alone.
    contentLabel_->setFrame(pf::Rect(kTextX, 36, kTextWidth, 0));
    TimelineTheme::creatAttributedLabel(*contentLabel_, c.text, true, commentFontSize(), 0);
    contentLabel_->setOnlyCatchTouchesOnLinks(true);
    timeLabel_->setText(Additions::formatedDateString(c.time));
}

// The null check skips the swap while the bubble view has not been made yet.
void JVInfoCommentOrRepostCell::setHighlighted(bool highlighted, bool animated) {
    JVRichTableViewCell::setHighlighted(highlighted, animated);
    if (textBGImageView_) textBGImageView_->setImage(bubble(highlighted));
}

// The cell passes itself, so the delegate can find the row whose avatar was tapped.
void JVInfoCommentOrRepostCell::avatarButtonPressed() {
    if (auto d = delegate_.lock()) d->avatarButtonPressedAtCell(*this);
}
