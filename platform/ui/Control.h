// A control: a view that turns touches into events (touch down, touch up inside or outside,
// value changed, editing events) and sends them to its targets. Targets are pf::Actions, so
// they are weak: a screen that has gone is simply not called. Actions are called with the
// control as their one argument, so `void onTap(pf::Ref<pf::Object> sender)` and `void onTap()`
// both work.
//
//   button->addTarget(pf::Action(self(), &LoginScreen::onLogin), pf::Control::TouchUpInside);
//
// A finger that wanders off the control still counts as inside within 70 points of its edge,
// as on the phone, so a slightly sloppy tap still fires.
#pragma once

#include <cstdint>
#include <vector>

#include "pf/runtime/Action.h"
#include "pf/ui/View.h"

namespace pf {

class Control : public View {
public:
    enum Events : uint32_t {
        TouchDown = 1u << 0,
        TouchDownRepeat = 1u << 1,
        TouchDragInside = 1u << 2,
        TouchDragOutside = 1u << 3,
        TouchDragEnter = 1u << 4,
        TouchDragExit = 1u << 5,
        TouchUpInside = 1u << 6,
        TouchUpOutside = 1u << 7,
        TouchCancel = 1u << 8,
        ValueChanged = 1u << 12,
        EditingDidBegin = 1u << 16,
        EditingChanged = 1u << 17,
        EditingDidEnd = 1u << 18,
        EditingDidEndOnExit = 1u << 19,
        AllTouchEvents = 0x00000FFFu,
        AllEditingEvents = 0x000F0000u,
        AllEvents = 0xFFFFFFFFu,
    };
    // States combine; per-state values of subclasses fall back to StateNormal.
    enum State : uint32_t { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };
    enum class HorizontalAlignment { Center, Left, Right, Fill };
    enum class VerticalAlignment { Center, Top, Bottom, Fill };

    static constexpr float kTouchFringe = 70;

    using View::View;

    void addTarget(const Action& action, uint32_t events);
    // Removes the actions of a target (by address; nullptr: every target) for the events.
    void removeTarget(const void* target, uint32_t events = AllEvents);
    // The events some live action listens to.
    uint32_t allControlEvents() const;
    size_t targetCount() const;
    void sendActionsForControlEvents(uint32_t events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    uint32_t state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    HorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(HorizontalAlignment a);
    VerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(VerticalAlignment a);

    // Tracking hooks for subclasses (sliders, switches); false from begin/continue stops tracking.
    virtual bool beginTracking(const Touch& touch, const Event& event) { return true; }
    virtual bool continueTracking(const Touch& touch, const Event& event) { return true; }
    virtual void endTracking(const Touch& touch, const Event& event) {}
    virtual void cancelTracking(const Event& event) {}

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // The state changed (enabled, selected, highlighted): redraw and relayout by default.
    virtual void stateDidChange();
    bool touchIsInside(const Touch& touch) const;

private:
    struct Target {
        Action action;
        uint32_t events;
    };
    std::vector<Target> targets_;
    HorizontalAlignment hAlign_ = HorizontalAlignment::Center;
    VerticalAlignment vAlign_ = VerticalAlignment::Center;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace pf
