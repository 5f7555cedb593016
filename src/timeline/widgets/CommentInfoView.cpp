/*
 * Builds the counter row once with fixed frames. adjustForwardLabel then restyles it from the
 * theme and lays out the two labels to their text widths, placing each frame against the previous
 * one's right edge so the repost group follows the comment count.
 */
#include "timeline/widgets/CommentInfoView.h"

#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"
#include "ui/UIColorAdditions.h"

CommentInfoView::CommentInfoView() : CommentInfoView(pf::Rect()) {}

CommentInfoView::CommentInfoView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void CommentInfoView::customInit() {
    commentIcon_ = pf::make<pf::ImageView>(pf::Rect(10, 15, 16, 14));
    commentIcon_->setImage(TimelineTheme::image("home_iconComment"));
    commentLabel_ = pf::make<pf::Label>(pf::Rect(28, 15, 85, 21));
    commentLabel_->setFont(pf::Font::systemFont(11));
    forwardIcon_ = pf::make<pf::ImageView>(pf::Rect(100, 15, 18, 10));
    forwardIcon_->setImage(TimelineTheme::image("home_iconTrans"));
    forwardIcon_->setUserInteractionEnabled(false);
    forwardLabel_ = pf::make<pf::Label>(pf::Rect(115, commentLabel_->frame().origin.y, 100, 21));
    forwardLabel_->setFont(pf::Font::systemFont(11));
    for (auto& label : {commentLabel_, forwardLabel_}) {
        label->setBackgroundColor(pf::Color::clear());
        label->setTextColor(RGB::colorWithRGB(551842, 1));
    }
    addSubview(commentIcon_);
    addSubview(forwardIcon_);
    addSubview(forwardLabel_);
    addSubview(commentLabel_);
}

// Negative counts also take the plain branch. From 10000 the integer division truncates, so 19999
// gives "1万 " plus the unit and 123456 gives "12万 ".
std::string CommentInfoView::countText(int32_t count, const std::string& unit) {
    if (count < 10000) return std::to_string(count) + " " + unit;
    return std::to_string(count / 10000) + "万 " + unit;
}

void CommentInfoView::adjustForwardLabel(int32_t forwardCount, int32_t commentCount) {
    const pf::Font font = TimelineTheme::font("kTimelineCommentSize");
    for (auto& label : {forwardLabel_, commentLabel_}) {
        label->setFont(font);
        TimelineTheme::colorLabel(*label, "kTimelineCommentColor");
    }
    // The icons are set again on each call so they follow the current theme, as the fonts and
    // colours above do.
    commentIcon_->setImage(TimelineTheme::image("home_iconComment"));
    forwardIcon_->setImage(TimelineTheme::image("home_iconTrans"));

    const std::string forward = countText(forwardCount, "转发");
    const std::string comment = countText(commentCount, "评论");
    forwardLabel_->setText(forward);
    commentLabel_->setText(comment);
    const float forwardWidth = pf::TextLayout::sizeOfString(forward, font).width;
    const float commentWidth = pf::TextLayout::sizeOfString(comment, font).width;

    // Order matters because each frame reads the one before it. The comment icon ends at 26, so
    // with a comment width of 40 the label spans 31 to 71, the repost icon starts at 81 and, being
    // 18 wide, puts the repost label at 104.
    commentLabel_->setFrame(pf::Rect(commentIcon_->frame().maxX() + 5, 10, commentWidth, 21));
    pf::Rect icon = forwardIcon_->frame();
    icon.origin.x = commentLabel_->frame().maxX() + 10;
    forwardIcon_->setFrame(icon);
    forwardLabel_->setFrame(pf::Rect(forwardIcon_->frame().maxX() + 5, 10, forwardWidth, 21));
}
