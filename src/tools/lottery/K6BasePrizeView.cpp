/*
 * Shared building blocks of the prize views: themed fonts, colours and stretched images, text
 * measuring, the head every prize shows, and bounds-checked reading of a prize's content lines.
 * label and font look their keys up in the theme manager, while panel and addPrizeHead load images
 * through CustomDir.
 */
#include "tools/lottery/K6BasePrizeView.h"

#include <algorithm>
#include <cmath>

#include "model/K6LotteryMeed.h"
#include "pf/graphics/TextLayout.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

pf::Size K6BasePrizeView::measure(const std::string& text, const pf::Font& font) {
    // The width is rounded up to whole points; the height is the font's line height.
    return pf::Size(std::ceil(pf::TextLayout::singleLineWidth(text, font)), font.lineHeight());
}

pf::Font K6BasePrizeView::font(const char* fontKey) { return themeManager().getFontWithIdentifier(fontKey); }

pf::Ref<pf::ImageView> K6BasePrizeView::panel(const std::string& image, const pf::Rect& frame) {
    auto view = pf::make<pf::ImageView>(frame);
    view->setImage(CustomDir::imageWithFileName(image, pf::EdgeInsets{5, 5, 5, 5}));
    return view;
}

pf::Ref<pf::Label> K6BasePrizeView::label(const pf::Rect& frame, const std::string& text, const char* colorKey,
                                          const char* fontKey) {
    auto l = pf::make<pf::Label>(frame);
    l->setText(text);
    l->setBackgroundColor(pf::Color::clear());
    l->setTextColor(themeManager().getColorDicWithKey(colorKey));
    l->setFont(themeManager().getFontWithIdentifier(fontKey));
    return l;
}

void K6BasePrizeView::addPrizeHead(const std::string& face) {
    auto faceView = pf::make<pf::ImageView>(pf::Rect(33, 30, 52, 44));
    faceView->setImage(CustomDir::imageWithFileName(face));
    addSubview(faceView);
    // Needs lotteryResult_ set first, as viewWithPrize does. A result without a meed shows the
    // bare title and an empty description.
    const auto& meed = lotteryResult_->meed();
    addSubview(label({108, 35, 250, 20}, "恭喜获得" + (meed ? meed->name() : std::string()), "kLotteryVictoryTextColor",
                     "kLotteryMinorTextSize"));
    addSubview(label({108, 55, 250, 20}, meed ? meed->description() : std::string(), "kLotteryPromptTextColor",
                     "kLotteryContentTextSize"));
}

size_t K6BasePrizeView::lineCount(const K6LotteryMeed& meed) {
    return std::max(meed.content().size(), meed.contentTitle().size());
}

std::string K6BasePrizeView::lineEntry(const pf::Array& list, size_t k) {
    return k < list.size() ? list[k].stringValue() : std::string();
}
