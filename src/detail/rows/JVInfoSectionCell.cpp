/*
 * Shows the detail screen's three tabs with their counts and turns button taps into tab switches.
 * wire() has to run once the cell is held by a Ref, or taps do nothing. Each tap then passes
 * through tap(), which checks it against index_, restyles the buttons through setSectionSelected()
 * and calls the matching delegate method.
 */
#include "detail/rows/JVInfoSectionCell.h"

#include <cstdio>

#include "timeline/TimelineTheme.h"

namespace {
const char* const kNormal[] = {"home_tabLeft_normal", "home_tabMiddle_normal", "home_tabRight_normal"};
const char* const kSelected[] = {"home_tabLeft_selected", "home_tabMiddle_selected", "home_tabRight_selected"};
}  // namespace

JVInfoSectionCell::JVInfoSectionCell() : pf::TableViewCell(Style::Default, "InfoSectionCell") {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    setSelectionStyle(SelectionStyle::None);
    // The 12-point strip at the top sits over the lower background because it is added after it,
    // so it is drawn above.
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 12));
    pBgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 12, 320, kHeight - 12));
    contentView()->addSubview(pBgImageView_);
    contentView()->addSubview(bgImageView_);
    for (int i = 0; i < 3; ++i) {
        // The three buttons are equal and start at x = 15. The third starts at 15 + 2 × 96.67 =
        // 208.34 and ends at 305.01, which leaves about 15 points on the right.
        buttons_[i] = pf::make<pf::Button>(pf::Rect(15 + 96.67f * float(i), 14, 96.67f, 30));
        contentView()->addSubview(buttons_[i]);
    }
}

// The flag keeps each button to a single target per action, however often the owner calls wire()
// on a reused cell.
void JVInfoSectionCell::wire() {
    if (wired_) return;
    wired_ = true;
    auto me = self<JVInfoSectionCell>();
    buttons_[0]->addTarget(pf::Action(me, &JVInfoSectionCell::commentButtonPressed), pf::Control::TouchUpInside);
    buttons_[1]->addTarget(pf::Action(me, &JVInfoSectionCell::repostButtonPressed), pf::Control::TouchUpInside);
    buttons_[2]->addTarget(pf::Action(me, &JVInfoSectionCell::praiseButtonPressed), pf::Control::TouchUpInside);
}

void JVInfoSectionCell::setSectionSelected(int32_t index) {
    for (int i = 0; i < 3; ++i) {
        TimelineTheme::colorTitle(*buttons_[i], "kPublicScopebarTextColor");
        auto bg = TimelineTheme::image(kNormal[i]);
        buttons_[i]->setBackgroundImage(bg, pf::Control::StateNormal);
        buttons_[i]->setBackgroundImage(bg, pf::Control::StateHighlighted);
    }
    // Any index other than 0 or 1 selects the third tab, so 5 and -1 both give 2, while index_
    // keeps the raw value.
    const int selected = index == 0 ? 0 : index == 1 ? 1 : 2;
    TimelineTheme::colorTitle(*buttons_[selected], "kPublicScopebarTextActivedColor");
    auto bg = TimelineTheme::image(kSelected[selected]);
    buttons_[selected]->setBackgroundImage(bg, pf::Control::StateNormal);
    buttons_[selected]->setBackgroundImage(bg, pf::Control::StateHighlighted);
    index_ = index;
}

void JVInfoSectionCell::setCount(int32_t tab, const char* format, int32_t count) {
    char title[64];
    std::snprintf(title, sizeof title, format, count);
    buttons_[tab]->titleLabel()->setFont(pf::Font::boldSystemFont(TimelineTheme::fontSize("kPublicScopebarSize")));
    buttons_[tab]->setTitle(title, pf::Control::StateNormal);
}
void JVInfoSectionCell::setCommentCount(int32_t count) { setCount(0, "评论(%d)", count); }
void JVInfoSectionCell::setRepostCount(int32_t count) { setCount(1, "转发(%d)", count); }
void JVInfoSectionCell::setPraiseCount(int32_t count) { setCount(2, "赞(%d)", count); }

// This uses the same mapping as setSectionSelected(), so a stored 7 counts as the third tab being
// selected.
void JVInfoSectionCell::tap(int32_t tab) {
    const int selected = index_ == 0 ? 0 : index_ == 1 ? 1 : 2;
    if (tab == selected) return;
    // The look changes before the delegate is checked, so a cell without a live delegate still
    // switches tabs.
    setSectionSelected(tab);
    auto d = delegate_.lock();
    if (!d) return;
    if (tab == 0) d->commentListButtonPressed();
    else if (tab == 1) d->repostListButtonPressed();
    else d->praiseListButtonPressed();
}
void JVInfoSectionCell::commentButtonPressed() { tap(0); }
void JVInfoSectionCell::repostButtonPressed() { tap(1); }
void JVInfoSectionCell::praiseButtonPressed() { tap(2); }
