// A suggestion row of the global search: the history or search icon and the word, its typed part
// in the link colour; also the plain "清除搜索历史" row is made by the screen.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/TableViewCell.h"
#include "ui/RichAttributedLabel.h"

class JVGlobalSearchRecordCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SearchRecordCell";
    JVGlobalSearchRecordCell();
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ImageView>& iconImageView() const { return iconImageView_; }
    const pf::Ref<RichAttributedLabel>& recordLabel() const { return recordLabel_; }

private:
    pf::Ref<pf::ImageView> bgImageView_, iconImageView_;
    pf::Ref<RichAttributedLabel> recordLabel_;
};
