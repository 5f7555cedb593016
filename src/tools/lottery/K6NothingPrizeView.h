// The result of a draw that won nothing: a sad face and "遗憾未中奖" on a panel, 90 high.
#pragma once

#include "tools/lottery/K6BasePrizeView.h"

class K6NothingPrizeView : public K6BasePrizeView {
public:
    static constexpr float kHeight = 90;
    static pf::Ref<K6NothingPrizeView> viewWithPrize(const pf::Ref<K6LotteryResult>& result);
    using K6BasePrizeView::K6BasePrizeView;
};
