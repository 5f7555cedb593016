/*
 * Builds the result view for a draw that won nothing: a clear view as wide as the screen and
 * kHeight high, holding the shared text panel, a sad face and the failure text. A missing result
 * gives no view.
 */
#include "tools/lottery/K6NothingPrizeView.h"

#include "pf/ui/Screen.h"
#include "ui/UIImageCustomDir.h"

pf::Ref<K6NothingPrizeView> K6NothingPrizeView::viewWithPrize(const pf::Ref<K6LotteryResult>& result) {
    if (!result) return nullptr;
    auto view = pf::make<K6NothingPrizeView>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, kHeight));
    view->setBackgroundColor(pf::Color::clear());
    view->addSubview(panel("lotteryTextBg", {10, 10, 300, 80}));
    auto face = pf::make<pf::ImageView>(pf::Rect(33, 30, 52, 44));
    face->setImage(CustomDir::imageWithFileName("lotteryMsgSad"));
    view->addSubview(face);
    view->addSubview(
        view->label({108, 35, 200, 24}, "遗憾未中奖", "kLotteryFailureTextColor", "kLotteryMinorTextSize"));
    return view;
}
