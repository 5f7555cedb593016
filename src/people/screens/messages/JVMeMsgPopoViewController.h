// The me tab's bubble page: six bubbles, one per kind of unread message, drifting and bouncing
// in a gravity-free physics world (four walls 1 pt inside the page, frictionless circles with
// full restitution). A display link steps the world and moves the views; each bubble keeps to
// its zone because a velocity component is reversed as it crosses the zone border. Contacts
// make bubbles wobble ("dap") and then breathe; a tap shines the bubble and pushes its list
// through the me tab (JVMeViewController::customPushViewController).
// Counts arrive through setPopoUnreadCount (the me tab hands every "Notification_PopoUnreadCount"
// on). Hub: refreshUnreadMessageCount on appearing.
#pragma once

#include <array>
#include <memory>

#include "pf/runtime/Notification.h"
#include "pf/ui/DisplayLink.h"
#include "people/screens/messages/JVMePopoView.h"
#include "ui/JovaBaseViewController.h"

class JVMeMsgPopoViewController : public JovaBaseViewController {
public:
    static constexpr float kStartRadius = 40;

    JVMeMsgPopoViewController();
    ~JVMeMsgPopoViewController() override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    // Lets go of the bubbles and their world; the next view load builds both again.
    void viewDidUnload();

    // ---- Lifecycle -----------------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Counts --------------------------------------------------------------------------------
    void setPopoUnreadCount(const pf::Dictionary* userInfo);
    // The radius of a bubble showing `count`: 40 at 0, growing to 56 from 18 on.
    static float radiusForCount(int32_t count);

    // ---- Physics -------------------------------------------------------------------------------
    void runPopos();
    void stopPopos();
    bool isRunning() const { return gameTimer_ != nullptr; }
    // One frame: a 1/60 s step, the views moved to their bodies, the zone rules applied.
    void updateDisplay();
    // Number of worlds alive in the process (one per loaded page); for tests.
    static int liveWorlds();
    size_t bodyCount() const;

    // Physics coordinates of a bubble's body (y up), and its velocity; for tests and the bench.
    pf::Point bodyPosition(int32_t type) const;
    pf::Point bodyVelocity(int32_t type) const;
    void setBodyState(int32_t type, pf::Point viewCenter, pf::Point velocity);

    // ---- Animations ----------------------------------------------------------------------------
    // The dap's key times, one per value of its wobble.
    static const std::vector<double>& dapKeyTimes();
    void startDapping(const pf::Ref<pf::View>& view);
    void startBreathe(const pf::Ref<pf::View>& view, int32_t type);
    void startGleaming(const pf::Ref<pf::View>& view, std::function<void()> completion);
    // A contact began between the bodies owning these two fixtures (opaque here).
    void contactBegan(const void* fixtureA, const void* fixtureB);

    // ---- Taps ----------------------------------------------------------------------------------
    void touchesEnded(const pf::TouchSet& touches, const pf::Event& event) override;
    // The tap at a point of the page view, as touchesEnded handles it.
    void tapAt(pf::Point point);
    void friendNewsClicked();
    void messagesClicked();
    void noticesClicked();
    void myPraiseClicked();
    void atMeClicked();
    void commentsClicked();
    static double distanceOfPoint(pf::Point a, pf::Point b);

    // The bubble of a kind (JVMePopoView::Type), and the count it shows.
    pf::Ref<JVMePopoView> bubble(int32_t type) const;
    int32_t count(int32_t type) const;
    bool isPopoClicked() const { return isPopoClicked_; }

private:
    struct Physics;
    void startPhysicalWorld();
    void createGround(pf::Size size);
    void addBody(int32_t type, pf::Point viewCenter, float radius);
    void setBody(int32_t type, float radius);
    void reflectVelocityX(int32_t type);
    void reflectVelocityY(int32_t type);
    void openList(int32_t type);

    std::array<pf::Ref<JVMePopoView>, 7> bubbles_;  // by type, 1 to 6
    std::array<int32_t, 7> counts_{};
    std::unique_ptr<Physics> physics_;
    pf::Ref<pf::DisplayLink> gameTimer_;
    // Bubbles that were breathing (or wobbling towards it) when the clock stopped: they breathe
    // again when it runs, instead of standing stiff until their next bump.
    std::array<bool, 7> restingBreathers_{};
    bool isPopoClicked_ = false;
};
