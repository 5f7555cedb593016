#include "tools/lottery/K6TextPrizeView.h"

#include "model/K6LotteryMeed.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"

namespace {

std::string entry(const pf::Array& list, size_t k) { return k < list.size() ? list[k].stringValue() : std::string(); }

}  // namespace

size_t K6TextPrizeView::lineCount(const pf::Ref<K6LotteryResult>& result) {
    const auto& meed = result ? result->meed() : nullptr;
    return meed ? std::max(meed->content().size(), meed->contentTitle().size()) : 0;
}

pf::Ref<K6TextPrizeView> K6TextPrizeView::viewWithPrize(const pf::Ref<K6LotteryResult>& result) {
    if (!result) return nullptr;
    const size_t n = lineCount(result);
    const float height = 115 + 19 * float(n);
    auto view = pf::make<K6TextPrizeView>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, height));
    view->setLotteryResult(result);
    view->setBackgroundColor(pf::Color::clear());
    view->addSubview(panel("lotteryTextBg", {10, 10, 300, height - 10}));
    view->addPrizeHead("lotteryMsgSmile");
    const auto& meed = result->meed();
    for (size_t k = 0; k < n; ++k) {
        const std::string title = entry(meed->contentTitle(), k), value = entry(meed->content(), k);
        const float wt = measure(title, 100).width, wv = measure(value, 100).width;
        const float y = 95 + 19 * float(k);
        view->addSubview(view->label({108, y, wt + 5, 18}, title + ":", "kLotteryPromptTextColor", "kLotteryContentTextSize"));
        auto copy = K6CopyLabel::create({118 + wt, y, wv + 5, 18});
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
