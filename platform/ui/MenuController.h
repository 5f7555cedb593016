// The shared edit menu: a dark bubble of commands (Copy, Paste ...) pointing at a rectangle of a
// view, shown above it (below when there is no room), with a short fade. It offers only the
// commands the window's first responder accepts (Responder::canPerformAction); choosing one hides
// the menu and runs it on that responder. Any other touch in the window hides it and goes on to
// what it touched.
//
//   auto& menu = pf::MenuController::sharedMenuController();
//   label->becomeFirstResponder();
//   menu.setTargetRect(label->frame(), label->superview());
//   menu.setMenuVisible(true, true);
//
// Main thread.
#pragma once

#include <string>
#include <vector>

#include "pf/graphics/Geometry.h"
#include "pf/ui/Responder.h"

namespace pf {

class Button;
class View;
class Window;

class MenuController {
public:
    static constexpr double kFadeDuration = 0.2;
    static constexpr float kItemHeight = 36, kArrowHeight = 8;

    static MenuController& sharedMenuController();

    // Where the menu points, in the view's coordinates; takes effect when it is next shown.
    void setTargetRect(Rect rect, const Ref<View>& inView);
    bool isMenuVisible() const { return visible_; }
    // Showing with nothing to offer shows nothing.
    void setMenuVisible(bool visible, bool animated);
    // The bubble while it shows (nullptr otherwise), and its commands in order.
    const Ref<View>& menuView() const { return menu_; }
    std::vector<EditAction> visibleActions() const { return actions_; }
    static std::string titleOf(EditAction action);
    // Chooses a command as a tap on it does.
    void perform(EditAction action);

private:
    MenuController() = default;
    void hide(bool animated);

    Weak<View> targetView_;
    Rect targetRect_;
    Weak<Window> window_;
    Weak<Responder> responder_;
    Ref<View> menu_;
    Ref<Object> dismisser_;
    std::vector<EditAction> actions_;
    bool visible_ = false;
};

}  // namespace pf
