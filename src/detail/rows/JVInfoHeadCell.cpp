/*
 * Builds the head row of an info: a clipped picture box with a transparent button over it, and a
 * multi-line title below. `heightWithHead` computes the row height from the same offsets
 * `prepareWithHead` uses for layout, so the two must change together. `prepareWithHead` wires the
 * button on first use, shows or hides the picture and title, and keeps the full-size image URL. A
 * tap then hands that URL to the weak delegate.
 */
#include "detail/rows/JVInfoHeadCell.h"

#include "model/InfoHead.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"

namespace {
// Measured with the title font at width 290, the label's width, so the measured height fits the
// label exactly.
float titleHeight(const std::string& title) {
    if (title.empty()) return 0;
    return pf::TextLayout::sizeOfString(title, TimelineTheme::font("kTimelineTitleSize"), 290).height;
}
}  // namespace

JVInfoHeadCell::JVInfoHeadCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 44));
    setSelectionStyle(SelectionStyle::None);
    headBg_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 44));
    headBg_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    // The box clips the aspect-filled picture to 290 by 95.
    headImgView_ = pf::make<pf::View>(pf::Rect(15, 10, 290, 95));
    headImgView_->setClipsToBounds(true);
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 290, 95));
    headImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    headImageView_->setClipsToBounds(true);
    // The button covers the whole picture; it is only seen when highlighted, as the `image_mask`
    // image.
    coverButton_ = pf::make<pf::Button>(pf::Rect(0, 0, 290, 95));
    headImgView_->addSubview(headImageView_);
    headImgView_->addSubview(coverButton_);
    titleLabel_ = pf::make<pf::Label>(pf::Rect(15, 13, 290, 0));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(headBg_);
    contentView()->addSubview(headImgView_);
    contentView()->addSubview(titleLabel_);
}

float JVInfoHeadCell::heightWithHead(const pf::Ref<InfoHead>& head) {
    if (!head) return 0;
    const float h = titleHeight(head->title());
    // With a picture, the title sits at 118, so the row is h + 126; for h = 20 that is 146. With a
    // picture and no title the row is 110. Without a picture the title sits at 13, giving h + 21,
    // or 15 when there is no title either.
    if (!head->imageUrl().empty()) return head->title().empty() ? 110 : h + 126;
    return head->title().empty() ? 15 : h + 21;
}

void JVInfoHeadCell::prepareWithHead(const pf::Ref<InfoHead>& head) {
    // The target is added once per cell, even when the head is null.
    if (!wired_) {
        wired_ = true;
        coverButton_->addTarget(pf::Action(self<JVInfoHeadCell>(), &JVInfoHeadCell::imageButtonPressed),
                                pf::Control::TouchUpInside);
    }
    if (!head) return;
    titleLabel_->setAutoresizingMask(0);
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    titleLabel_->setFont(TimelineTheme::font("kTimelineTitleSize"));
    coverButton_->setBackgroundImage(TimelineTheme::image("image_mask"), pf::Control::StateHighlighted);
    // The tap sends the full URL, while the row shows `imageUrl` scaled to width 320.
    headImageUrl_ = head->fullImageUrl();
    const bool picture = !head->imageUrl().empty();
    headImgView_->setHidden(!picture);
    if (picture) {
        headImgView_->setFrame(pf::Rect(15, 10, 290, 95));
        TimelineTheme::showPicture(headImageView_, head->imageUrl(), {320, 0},
                                   TimelineTheme::image("photoHead_default"));
    }
    const float h = titleHeight(head->title());
    titleLabel_->setHidden(head->title().empty());
    titleLabel_->setText(head->title());
    // The title moves to 118 under the picture, or to 13 without one, matching `heightWithHead`.
    titleLabel_->setFrame(pf::Rect(15, picture ? 118 : 13, 290, h));
    headBg_->setImage(TimelineTheme::image("table_cell_bg"));
}

void JVInfoHeadCell::imageButtonPressed() {
    // Sends the URL saved by the last `prepareWithHead`; the tap is ignored when the delegate no
    // longer exists.
    if (auto d = delegate_.lock()) d->headImageDidClickWithUrl(headImageUrl_);
}
