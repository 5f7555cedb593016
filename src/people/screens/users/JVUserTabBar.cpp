/*
 * Builds a horizontally scrolling tab strip for a user's home page. Tab names come from a
 * five-name list on the own page and a four-name list on another user's. Each position has a
 * background, a name label and a counter label found by tag, and a button tagged with its position
 * whose taps go to the weak delegate. moveSelection slides one highlight background under the
 * chosen tab and, on the own page, scrolls it toward the centre. adjustMenuLabel restyles the
 * active tab's labels, setCount writes its counter, and selectedPosition reads the position back
 * from the highlight's x.
 */
#include "people/screens/users/JVUserTabBar.h"

#include <algorithm>

#include "people/screens/users/PeopleViews.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Button.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"

namespace {

// Labels are found by tag: the name of position i is 11 + 10 i, its counter 12 + 10 i.
int64_t nameTag(int32_t position) { return 11 + 10 * position; }
// For example, position 0 uses tags 11 and 12, and position 1 uses tags 21 and 22.
int64_t numberTag(int32_t position) { return 12 + 10 * position; }

}  // namespace

pf::Ref<JVUserTabBar> JVUserTabBar::create(float width, bool ownPage, pf::Weak<JVUserTabBarDelegate> delegate) {
    auto bar = pf::make<JVUserTabBar>(pf::Rect(0, 0, width, kHeight));
    bar->ownPage_ = ownPage;
    // The tab width is fixed at creation; moveSelection and selectedPosition both depend on it.
    bar->tabWidth_ = ownPage ? kTabWidthOwn : kTabWidthOther;
    bar->delegate_ = std::move(delegate);
    bar->build();
    return bar;
}

JVUserTabBar::JVUserTabBar(const pf::Rect& frame) : pf::ScrollView(frame) {}

void JVUserTabBar::build() {
    auto& theme = themeManager();
    const float w = tabWidth_;
    setBackgroundColor(pf::Color::patternWithImage(theme.themedImageNamed("user_tab_bg")));
    setClipsToBounds(false);
    const int32_t n = positionCount();
    for (int32_t i = 0; i < n; ++i) {
        auto normal = pf::make<pf::ImageView>(pf::Rect(float(i) * w, 0, w, kHeight));
        normal->setImage(Resizable::resizableImageNamed("homepage_tab_normal", {10, 2, 10, 2}));
        addSubview(normal);
    }
    // Added after the normal backgrounds, so it draws over them and beneath the labels and
    // buttons.
    menuSelectBgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, w, kHeight));
    menuSelectBgView_->setImage(Resizable::resizableImageNamed("homepage_tab_highlighted", {10, 2, 10, 2}));
    addSubview(menuSelectBgView_);
    const char* own[] = {"发表", "赞", "评论", "直播", "草稿"};
    const char* other[] = {"发表", "赞", "关注", "粉丝"};
    for (int32_t i = 0; i < n; ++i) {
        auto name = PeopleViews::clearLabel(pf::Rect(float(i) * w - 1, 4, w, 23), ownPage_ ? own[i] : other[i]);
        name->setTag(nameTag(i));
        name->setTextAlignment(pf::TextAlignment::Center);
        auto number = PeopleViews::clearLabel(pf::Rect(float(i) * w, 20, w, 21), "0");
        number->setTag(numberTag(i));
        number->setTextAlignment(pf::TextAlignment::Center);
        addSubview(name);
        addSubview(number);
        auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
        button->setFrame(pf::Rect(float(i) * w, 0, w, kHeight));
        button->setTag(i);
        button->addTarget(pf::Action(self<JVUserTabBar>(), &JVUserTabBar::onTabButton), pf::Control::TouchUpInside);
        // The page's highlight rule goes by tag, so the second tab (tag 1) gets the rounded one.
        button->setBackgroundImage(i == 1 ? JVUI::buttonHighlightImageRoundRect() : JVUI::buttonHighlightImage(),
                                   pf::Control::StateHighlighted);
        addSubview(button);
    }
    if (ownPage_) {
        // Only the own page gets a scrollable content size, and it is a fixed 320 × 40.
        setContentSize(pf::Size(320, 40));
        setShowsHorizontalScrollIndicator(false);
    }
}

void JVUserTabBar::onTabButton(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    if (!button) return;
    // The button's tag is its position, so the delegate receives 0 for the first tab.
    if (auto d = delegate_.lock()) d->tabBarPositionTapped(int32_t(button->tag()));
}

void JVUserTabBar::adjustMenuLabel(int32_t position) {
    auto& theme = themeManager();
    // Tries positions 0 to 5 and skips any without labels, so it serves both tab counts; a
    // position outside the range leaves every tab inactive.
    for (int32_t i = 0; i < 6; ++i) {
        auto name = nameLabel(i);
        auto number = numberLabel(i);
        if (!name || !number) continue;
        const bool active = i == position;
        name->setTextColor(theme.getColorDicWithKey(active ? "kMeTabActiveTextColor" : "kMeTabTextColor"));
        name->setFont(theme.getFontWithIdentifier(active ? "kMeTabActiveTextSize" : "kMeTabTextSize"));
        number->setTextColor(theme.getColorDicWithKey(active ? "kMeTabActiveNumColor" : "kMeTabNumColor"));
        number->setFont(theme.getFontWithIdentifier(active ? "kMeTabActiveNumSize" : "kMeTabNumSize"));
    }
}

void JVUserTabBar::moveSelection(int32_t position) {
    const float w = tabWidth_, W = pf::View::frame().size.width;
    if (ownPage_) {
        // For example, with tabs 80 wide in a 320-wide bar, position 4 gives 200, clamped to at
        // most 5 × 80 − 320 = 80; position 0 gives −120, clamped to 0.
        float x = float(position) * w + w / 2 - W / 2;
        x = std::clamp(x, 0.0f, std::max(0.0f, 5 * w - W));
        setContentOffset(pf::Point(x, 0), true);
    }
    menuSelectBgView_->setFrame(pf::Rect(float(position) * w, 0, w, 56));
}

// For example, a highlight at x 160 with tabs 80 wide gives position 2; before any move it gives
// 0.
int32_t JVUserTabBar::selectedPosition() const { return int32_t(menuSelectBgView_->frame().origin.x / tabWidth_); }

void JVUserTabBar::setCount(int32_t position, int32_t count) {
    // Negative counts display as 0; a position without a counter is ignored.
    if (auto l = numberLabel(position)) l->setText(pf::format("%d", std::max(0, count)));
}

pf::Ref<pf::Label> JVUserTabBar::numberLabel(int32_t position) const {
    // viewWithTag is not const, hence the cast; a missing tag or a view that is not a label yields
    // null.
    return pf::cast<pf::Label>(const_cast<JVUserTabBar*>(this)->viewWithTag(numberTag(position)));
}

pf::Ref<pf::Label> JVUserTabBar::nameLabel(int32_t position) const {
    return pf::cast<pf::Label>(const_cast<JVUserTabBar*>(this)->viewWithTag(nameTag(position)));
}
