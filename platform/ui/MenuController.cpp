/*
 * Builds and tears down the shared edit menu. setMenuVisible asks the target view's window for its
 * first responder and keeps the commands from kOrder that it accepts. It measures each title, lays
 * the buttons side by side in a bubble above or below the target rect with an arrow toward it, and
 * adds that view and a MenuDismisser to the window. Buttons call perform through the singleton,
 * and the dismisser calls setMenuVisible(false); both end in hide, which clears the menu, the
 * recognizer and visible_. The target view, window and responder are held weakly, so one that is
 * gone means no menu or no action.
 */
#include "pf/ui/MenuController.h"

#include <algorithm>

#include <cmath>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Button.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Touch.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {

// kItemPadding is added on both sides of each measured title, and kMenuScreenMargin keeps the
// bubble that far inside the window's left and right edges.
constexpr float kItemPadding = 14, kFontSize = 14, kMenuScreenMargin = 4;
// Accepted commands appear left to right in this order, and a command not listed here is never
// offered.
const EditAction kOrder[] = {EditAction::Cut,    EditAction::Copy,      EditAction::Paste,
                             EditAction::Select, EditAction::SelectAll, EditAction::Delete};

// Sees every touch that goes down in the window: one outside the menu hides it. It never
// recognizes, so the touch goes on to what it touched.
class MenuDismisser : public GestureRecognizer {
public:
    // Not cancelling touches lets the touched button or view still get the touch that hid the
    // menu.
    MenuDismisser() { setCancelsTouchesInView(false); }
    bool canPrevent(const GestureRecognizer&) const override { return false; }

protected:
    // A touch counts as inside only when it lands in the whole menu view (bubble and arrow row),
    // tested in that view's coordinates; with no menu, every touch counts as outside.
    void began(const TouchSet& touches, const Event&) override {
        auto& menu = MenuController::sharedMenuController();
        const Ref<View>& bubble = menu.menuView();
        bool inside = false;
        for (const auto& t : touches)
            if (bubble && bubble->pointInside(t->locationInView(bubble.get()), nullptr)) inside = true;
        if (!inside) menu.setMenuVisible(false, true);
        // Failing straight after each touch goes down lets the touch carry on unchanged; the
        // recognizer stays installed until hide removes it.
        setState(State::Failed);
    }
};

// The arrow under (or over) the bubble.
class MenuArrow : public View {
public:
    // With down true, the triangle's base is the top edge and its tip is at the bottom centre, for
    // a menu above the target; false flips it. The fill matches the bubble so the two read as one
    // shape.
    MenuArrow(const Rect& frame, bool down) : View(frame), down_(down) { setBackgroundColor(Color::clear()); }
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        const Size s = bounds().size;
        ctx.beginPath();
        ctx.moveTo({0, down_ ? 0 : s.height});
        ctx.lineTo({s.width, down_ ? 0 : s.height});
        ctx.lineTo({s.width / 2, down_ ? s.height : 0});
        ctx.closePath();
        ctx.setFillColor(Color::rgb(30, 30, 30, 0.92f));
        ctx.fillPath();
    }

private:
    bool down_;
};

}  // namespace

// A function-local static with a private constructor gives one menu per process, created on first
// use.
MenuController& MenuController::sharedMenuController() {
    static MenuController menu;
    return menu;
}

std::string MenuController::titleOf(EditAction action) {
    switch (action) {
        case EditAction::Cut: return "剪切";
        case EditAction::Copy: return "拷贝";
        case EditAction::Paste: return "粘贴";
        case EditAction::Select: return "选择";
        case EditAction::SelectAll: return "全选";
        case EditAction::Delete: return "删除";
    }
    // Reached only for a value outside the enum.
    return "";
}

// Only stored; a menu already showing does not move.
void MenuController::setTargetRect(Rect rect, const Ref<View>& inView) {
    targetRect_ = rect;
    targetView_ = inView;
}

void MenuController::setMenuVisible(bool visible, bool animated) {
    if (!visible) {
        hide(animated);
        return;
    }
    // Drops any menu already showing, without a fade, so at most one bubble and one dismisser are
    // ever in the window.
    hide(false);
    auto view = targetView_.lock();
    auto window = view ? view->window() : nullptr;
    if (!window) return;
    auto responder = window->firstResponder();
    actions_.clear();
    if (responder)
        for (EditAction a : kOrder)
            if (responder->canPerformAction(a, nullptr)) actions_.push_back(a);
    // With no responder, or none of the commands accepted, nothing is added and visible_ stays
    // false.
    if (actions_.empty()) return;

    // Items side by side in a rounded dark bubble.
    const Font font = Font::systemFont(kFontSize);
    std::vector<float> widths;
    float width = 0;
    for (EditAction a : actions_) {
        // Example: a title measuring 27.3 points becomes 28, plus 2 × 14 padding, so the item is
        // 56 wide.
        widths.push_back(std::ceil(TextLayout::singleLineWidth(titleOf(a), font)) + 2 * kItemPadding);
        width += widths.back();
    }
    // The target is converted into window coordinates so it can be compared with the window
    // bounds.
    const Rect target = view->convertRect(targetRect_, window.get());
    const Rect area = window->bounds();
    // The menu goes above only when the 44 points of bubble and arrow leave at least 20 points
    // under the window top. A target at y 100 gives 56, so the menu goes above at y 56; a target
    // at y 50 gives 6, so it goes below at the target's maxY.
    const bool above = target.origin.y - kItemHeight - kArrowHeight >= area.origin.y + 20;
    float x = target.origin.x + target.size.width / 2 - width / 2;
    // The menu is centred over the target and then kept inside the margins; the inner max keeps
    // the range from inverting, so a menu wider than the window starts at the left margin.
    x = std::clamp(x, area.origin.x + kMenuScreenMargin,
                   std::max(area.origin.x + kMenuScreenMargin, area.maxX() - kMenuScreenMargin - width));
    const float y = above ? target.origin.y - kItemHeight - kArrowHeight : target.maxY();
    menu_ = make<View>(Rect(x, y, width, kItemHeight + kArrowHeight));
    menu_->setBackgroundColor(Color::clear());
    auto bubble = make<View>(Rect(0, above ? 0 : kArrowHeight, width, kItemHeight));
    bubble->setBackgroundColor(Color::rgb(30, 30, 30, 0.92f));
    bubble->setCornerRadius(6);
    menu_->addSubview(bubble);
    // The arrow's left edge is the target's midpoint less half its 16-point width, held 6 points
    // from either end. Example: menu at x 40, target centre 100 gives 100 − 40 − 8 = 52.
    const float arrowX =
        std::clamp(target.origin.x + target.size.width / 2 - x - kArrowHeight, 6.f, width - 6 - 2 * kArrowHeight);
    menu_->addSubview(make<MenuArrow>(Rect(arrowX, above ? kItemHeight : 0, 2 * kArrowHeight, kArrowHeight), above));
    float itemX = 0;
    for (size_t i = 0; i < actions_.size(); ++i) {
        auto item = make<Button>(Rect(itemX, 0, widths[i], kItemHeight));
        item->setTitle(titleOf(actions_[i]), Control::StateNormal);
        item->setTitleColor(Color::white(), Control::StateNormal);
        item->setTitleColor(Color::rgb(150, 190, 240), Control::StateHighlighted);
        item->titleLabel()->setFont(font);
        const EditAction action = actions_[i];
        // The lambda captures only the command and goes through the singleton, so the button holds
        // no reference to the controller or the responder.
        item->addTarget(Action(item, [action] { MenuController::sharedMenuController().perform(action); }),
                        Control::TouchUpInside);
        bubble->addSubview(item);
        if (i + 1 < actions_.size()) {
            // A 1-point separator at the right edge of every item but the last, inset 6 points top
            // and bottom.
            auto line = make<View>(Rect(itemX + widths[i], 6, 1, kItemHeight - 12));
            line->setBackgroundColor(Color::rgb(90, 90, 90));
            bubble->addSubview(line);
        }
        itemX += widths[i];
    }
    window->addSubview(menu_);
    auto dismisser = make<MenuDismisser>();
    window->addGestureRecognizer(dismisser);
    // Kept as a plain Object reference; hide casts it back to remove it.
    dismisser_ = dismisser;
    window_ = window;
    // The responder is fixed when the menu is shown, so perform acts on it even if the first
    // responder changes later.
    responder_ = responder;
    visible_ = true;
    if (animated) {
        menu_->setAlpha(0);
        View::animate(kFadeDuration, [menu = menu_] { menu->setAlpha(1); });
    }
}

// The recognizer is removed only while both the window and the recognizer still exist. menu_ is
// cleared before any fade, so menuView() returns nullptr at once and a new menu can be built while
// the old one fades out.
void MenuController::hide(bool animated) {
    if (auto window = window_.lock())
        if (auto dismisser = std::dynamic_pointer_cast<GestureRecognizer>(dismisser_))
            window->removeGestureRecognizer(dismisser);
    dismisser_ = nullptr;
    visible_ = false;
    if (!menu_) return;
    Ref<View> menu = std::move(menu_);
    menu_ = nullptr;
    if (!animated) {
        menu->removeFromSuperview();
        return;
    }
    View::animate(
        kFadeDuration, [menu] { menu->setAlpha(0); }, [menu](bool) { menu->removeFromSuperview(); });
}

void MenuController::perform(EditAction action) {
    auto responder = responder_.lock();
    hide(true);
    // The command is checked again because the responder may have changed since the menu was
    // built; if the responder was released, the command is dropped.
    if (responder && responder->canPerformAction(action, nullptr)) responder->performEditAction(action);
}

}  // namespace pf
