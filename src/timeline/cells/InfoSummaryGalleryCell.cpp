/*
 * Builds the gallery row: title, content text and a strip of three fixed thumbnail slots. Each
 * slot is an image view with a stretchable border image and a button stacked on it. updateContent
 * shows one slot per item, up to three, each loading its picture over a placeholder. A slot tap
 * reports its index to the owner's galleryPressed and logs a gallery view with the author and the
 * info.
 */
#include "timeline/cells/InfoSummaryGalleryCell.h"

#include "Quantaflow/JovaStatManager.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/JVUser.h"
#include "timeline/TimelineTheme.h"

namespace {
// The slots sit at x = 0, 99 and 198, each 92 wide, so the third ends at 290, the strip's width.
constexpr float kThumbWidth = 92, kThumbHeight = 73, kThumbStep = 99;
}

void InfoSummaryGalleryCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    titleLabel_ = makeLabel(pf::Rect(15, 60, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 97, 290, 0));
    imageViews_ = pf::make<pf::View>(pf::Rect(15, 110, 290, kThumbHeight));
    imageViews_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(imageViews_);
    // Image, border, then button are added in that order, so the button lies on top and takes the
    // touches.
    for (size_t i = 0; i < 3; ++i) {
        const pf::Rect f(float(i) * kThumbStep, 0, kThumbWidth, kThumbHeight);
        images_[i] = pf::make<pf::ImageView>(f);
        images_[i]->setContentMode(pf::ContentMode::ScaleAspectFill);
        images_[i]->setClipsToBounds(true);
        borders_[i] = pf::make<pf::ImageView>(f);
        borders_[i]->setImage(TimelineTheme::stretchable("home_photoBorder", {4, 4, 4, 4}));
        buttons_[i] = pf::make<pf::Button>(f);
        // The button's tag is its slot index, 0 to 2, which is what imageButtonPressed reports.
        buttons_[i]->setTag(int64_t(i));
        buttons_[i]->addTarget(pf::Action(self<InfoSummaryGalleryCell>(), &InfoSummaryGalleryCell::imageButtonPressed),
                               pf::Control::TouchUpInside);
        imageViews_->addSubview(images_[i]);
        imageViews_->addSubview(borders_[i]);
        imageViews_->addSubview(buttons_[i]);
    }
}

void InfoSummaryGalleryCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    galleryInfo_ = pf::cast<GalleryInfoSummary>(info);

    float y = showTitleLine(*titleLabel_, 97, 60);
    contentLabel_->setFrame(pf::Rect(15, y, 290, 0));
    fillContentLabel(*contentLabel_);
    if (!contentLabel_->isHidden()) y += contentLabel_->frame().size.height + 15;

    const auto& items = galleryInfo_ ? galleryInfo_->imageItems() : JVList<ImageItem>();
    const size_t n = items ? items->size() : 0;
    imageViews_->setHidden(n == 0);
    // With no items, the whole strip is hidden, and the slots keep their last visibility
    // underneath it.
    if (n == 0) return;
    imageViews_->setFrame(pf::Rect(15, y, imageViews_->frame().size.width, kThumbHeight));
    // Items past the third are not shown.
    for (size_t i = 0; i < 3; ++i) {
        const bool shown = i < n;
        images_[i]->setHidden(!shown);
        borders_[i]->setHidden(!shown);
        buttons_[i]->setHidden(!shown);
        if (!shown) continue;
        const auto& item = (*items)[i];
        // A null item gets an empty URL and so shows only the placeholder.
        TimelineTheme::showPicture(images_[i], item ? item->url() : std::string(), {kThumbWidth, 0},
                                   TimelineTheme::image("photoset_default"));
    }
}

void InfoSummaryGalleryCell::imageButtonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::View>(sender);
    if (!button || !galleryInfo_) return;
    // The stat is logged after the owner call and even when there is no owner.
    if (auto d = delegate()) d->galleryPressed(galleryInfo_, int32_t(button->tag()));
    const auto& author = galleryInfo_->user();
    // Without an author, both the author's id and nickname go as nullopt.
    JovaStatManager::sharedInstance().logGalleryView(author ? JovaStatManager::Arg(author->userId()) : std::nullopt,
                                                     author ? JovaStatManager::Arg(author->nickname()) : std::nullopt,
                                                     galleryInfo_->infoId(), galleryInfo_->text());
}
