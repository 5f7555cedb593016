// Picks and builds the prize view of a lottery result: a miss shows K6NothingPrizeView, a hit
// with address entries K6AddressPrizeView, any other hit K6TextPrizeView.
#pragma once

#include <string>

#include "tools/lottery/K6BasePrizeView.h"

class K6PrizeViewFactory {
public:
    // The view class's name; "" without a result.
    static std::string viewClassForPrize(const pf::Ref<K6LotteryResult>& result);
    static pf::Ref<K6BasePrizeView> viewWithPrize(const pf::Ref<K6LotteryResult>& result);
};
