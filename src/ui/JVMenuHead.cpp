/*
 * Builds the tab strip, lays out equal-width tab buttons with a highlight image, and on a tap
 * recolours the titles, scrolls the tapped tab toward the centre, moves the highlight under it and
 * reports its index to the weakly held delegate. Every geometry step comes from widthOfTab and
 * originXOfTab, which read the main screen's current width on each call. The strip exists only
 * when the head was made for two or more items, and setItems, tabButtons and clickTab all do
 * nothing without it. Each button carries the tag kFirstTag plus its index, which is how clickTab
 * and tabButtons find tabs again.
 */
#include "ui/JVMenuHead.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/ui/Screen.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

namespace {
float menuScreenWidth() { return pf::Screen::main().bounds().size.width; }
}  // namespace

// With zero or one item no scroll view is made, so headView() stays null and setItems lays out
// nothing.
JVMenuHead::JVMenuHead(size_t itemCount, std::weak_ptr<MenuDelegate> delegate) : menuDelegate_(std::move(delegate)) {
    // Two tabs get a strip as well: the width rule and the highlight image provide for them.
    if (itemCount >= 2) headView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, menuScreenWidth(), kHeight));
}

pf::Ref<JVMenuHead> JVMenuHead::initWithItems(std::vector<pf::Ref<pf::Object>> items,
                                              std::weak_ptr<MenuDelegate> delegate) {
    auto head = pf::make<JVMenuHead>(items.size(), std::move(delegate));
    head->setItems(std::move(items));
    return head;
}

float JVMenuHead::widthOfTab(int) const {
    const size_t count = items_.size();
    // Two tabs get half the screen each and three get a third, so their widths add up to exactly
    // the screen width; any other count uses 2/7 of it, about 91.4 on a 320-wide screen.
    if (count == 2 || count == 3) return menuScreenWidth() / float(count);
    return menuScreenWidth() * 2 / 7;
}

float JVMenuHead::originXOfTab(int index) const {
    float x = 0;
    // All tabs share one width, so this equals index times that width, and originXOfTab(count) is
    // the full content width.
    for (int i = 0; i < index; ++i) x += widthOfTab(i);
    return x;
}

void JVMenuHead::setItems(std::vector<pf::Ref<pf::Object>> items) {
    items_ = std::move(items);
    const int count = int(items_.size());
    if (count == 0 || !headView_) return;
    headView_->setShowsHorizontalScrollIndicator(false);
    headView_->setBackgroundColor(pf::Color::clear());
    // Two or three tabs fill the screen exactly, so only four or more need scrolling.
    headView_->setScrollEnabled(count >= 4);
    headView_->setContentSize({originXOfTab(count), kHeight});
    // The highlight is made once, on the first call that has a strip and items, and starts under
    // the first tab.
    if (!highlightView_) {
        // Two tabs use their own highlight image and three or more use the other one.
        auto image = CustomDir::imageWithFileName(count < 3 ? "tab_180_highlighted_106w" : "tab_180_highlighted");
        // The image's own height is used when it loads, otherwise the strip height.
        highlightView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, widthOfTab(0), image ? image->size().height : kHeight));
        highlightView_->setImage(image);
        headView_->addSubview(highlightView_);
    }
    auto& theme = ScreenServices::currentThemeManager();
    // A strong reference to this head becomes the target of every button's action.
    auto self = this->self<JVMenuHead>();
    for (int i = 0; i < count; ++i) {
        auto column = std::dynamic_pointer_cast<JVTableHeadColumnDelegate>(items_[i]);
        if (!column) {
            ZVLogError("A not JVTableHeadColumnDelegate Occurred");
            // Buttons added before the first item that is not a column stay in the strip; the rest
            // are not made.
            return;
        }
        const float w = widthOfTab(i);
        auto button = pf::make<pf::Button>(pf::Rect(originXOfTab(i), 0, w, kHeight));
        // The tag is how tabButtons and clickTab recover the index: with kFirstTag 10, the third
        // tab carries tag 12.
        button->setTag(kFirstTag + i);
        button->addTarget(pf::Action(self, &JVMenuHead::clickTab), pf::Control::TouchUpInside);
        // The first tab starts in the hover colour, matching the highlight's starting place at x
        // 0.
        TitleLabelInit::customInitTitleLabelWithColorId(
            *button, i == 0 ? "kGuessCenterTagHoverTextColor" : "kGuessCenterTagTextColor");
        button->titleLabel()->setFont(theme.getFontWithIdentifier("kGuessCenterTagTextSize"));
        button->setTitle(column->tableHeadColumnName(), pf::Control::StateNormal);
        // A 1-wide divider sits on the right edge inside each button.
        auto line = pf::make<pf::ImageView>(pf::Rect(w - 1, 0, 1, kHeight));
        line->setImage(CustomDir::imageWithFileName("tab_line"));
        button->addSubview(line);
        headView_->addSubview(button);
    }
}

std::vector<pf::Ref<pf::Button>> JVMenuHead::tabButtons() const {
    std::vector<pf::Ref<pf::Button>> out;
    if (!headView_) return out;
    for (int i = 0; i < int(items_.size()); ++i)
        if (auto b = std::dynamic_pointer_cast<pf::Button>(headView_->viewWithTag(kFirstTag + i))) out.push_back(b);
    return out;
}

void JVMenuHead::clickTab(const pf::Ref<pf::Object>& sender) {
    auto tapped = std::dynamic_pointer_cast<pf::Button>(sender);
    if (!tapped || !headView_) return;
    // The index is recovered from the tag that setItems gave the button.
    const int k = int(tapped->tag() - kFirstTag), count = int(items_.size());
    for (const auto& b : tabButtons())
        TitleLabelInit::customInitTitleLabelWithColorId(
            *b, b == tapped ? "kGuessCenterTagHoverTextColor" : "kGuessCenterTagTextColor");
    const float w = widthOfTab(k), S = menuScreenWidth();
    // Centres the tapped tab, clamped to the scrollable range: with 5 tabs on a 320 screen (w
    // about 91.4, content 457), tab 3 wants 160 but stops at 137; tab 1 wants -23 and gets 0; with
    // 2 or 3 tabs the upper bound is 0.
    float x = std::min(count * w - S, std::max(0.0f, k * w + w / 2 - S / 2));
    // The outer max keeps the offset from going negative when the content is no wider than the
    // screen.
    headView_->setContentOffset({std::max(0.0f, x), 0}, true);
    pf::Rect h = highlightView_->frame();
    highlightView_->setFrame({originXOfTab(k), h.origin.y, w, h.size.height});
    // The delegate is held weakly; once it is gone the tap still moves the highlight but reports
    // nothing.
    if (auto d = menuDelegate()) d->menuViewClickIndex(*this, k);
}
