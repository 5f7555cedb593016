// The row of a text article (type 20) and of a picture article (type 21): title line, the rich
// digest and, for pictures, one wide picture whose tap asks the owner for a preview.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"

class InfoSummaryTextOrPictureCell : public InfoSummaryBaseCell {
public:
    InfoSummaryTextOrPictureCell() : InfoSummaryBaseCell("InfoSummaryTextOrPictureCellIdentifier") {}

    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    // Made on first need.
    const pf::Ref<pf::ImageView>& pictureView() const { return pictureView_; }
    const pf::Ref<pf::Button>& coverButton() const { return coverButton_; }

    void loadLayout() override;
    void updateContent() override;
    void previewImage();

private:
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::ImageView> pictureView_;
    pf::Ref<pf::Button> coverButton_;
};
