// The compact row of tool pages for every info type but video: title, heat (the sum of the
// counters) and a join label, a separator and an arrow; no header, praise or counter parts.
#pragma once

#include "timeline/InfoSummaryBaseCell.h"

class InfoSummaryToolNoneCell : public InfoSummaryBaseCell {
public:
    InfoSummaryToolNoneCell() : InfoSummaryBaseCell("InfoSummaryToolNoneCellIdentifier") {}

    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::Label>& hotLabel() const { return hotLabel_; }
    const pf::Ref<pf::Label>& joinLabel() const { return joinLabel_; }
    const pf::Ref<pf::ImageView>& seperateLine() const { return seperateLine_; }
    const pf::Ref<pf::ImageView>& arrow() const { return arrow_; }

    void loadLayout() override;
    void updateContent() override;

protected:
    float layoutHeight() const override { return 89; }

private:
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::Label> hotLabel_;
    pf::Ref<pf::Label> joinLabel_;
    pf::Ref<pf::ImageView> seperateLine_;
    pf::Ref<pf::ImageView> arrow_;
};
