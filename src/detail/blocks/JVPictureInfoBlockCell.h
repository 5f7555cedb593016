// The row of a picture block (type 21): its text above one picture scaled to the 290-point
// column; a tap on the picture asks the delegate to open the viewer with the resized preview
// and the block's own picture URL. placeHolderWithSize is the picture placeholder other
// subsystems draw too (through JVUI::defaultImageOfSize).
#pragma once

#include "detail/blocks/JVInfoBlockCell.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"

class JVPictureInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "PictureInfoBlockCell";
    JVPictureInfoBlockCell();

    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVPictureInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    // floor(imageHeight x 290 / imageWidth); 0 for another kind of block or a width of 0.
    static float properImageHeightOfBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<pf::Image> placeHolderWithSize(pf::Size size);

    void imageButtonPressed();

    const std::string& previerImageUrl() const { return previerImageUrl_; }
    const std::string& imageUrl() const { return imageUrl_; }
    const pf::Ref<RichAttributedLabel>& label() { return contentLabel(); }
    const pf::Ref<pf::View>& imgView() const { return imgView_; }
    const pf::Ref<pf::ImageView>& contentImageView() const { return contentImageView_; }
    const pf::Ref<pf::Button>& coverButton() const { return coverButton_; }

private:
    std::string previerImageUrl_;
    std::string imageUrl_;
    pf::Ref<pf::View> imgView_;
    pf::Ref<pf::ImageView> contentImageView_;
    pf::Ref<pf::Button> coverButton_;
    bool wired_ = false;
};
