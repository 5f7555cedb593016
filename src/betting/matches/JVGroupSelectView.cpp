/*
 * Builds a vertical list of tappable rows on a stretched pop-up background, with a tick image
 * marking the chosen row. initWithTitleArray lays out one centred label and one transparent button
 * per title in 30-point steps, with a separator line above every row but the first, and tags each
 * button with its row index. A tap runs groupcliked, then clickButtonAtIndex, which moves the tick
 * through setIndex and then reports the row to the delegate if it still exists. Calling setIndex
 * directly moves the tick without any report.
 */
#include "betting/matches/JVGroupSelectView.h"

#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

JVGroupSelectView::JVGroupSelectView() = default;

void JVGroupSelectView::initWithTitleArray(const std::vector<std::string>& titles) {
    const auto n = float(titles.size());
    // The background covers every row plus 4 points, so two titles give a height of 64.
    bgImgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, kWidth, kRowHeight * n + 4));
    if (auto bg = themeManager().themedImageNamed("home_popBg"))
        bgImgView_->setImage(bg->resizable({5, 2, 5, 5}, pf::Image::ResizingMode::Stretch));
    addSubview(bgImgView_);
    // The tick is created here, before any row exists, so the rows would cover it; that is why it
    // is brought to the front after the loop.
    setIndex(0);
    auto me = self<JVGroupSelectView>();
    for (size_t i = 0; i < titles.size(); ++i) {
        const float y = kRowHeight * float(i);
        if (i > 0) {
            // The 2-point separator straddles the row boundary. For row 1 it spans y 29 to 31.
            auto line = pf::make<pf::ImageView>(pf::Rect(10, y - 1, 130, 2));
            line->setImage(themeManager().themedImageNamed("home_popLine1"));
            addSubview(line);
        }
        auto label = pf::make<pf::Label>(pf::Rect(0, y, kWidth, kRowHeight));
        label->setBackgroundColor(pf::Color::clear());
        label->setTextAlignment(pf::TextAlignment::Center);
        ThemedText::styleLabel(label, "kPublicPopItemColor", "kPublicPopItemSize");
        label->setText(titles[i]);
        addSubview(label);
        auto button = pf::make<pf::Button>(pf::Rect(0, y, kWidth, kRowHeight));
        // groupcliked reads this tag back to get the row index.
        button->setTag(int64_t(i));
        button->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateHighlighted);
        button->addTarget(pf::Action(me, &JVGroupSelectView::groupcliked), pf::Control::TouchUpInside);
        addSubview(button);
    }
    // The tick stays above the rows it marks.
    if (selectedIcon_) bringSubviewToFront(selectedIcon_);
}

void JVGroupSelectView::setIndex(int32_t index) {
    if (!selectedIcon_) {
        selectedIcon_ = pf::make<pf::ImageView>(pf::Rect(9, 7, 17, 14));
        selectedIcon_->setImage(themeManager().themedImageNamed("group_tick"));
        selectedIcon_->setUserInteractionEnabled(false);
        addSubview(selectedIcon_);
    }
    selectedIndex_ = index;
    // The tick sits 7 points down inside its row, so index 1 places it at y 37.
    selectedIcon_->setFrame(pf::Rect(9, 7 + kRowHeight * float(index), 17, 14));
}

void JVGroupSelectView::clickButtonAtIndex(int32_t index) {
    setIndex(index);
    // The tick moves before the delegate is told, so selectedIndex already returns the new row
    // during the callback.
    if (auto d = delegate_.lock()) d->groupViewDidSelectRow(*this, index);
}

void JVGroupSelectView::groupcliked(const pf::Ref<pf::Object>& sender) {
    // A sender that is not a view is ignored.
    if (auto button = pf::cast<pf::View>(sender)) clickButtonAtIndex(int32_t(button->tag()));
}
