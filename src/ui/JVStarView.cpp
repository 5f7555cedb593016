/*
 * Shows a score as a row of star image views. setScore stores the score and asks for layout, and
 * layoutSubviews rebuilds every star from that stored score.
 */
#include "ui/JVStarView.h"

#include <cmath>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "pf/ui/ImageView.h"
#include "ui/UIImageCustomDir.h"

JVStarView::JVStarView(const pf::Rect& frame) : pf::View(frame) { setBackgroundColor(pf::Color::clear()); }

void JVStarView::setScore(float score) {
    if (score < 0 || score > 5) ZVConsole::write("评分不合法, JVStartView只处理0-5范围的分数");
    score_ = score;
    setNeedsLayout();
}

void JVStarView::layoutSubviews() {
    // Iterates over a copy of subviews(), because removing views changes the list being walked.
    // Old stars are dropped before new ones are placed.
    for (auto& v : std::vector<pf::Ref<pf::View>>(subviews())) v->removeFromSuperview();
    int placed = 0;
    auto place = [this, &placed](const char* name) {
        auto star = pf::make<pf::ImageView>(pf::Rect(placed * kStarStep, 0, kStarSide, kStarSide));
        star->setBackgroundColor(pf::Color::clear());
        star->setImage(CustomDir::imageWithFileName(name));
        addSubview(star);
        ++placed;
    };
    const int full = int(std::floor(score_));
    for (int i = 0; i < full; ++i) place("home_gameStar");
    // For 3.5, floor gives 3 full stars. The 0.5 remainder is above 0.01, so a half star follows,
    // then one dark star. A score of 3.005 gets no half star.
    if (score_ - float(full) > 0.01f) place("home_gameStar_half");
    while (placed < 5) place("home_gameStar_dark");
}
