// An info row of the global search's results: the title (or the discussion's mark), the searched
// key in the link colour.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/TableViewCell.h"
#include "ui/RichAttributedLabel.h"

class JVGlobalSearchInfoCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SearchInfoCell";
    JVGlobalSearchInfoCell();
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<RichAttributedLabel>& infoTitleLabel() const { return infoTitleLabel_; }

private:
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<RichAttributedLabel> infoTitleLabel_;
};
