/*
 * Chooses the prize view for a lottery result by name and then builds it. viewClassForPrize sorts
 * the result into one of three view classes, and viewWithPrize maps that name to the class's own
 * viewWithPrize, returning null for an empty name.
 */
#include "tools/lottery/K6PrizeViewFactory.h"

#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6NothingPrizeView.h"
#include "tools/lottery/K6TextPrizeView.h"

std::string K6PrizeViewFactory::viewClassForPrize(const pf::Ref<K6LotteryResult>& result) {
    if (!result) return "";
    if (!result->isHit()) return "K6NothingPrizeView";
    return result->addresses() && !result->addresses()->empty() ? "K6AddressPrizeView" : "K6TextPrizeView";
}

pf::Ref<K6BasePrizeView> K6PrizeViewFactory::viewWithPrize(const pf::Ref<K6LotteryResult>& result) {
    const std::string name = viewClassForPrize(result);
    if (name == "K6NothingPrizeView") return K6NothingPrizeView::viewWithPrize(result);
    if (name == "K6AddressPrizeView") return K6AddressPrizeView::viewWithPrize(result);
    if (name == "K6TextPrizeView") return K6TextPrizeView::viewWithPrize(result);
    return nullptr;
}
