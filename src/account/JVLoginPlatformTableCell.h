// A row of the login screen's table: a background that shows its pressed picture while the row
// is highlighted or selected, a logo, the login's name and a separator line.
#pragma once

#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"

class JVLoginPlatformTableCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JVLoginPlatformTableCell";

    JVLoginPlatformTableCell();
    void configView();
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;

    void setImage(pf::Ref<const pf::Image> image);
    void setSelectedImage(pf::Ref<const pf::Image> image) { selectedImage_ = std::move(image); }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ImageView>& logoImageView() const { return logoImageView_; }
    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }
    const pf::Ref<pf::View>& separatorLineView() const { return separatorLineView_; }
    void layoutSubviews() override;

private:
    pf::Ref<const pf::Image> image_, selectedImage_;
    pf::Ref<pf::ImageView> bgImageView_, logoImageView_;
    pf::Ref<pf::Label> nameLabel_;
    pf::Ref<pf::View> separatorLineView_;
};
