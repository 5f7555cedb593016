// The one large row of a gallery info (type 26) in the detail screen: a cover-flow carousel of
// all its pictures with a badge of the current position and the total, the info's title and the
// gallery text below. A tap on a picture goes to the delegate (the detail screen opens the
// full-screen gallery at that picture).
#pragma once

#include <vector>

#include "pf/ui/Carousel.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"
#include "ui/JVRichTableViewCell.h"
#include "ui/RichAttributedLabel.h"

class ImageItem;
class Info;
class JVInfoGalleryCell;

class JVInfoGalleryCellDelegate {
public:
    virtual ~JVInfoGalleryCellDelegate() = default;
    virtual void imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                                      JVInfoGalleryCell& cell) = 0;
};

class JVInfoGalleryCell : public JVRichTableViewCell, public pf::CarouselDataSource, public pf::CarouselDelegate {
public:
    static constexpr const char* kReuseIdentifier = "InfoGalleryCell";
    static constexpr float kCarouselHeight = 315;  // the top of the row: carousel and badge

    JVInfoGalleryCell();

    static float heightWithInfo(const pf::Ref<Info>& info);
    static pf::Ref<JVInfoGalleryCell> cellWithInfo(const pf::Ref<Info>& info, pf::TableView& table);
    void prepareWithImages(const std::vector<pf::Ref<ImageItem>>& images);

    void setDelegate(pf::Weak<JVInfoGalleryCellDelegate> d) { delegate_ = std::move(d); }
    const std::vector<pf::Ref<ImageItem>>& images() const { return images_; }
    const pf::Ref<pf::Carousel>& flowCover() const { return flowCover_; }
    const pf::Ref<pf::Label>& indexLabel() const { return indexLabel_; }
    const pf::Ref<pf::ImageView>& indexBg() const { return indexBg_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::ImageView>& backgroundImageView() const { return bgImageView_; }

    // Carousel
    int numberOfItemsInCarousel(pf::Carousel&) override { return int(images_.size()); }
    pf::Ref<pf::View> viewForItemAtIndex(pf::Carousel&, int index, const pf::Ref<pf::View>& reusing) override;
    void carouselCurrentItemIndexDidChange(pf::Carousel& carousel) override;
    void carouselDidSelectItemAtIndex(pf::Carousel&, int index) override;
    float carouselValueForOption(pf::Carousel&, Option option, float value) override;

private:
    void awakeFromNib();

    std::vector<pf::Ref<ImageItem>> images_;
    pf::Weak<JVInfoGalleryCellDelegate> delegate_;
    pf::Ref<pf::Carousel> flowCover_;
    pf::Ref<pf::Label> indexLabel_;
    pf::Ref<pf::ImageView> indexBg_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::View> bgView_;
    pf::Ref<pf::ImageView> bgImageView_;
    bool wired_ = false;
};
