/*
 * Keeps a list of actions, each with an event mask, and turns touch callbacks into those events
 * while tracking the enabled, selected and highlighted flags. Each touch handler reads only the
 * first touch, updates the inside and highlight state, calls the subclass tracking hook, and then
 * sends events. Actions that are no longer valid are dropped on the next send, and removeTarget
 * drops entries left with no events. The state setters ignore calls that change nothing and go
 * through stateDidChange.
 */
#include "pf/ui/Control.h"

#include <algorithm>

namespace pf {

void Control::addTarget(const Action& action, uint32_t events) {
    // The same action added twice is stored twice and fires twice.
    if (action.isNull() || events == 0) return;
    targets_.push_back({action, events});
}

void Control::removeTarget(const void* target, uint32_t events) {
    // Only the given bits are cleared, so a target keeps its other events. For example, a mask of
    // TouchDown|TouchUpInside (0x41) minus TouchUpInside leaves 0x01.
    for (auto& t : targets_)
        if (!target || t.action.targetAddress() == target) t.events &= ~events;
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

uint32_t Control::allControlEvents() const {
    uint32_t all = 0;
    // Dead actions are left out of the mask but stay in the list until the next send or removal.
    for (auto& t : targets_)
        if (t.action.isValid()) all |= t.events;
    return all;
}

size_t Control::targetCount() const {
    return size_t(std::count_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.action.isValid(); }));
}

void Control::sendActionsForControlEvents(uint32_t events) {
    std::erase_if(targets_, [](const Target& t) { return !t.action.isValid(); });
    // The strong reference keeps the control alive even if an action drops the last other
    // reference to it.
    auto keep = self<Control>();
    // Actions run over a copy, so one that adds or removes targets can't disturb the loop.
    auto targets = targets_;
    for (auto& t : targets)
        if (t.events & events) t.action(Value(keep));
}

void Control::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // A disabled control can't stay highlighted, and the single stateDidChange below covers both
    // changes.
    if (!e) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool s) {
    if (s == selected_) return;
    selected_ = s;
    stateDidChange();
}

void Control::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    stateDidChange();
}

uint32_t Control::state() const {
    uint32_t s = StateNormal;
    if (highlighted_) s |= StateHighlighted;
    if (!enabled_) s |= StateDisabled;
    if (selected_) s |= StateSelected;
    return s;
}

void Control::setContentHorizontalAlignment(HorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setContentVerticalAlignment(VerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::stateDidChange() {
    setNeedsDisplay();
    setNeedsLayout();
}

bool Control::touchIsInside(const Touch& touch) const {
    // The bounds grow by kTouchFringe on each side. For example, a 100x44 button counts x from -70
    // to 170 and y from -70 to 114 as inside.
    return bounds().insetBy(-kTouchFringe, -kTouchFringe).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    // A disabled control lets the touch go on to what is behind it in the responder chain.
    if (!enabled_) return View::touchesBegan(touches, event);
    if (touches.empty()) return;
    const Touch& t = *touches[0];
    auto keep = self<Control>();
    touchInside_ = true;
    // A false result from beginTracking means continueTracking and endTracking are skipped for
    // this touch.
    tracking_ = beginTracking(t, event);
    setHighlighted(true);
    sendActionsForControlEvents(t.tapCount() > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!enabled_) return View::touchesMoved(touches, event);
    if (touches.empty()) return;
    const Touch& t = *touches[0];
    auto keep = self<Control>();
    bool wasInside = touchInside_;
    // Inside is worked out again on every move, and the enter or exit bit is added only on the
    // move where it flips.
    touchInside_ = touchIsInside(t);
    setHighlighted(touchInside_);
    if (tracking_) tracking_ = continueTracking(t, event);
    uint32_t ev = touchInside_ ? TouchDragInside : TouchDragOutside;
    if (wasInside && !touchInside_) ev |= TouchDragExit;
    if (!wasInside && touchInside_) ev |= TouchDragEnter;
    sendActionsForControlEvents(ev);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!enabled_) return View::touchesEnded(touches, event);
    if (touches.empty()) return;
    const Touch& t = *touches[0];
    auto keep = self<Control>();
    touchInside_ = touchIsInside(t);
    if (tracking_) endTracking(t, event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(touchInside_ ? TouchUpInside : TouchUpOutside);
    // Cleared after sending, so TouchUpInside actions still see isTouchInside() as true.
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!enabled_) return View::touchesCancelled(touches, event);
    auto keep = self<Control>();
    if (tracking_) cancelTracking(event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}

}  // namespace pf
