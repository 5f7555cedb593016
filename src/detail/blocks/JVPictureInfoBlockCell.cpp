/*
 * Builds the picture row: the text, then the picture scaled to the 290-point column at its own
 * aspect ratio, with a highlight mask while pressed. heightWithBlock and cellWithBlock both use
 * properImageHeightOfBlock, so the row height and the picture frame agree. A tap sends the
 * delegate the preview url, the original url and the picture's frame.
 */
#include "detail/blocks/JVPictureInfoBlockCell.h"

#include <cmath>

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/ImageInfoBlock.h"
#include "timeline/TimelineTheme.h"
#include "ui/Escaped.h"
#include "ui/JVUI.h"

namespace {
// The picture is asked of the image service 300 points wide, whatever its height.
const pf::Size kRequestSize{300, 0};
}  // namespace

JVPictureInfoBlockCell::JVPictureInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    imgView_ = pf::make<pf::View>(pf::Rect(kColumnX, kTopMargin, kColumnWidth, 0));
    imgView_->setClipsToBounds(true);
    contentImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, kColumnWidth, 0));
    // The image and the button follow the container's size, so setting imgView_'s frame resizes
    // all three.
    contentImageView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    contentImageView_->setContentMode(pf::ContentMode::ScaleToFill);
    coverButton_ = pf::make<pf::Button>(pf::Rect(0, 0, kColumnWidth, 0));
    coverButton_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    coverButton_->setBackgroundImage(TimelineTheme::image("image_mask"), pf::Control::StateHighlighted);
    imgView_->addSubview(contentImageView_);
    imgView_->addSubview(coverButton_);
    contentView()->addSubview(imgView_);
}

float JVPictureInfoBlockCell::properImageHeightOfBlock(const pf::Ref<InfoBlock>& block) {
    auto image = pf::cast<ImageInfoBlock>(block);
    // A non-picture block or a zero width gives height 0 instead of dividing by zero.
    if (!image || image->imageWidth() == 0) return 0;
    // Example: a 600 by 400 picture gives floor(400 * 290 / 600) = floor(193.3) = 193.
    return std::floor(image->imageHeight() * kColumnWidth / image->imageWidth());
}

float JVPictureInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto image = pf::cast<ImageInfoBlock>(block);
    if (!image) return 0;
    // The picture counts only when there is an image url. Text 40 high and the 193 above give 40 +
    // 5 + 10 + 193 + 5 = 253.
    return commonHeight(*image, !image->imageUrl().empty(), properImageHeightOfBlock(block));
}

pf::Ref<JVPictureInfoBlockCell> JVPictureInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block,
                                                                      pf::TableView& table) {
    auto image = pf::cast<ImageInfoBlock>(block);
    if (!image) return nullptr;
    auto cell = dequeue<JVPictureInfoBlockCell>(table, kReuseIdentifier);
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->coverButton_->addTarget(pf::Action(cell, &JVPictureInfoBlockCell::imageButtonPressed),
                                      pf::Control::TouchUpInside);
    }
    const float y = cell->layoutText(*image);
    const float height = properImageHeightOfBlock(block);
    // Built from the image url and the 300-point request size. It may be null; that is checked
    // where the result is stored.
    auto resized = Escaped::imageURLWithUnescapedString(image->imageUrl(), kRequestSize);
    if (!image->imageUrl().empty()) {
        // The placeholder has the column width and the computed height, the same size as the frame
        // set next.
        auto placeholder = placeHolderWithSize({kColumnWidth, height});
        cell->imgView_->setFrame(pf::Rect(kColumnX, y, kColumnWidth, height));
        cell->imgView_->setHidden(false);
        TimelineTheme::showPicture(cell->contentImageView_, image->imageUrl(), kRequestSize, placeholder);
    } else {
        cell->imgView_->setHidden(true);
        TimelineTheme::showPicture(cell->contentImageView_, "", kRequestSize, nullptr);
    }
    // Also in text-only mode: the viewer may still load the picture when asked.
    cell->previerImageUrl_ = resized ? resized->absoluteString() : std::string();
    cell->imageUrl_ = image->imageUrl();
    return cell;
}

pf::Ref<pf::Image> JVPictureInfoBlockCell::placeHolderWithSize(pf::Size size) { return JVUI::defaultImageOfSize(size); }

void JVPictureInfoBlockCell::imageButtonPressed() {
    if (auto d = lockedDelegate())
        d->imageDidClickWithPreviewImageUrl(previerImageUrl_, imageUrl_, *this, imgView_->frame());
}
