// The row of a picture gallery (type 26): title, digest and a strip of up to three thumbnails,
// each opening the gallery at its picture (the thumbnail buttons' tags are the picture indexes).
#pragma once

#include "timeline/InfoSummaryBaseCell.h"

class GalleryInfoSummary;

class InfoSummaryGalleryCell : public InfoSummaryBaseCell {
public:
    InfoSummaryGalleryCell() : InfoSummaryBaseCell("InfoSummaryGalleryCellIdentifier") {}

    const pf::Ref<GalleryInfoSummary>& galleryInfo() const { return galleryInfo_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::View>& imageViews() const { return imageViews_; }
    const pf::Ref<pf::ImageView>& imageAt(size_t i) const { return images_[i]; }
    const pf::Ref<pf::Button>& imageButtonAt(size_t i) const { return buttons_[i]; }
    const pf::Ref<pf::ImageView>& borderAt(size_t i) const { return borders_[i]; }

    void loadLayout() override;
    void updateContent() override;
    void imageButtonPressed(pf::Ref<pf::Object> sender);

private:
    pf::Ref<GalleryInfoSummary> galleryInfo_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::View> imageViews_;
    pf::Ref<pf::ImageView> images_[3];
    pf::Ref<pf::Button> buttons_[3];
    pf::Ref<pf::ImageView> borders_[3];
};
