/*
 * Draws the praise heart and its count. setPraise keeps the selected state and the normal-state
 * heart in step with the praised flag, and adjustPraiseButton retitles, restyles and resizes the
 * button for a count. It reapplies the selected state afterwards.
 */
#include "timeline/widgets/PraiseButton.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"

PraiseButton::PraiseButton() : PraiseButton(pf::Rect()) {}

PraiseButton::PraiseButton(const pf::Rect& frame) : pf::Button(frame, Type::Custom) { customInit(); }

void PraiseButton::customInit() {
    setImage(TimelineTheme::image("home_iconHeart"), StateNormal);
    setImage(TimelineTheme::image("home_iconHeart_highlinghted"), StateSelected);
    setSelected(praise_);
}

void PraiseButton::setPraise(bool praise) {
    praise_ = praise;
    setSelected(praise);
    // The normal-state image also follows the flag, so a praised button shows the highlighted
    // heart even when it is not in the selected state.
    setImage(TimelineTheme::image(praise ? "home_iconHeart_highlinghted" : "home_iconHeart"), StateNormal);
}

std::string PraiseButton::titleForCount(int32_t count) {
    if (count < 0) count = 0;
    if (count < 10000) return std::to_string(count) + " 称赞";
    // Integer division drops the remainder. For example, 25000 gives "2万 称赞" and 9999 stays "9999
    // 称赞".
    return std::to_string(count / 10000) + "万 称赞";
}

void PraiseButton::adjustPraiseButton(int32_t count) {
    // A negative count is only logged. titleForCount still shows it as 0.
    if (count < 0) ZVLogError("praise count 小于 0");
    const std::string title = titleForCount(count);
    const float w = pf::TextLayout::sizeOfString(title, pf::Font::systemFont(11)).width;
    // Measures the title in the 11-point system font and adds 30 for the heart and padding. The
    // new left edge is the current x less 40 less the text width. For example, at x 300 with a
    // 50-point title, the button becomes 80 wide at x 210, so its right edge sits 10 left of the
    // old x.
    setFrame(pf::Rect(frame().origin.x - 40 - w, 10, w + 30, 21));
    setTitle(title, StateNormal);
    TimelineTheme::colorTitle(*this, "kTimelineLikeColor");
    titleLabel()->setFont(TimelineTheme::systemFont("kTimelineLikeSize"));
    setBackgroundImage(TimelineTheme::stretchable("home_btn_fav", {0, 34, 0, 34}), StateNormal);
    setBackgroundImage(TimelineTheme::stretchable("home_btn_fav_highlighted", {0, 34, 0, 34}), StateHighlighted);
    setImageEdgeInsets({2, 5, 0, 5});
    setTitleEdgeInsets({2, 10, 0, 5});
    setSelected(praise_);
}
