// A gesture recognizer watches the touches of a view (and its subviews) and turns them into a
// gesture: a tap, a long press, a pan, a swipe, a pinch. Discrete gestures go from possible
// straight to recognized (ended); continuous ones go through began, changed and ended (or
// cancelled). Its targets are pf::Actions (weak), called with the recognizer at every step.
//
// Recognizers on one view and on the views above it see the same touches and are resolved as
// on the phone: the first to begin wins and the others fail, unless a delegate lets them
// recognize together; one that must wait for another's failure (a single tap waiting for a
// double tap) holds back until that one fails, and fails if that one recognizes. A recognizer
// that begins takes the touches away from the views under it (cancelsTouchesInView), so a
// button inside a scrolled list hears touchesCancelled.
//
//   auto tap = pf::make<pf::TapGestureRecognizer>(pf::Action(self(), &Screen::onTap));
//   tap->requireGestureRecognizerToFail(doubleTap);
//   photo->addGestureRecognizer(tap);
#pragma once

#include <vector>

#include "pf/runtime/Action.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/TouchInterceptor.h"
#include "pf/ui/View.h"

namespace pf {

class GestureRecognizer;

// Every answer is optional; the defaults let the recognizer go on alone.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other) {
        return false;
    }
};

class GestureRecognizer : public TouchInterceptor {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;

    GestureRecognizer();
    explicit GestureRecognizer(Action action);
    ~GestureRecognizer() override;

    // Actions are called with the recognizer (Ref<GestureRecognizer>) as their one argument.
    void addTarget(Action action);
    void removeTarget(const void* target);  // nullptr: every target

    State state() const { return state_; }
    Ref<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    void setDelegate(Weak<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    Ref<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    // This recognizer only recognizes once `other` has failed.
    void requireGestureRecognizerToFail(const Ref<GestureRecognizer>& other);

    // The centroid of the touches (the last ones, once lifted) in a view's coordinates.
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(size_t index, const View* view) const;

    // TouchInterceptor
    void touchesBegan(const TouchSet& touches, const Event& event) final;
    void touchesMoved(const TouchSet& touches, const Event& event) final;
    void touchesEnded(const TouchSet& touches, const Event& event) final;
    void touchesCancelled(const TouchSet& touches, const Event& event) final;
    bool claimsTouches() const override;
    // While possible, the view under the finger does not hear the touch begin.
    bool delaysTouchesBegan() const override { return delaysTouchesBegan_ && state_ == State::Possible; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }

    // Whether this recognizer, recognizing, makes `other` fail (and the other way round).
    virtual bool canPrevent(const GestureRecognizer& other) const { return true; }
    virtual bool canBePreventedBy(const GestureRecognizer& other) const { return true; }

protected:
    // What subclasses implement; the touches are already added to (or, for ended and
    // cancelled, still in) activeTouches().
    virtual void began(const TouchSet& touches, const Event& event) {}
    virtual void moved(const TouchSet& touches, const Event& event) {}
    virtual void ended(const TouchSet& touches, const Event& event) {}
    virtual void cancelled(const TouchSet& touches, const Event& event);
    virtual void reset() {}

    // Moves the recognizer on; Began or Ended from Possible go through the resolution above.
    void setState(State state);
    const TouchSet& activeTouches() const { return touches_; }
    // The centroid of the active touches in window coordinates.
    Point centroid() const;
    double now() const;
    // For subclasses that wait: a one-shot timer on the main loop, dropped on reset.
    void startTimer(double seconds, std::function<void()> fn);
    void stopTimer();

private:
    friend class View;
    friend struct GestureArena;
    void attach(const Ref<View>& view) { view_ = view; }
    void resetIfIdle();
    void attemptStart(State target);
    void becomeFailed();
    void fireActions();
    bool conflictsWith(const GestureRecognizer& other) const;
    bool simultaneousWith(GestureRecognizer& other);
    bool waitsFor(const GestureRecognizer& other) const;

    Weak<View> view_;
    Weak<GestureRecognizerDelegate> delegate_;
    std::vector<Action> targets_;
    std::vector<Weak<GestureRecognizer>> requiredToFail_;
    TouchSet touches_;
    TouchSet seen_;  // every touch since the last reset, to tell which recognizers compete
    std::vector<const Touch*> ignored_;
    Ref<Timer> timer_;
    Point lastCentroid_;
    State state_ = State::Possible;
    State pending_ = State::Possible;  // held back until the required recognizers fail
    bool participating_ = false;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
};

}  // namespace pf
