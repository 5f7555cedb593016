// The row of a PK, a two-sided vote (type 29): title, digest, a state line once the user voted or
// the PK ended, and the two sides. While the user may still vote, the side buttons are lent to
// the cell itself so the sides are tapped directly; otherwise they stay in the disabled PK view.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/widgets/PKView.h"

class PKInfoSummary;

class InfoSummaryPKCell : public InfoSummaryBaseCell, public PKViewDelegate {
public:
    InfoSummaryPKCell() : InfoSummaryBaseCell("InfoSummaryPKCellIdentifier") {}

    const pf::Ref<PKInfoSummary>& pkInfo() const { return pkInfo_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<PKView>& aPkView() const { return aPkView_; }
    const pf::Ref<pf::Label>& endTip() const { return endTip_; }

    void loadLayout() override;
    void updateContent() override;
    void selectItem(int32_t side) override;

private:
    pf::Ref<PKInfoSummary> pkInfo_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<PKView> aPkView_;
    pf::Ref<pf::Label> endTip_;
};
