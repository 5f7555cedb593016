// The row of a special, a topic page of infos (type 27): a wide head picture, the title, the
// digest and up to three entries, then a "more" entry when there are four or more. An entry
// asks the owner to open its info; "more" and the picture act as a tap on the row and a preview.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/widgets/SpecialButton.h"

class SpecialInfoSummary;

class InfoSummarySpecialCell : public InfoSummaryBaseCell {
public:
    static constexpr int64_t kFirstItemTag = 100;

    InfoSummarySpecialCell() : InfoSummaryBaseCell("InfoSummarySpecialCellIdentifier") {}

    const pf::Ref<SpecialInfoSummary>& specialInfo() const { return specialInfo_; }
    const pf::Ref<pf::ImageView>& headImage() const { return headImage_; }
    const pf::Ref<pf::Button>& coverBtn() const { return coverBtn_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::View>& specialView() const { return specialView_; }
    const pf::Ref<SpecialButton>& itemBtn(size_t i) const { return itemBtns_[i]; }
    const pf::Ref<pf::Button>& moreBtn() const { return moreBtn_; }

    void loadLayout() override;
    void updateContent() override;
    void adjustLocation();
    void specialItemPressed(pf::Ref<pf::Object> sender);
    void moreSpecialPressed();
    void headImagePress();

private:
    pf::Ref<SpecialInfoSummary> specialInfo_;
    pf::Ref<pf::ImageView> headImage_;
    pf::Ref<pf::Button> coverBtn_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::View> specialView_;
    pf::Ref<SpecialButton> itemBtns_[3];
    pf::Ref<pf::Button> moreBtn_;
};
