// A prize that needs nothing from the winner: its name, description and content lines (titles
// with values the user can copy with a long press), on a panel 115 + 19 a line high.
#pragma once

#include <vector>

#include "tools/lottery/K6BasePrizeView.h"
#include "tools/lottery/K6CopyLabel.h"

class K6TextPrizeView : public K6BasePrizeView, public K6CopyLabelDelegate {
public:
    static pf::Ref<K6TextPrizeView> viewWithPrize(const pf::Ref<K6LotteryResult>& result);
    using K6BasePrizeView::K6BasePrizeView;

    void clearCopyLabelMark() override;
    const std::vector<pf::Ref<K6CopyLabel>>& copyLabels() const { return copyLabels_; }

private:
    std::vector<pf::Ref<K6CopyLabel>> copyLabels_;
};
