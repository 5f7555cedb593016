// The gallery row (type 26: up to three thumbnails, covers first; a tap opens the gallery at
// that picture) and the special row (type 27: cover, title, description and one row per listed
// info; a row opens that info, the cover the full picture).
#pragma once

#include <vector>

#include "detail/blocks/JVInfoBlockCell.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "timeline/widgets/SpecialButton.h"

class ImageItem;
class SpecialItem;

class JVGalleryInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "GalleryInfoBlockCell";
    JVGalleryInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVGalleryInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    // Covers first (in list order), then the others, at most three.
    static std::vector<pf::Ref<ImageItem>> chooseCovers(const std::vector<pf::Ref<ImageItem>>& gallery);
    void buttonPressed(pf::Ref<pf::Object> sender);

    const std::vector<pf::Ref<ImageItem>>& covers() const { return covers_; }
    const pf::Ref<pf::Button>& imageButton(size_t i) const { return buttons_[i]; }
    const pf::Ref<pf::ImageView>& imageView(size_t i) const { return images_[i]; }
    const pf::Ref<pf::View>& galleryView() const { return galleryView_; }

private:
    std::vector<pf::Ref<ImageItem>> gallery_, covers_;
    pf::Ref<pf::View> galleryView_;
    pf::Ref<pf::ImageView> frames_[3], images_[3];
    pf::Ref<pf::Button> buttons_[3];
    bool wired_ = false;
};

class JVSpecialInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "SpecialInfoBlockCell";
    JVSpecialInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVSpecialInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    void coverButtonPressed();
    void specialButtonPressed(pf::Ref<pf::Object> sender);

    const std::vector<pf::Ref<SpecialButton>>& itemButtons() const { return itemButtons_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::View>& headImgView() const { return headImgView_; }

private:
    std::vector<pf::Ref<SpecialItem>> specialItems_;
    std::string headImageUrl_;
    pf::Ref<pf::View> headImgView_;
    pf::Ref<pf::ImageView> headImageView_;
    pf::Ref<pf::Button> coverButton_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> descLabel_;
    // The rows of the block shown now; a reused cell drops those of its earlier block.
    std::vector<pf::Ref<SpecialButton>> itemButtons_;
    bool wired_ = false;
};
