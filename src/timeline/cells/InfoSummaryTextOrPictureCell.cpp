/*
 * Fills the text and picture rows with a running y: an optional wide picture for type 21, then the
 * title line and the digest. The picture view and its cover button are made on the first type 21
 * summary that has a picture URL and are then kept, hidden whenever a later summary lacks one.
 * firstPicture is the shared rule for which picture is shown and which is previewed.
 */
#include "timeline/cells/InfoSummaryTextOrPictureCell.h"

#include "model/ImageItem.h"
#include "model/PictureInfoSummary.h"
#include "timeline/TimelineTheme.h"

namespace {

pf::Ref<ImageItem> firstPicture(const pf::Ref<InfoSummary>& info) {
    auto picture = pf::cast<PictureInfoSummary>(info);
    // Only a type 21 PictureInfoSummary with at least one image item has a first picture; anything
    // else gives null.
    if (!picture || info->infoType() != 21 || !picture->imageItems() || picture->imageItems()->empty()) return nullptr;
    return picture->imageItems()->front();
}

}  // namespace

void InfoSummaryTextOrPictureCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    titleLabel_ = makeLabel(pf::Rect(15, 60, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 97, 290, 0));
}

void InfoSummaryTextOrPictureCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    float y = 45;
    std::string title;
    bool showsText = false;
    bool showsPicture = false;
    // Other types keep no title, no picture and a hidden digest, so only the base cell's parts
    // show.
    if (info->infoType() == 21 || info->infoType() == 20) {
        showsText = true;
        title = info->subtitle();
        auto first = firstPicture(info);
        if (first && !first->url().empty()) {
            if (!pictureView_) {
                pictureView_ = pf::make<pf::ImageView>(pf::Rect(10, 50, 300, 95));
                coverButton_ = pf::make<pf::Button>(pictureView_->frame());
                contentView()->addSubview(pictureView_);
                contentView()->addSubview(coverButton_);
                coverButton_->addTarget(
                    pf::Action(self<InfoSummaryTextOrPictureCell>(), &InfoSummaryTextOrPictureCell::previewImage),
                    pf::Control::TouchUpInside);
                pictureView_->setContentMode(pf::ContentMode::ScaleAspectFill);
                pictureView_->setClipsToBounds(true);
            }
            showsPicture = true;
            TimelineTheme::showPicture(pictureView_, first->url(), {pictureView_->frame().size.width, 0},
                                       TimelineTheme::image("photoHead_default"));
            // Example: with a picture the title sits at 160 and the digest at 197; without one
            // they sit at 60 and 97, and with no title the digest moves up to 155 or 55.
            y = 145;
        }
    }
    if (pictureView_) {
        pictureView_->setHidden(!showsPicture);
        coverButton_->setHidden(!showsPicture);
    }
    if (!title.empty()) {
        titleLabel_->setHidden(false);
        titleLabel_->setFrame(pf::Rect(15, y + 15, 290, 25));
        titleLabel_->setText(title);
        y += 42;
    } else {
        titleLabel_->setHidden(true);
    }
    contentLabel_->setFrame(pf::Rect(15, y + 10, 290, 0));
    if (showsText) {
        fillContentLabel(*contentLabel_);
    } else {
        contentLabel_->setHidden(true);
    }
}

void InfoSummaryTextOrPictureCell::previewImage() {
    std::string url;
    // Prefers the big image URL and falls back to the shown one; with no first picture an empty
    // URL is sent.
    if (auto first = firstPicture(infoSummary())) url = first->bImageUrl().empty() ? first->url() : first->bImageUrl();
    if (auto d = delegate())
        d->previewHeadImageWithUrl(url, pictureView_ ? pictureView_->frame() : pf::Rect(), self<InfoSummaryBaseCell>());
}
