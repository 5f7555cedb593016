/*
 * Lays out a prize view that lists the prize's content lines on a panel sized to the line count,
 * each line a title label followed by a copyable value. The view is the delegate of every copy
 * label and keeps them in copyLabels_, so clearCopyLabelMark can reset their marked backgrounds.
 */
#include "tools/lottery/K6TextPrizeView.h"

#include <algorithm>

#include "model/K6LotteryMeed.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"

pf::Ref<K6TextPrizeView> K6TextPrizeView::viewWithPrize(const pf::Ref<K6LotteryResult>& result) {
    if (!result) return nullptr;
    const size_t n = result->meed() ? lineCount(*result->meed()) : 0;
    // With two lines the view is 115 + 38 = 153 high, the panel spans 143 down from y 10, and the
    // lines sit at y 95 and 114.
    const float height = 115 + 19 * float(n);
    auto view = pf::make<K6TextPrizeView>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, height));
    view->setLotteryResult(result);
    view->setBackgroundColor(pf::Color::clear());
    view->addSubview(panel("lotteryTextBg", {10, 10, 300, height - 10}));
    view->addPrizeHead("lotteryMsgSmile");
    const auto& meed = result->meed();
    for (size_t k = 0; k < n; ++k) {
        const std::string name = lineEntry(meed->contentTitle(), k), value = lineEntry(meed->content(), k);
        const std::string title = name.empty() ? "" : name + ":";
        const float wt = measure(title, view->font("kLotteryContentTextSize")).width;
        // A long value ends at the panel's edge rather than past it.
        const float wv = std::min(measure(value, view->font("kLotteryPromptTextSize")).width, 310 - (118 + wt) - 5);
        const float y = 95 + 19 * float(k);
        view->addSubview(
            view->label({108, y, wt + 5, 18}, title, "kLotteryPromptTextColor", "kLotteryContentTextSize"));
        // The value label starts 10 past the title label's end. A width cap that comes out
        // negative is held at zero, which leaves only the 5 of padding.
        auto copy = K6CopyLabel::create({118 + wt, y, std::max(wv, 0.f) + 5, 18});
        copy->setText(value);
        copy->setBackgroundColor(pf::Color::clear());
        copy->setTextColor(view->themeManager().getColorDicWithKey("kLotteryMainTextColor"));
        copy->setFont(view->themeManager().getFontWithIdentifier("kLotteryPromptTextSize"));
        copy->setDelegate(std::static_pointer_cast<K6CopyLabelDelegate>(view));
        view->addSubview(copy);
        view->copyLabels_.push_back(copy);
    }
    return view;
}

void K6TextPrizeView::clearCopyLabelMark() {
    for (const auto& label : copyLabels_) label->setBackgroundColor(pf::Color::clear());
}
