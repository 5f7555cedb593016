/*
 * Runs the recognizer state machine. The touch entry points keep only the touches this recognizer
 * tracks, update its centroid and pass them to the subclass hooks while the gesture is live.
 * Subclasses then call setState, which sends Began, or Ended from Possible, through attemptStart.
 * attemptStart weighs this recognizer against the others in GestureArena: a shared static list of
 * recognizers that accepted touches since their last reset. A recognizer waits through pending_,
 * fails, or wins and makes its rivals give way. becomeFailed releases the recognizers waiting on
 * it, and resetIfIdle resets a finished recognizer on the next touchesBegan.
 */
#include "pf/ui/GestureRecognizer.h"

#include <algorithm>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Window.h"

namespace pf {

// The recognizers that have seen touches since their last reset: the ones that can compete.
struct GestureArena {
    static std::vector<Weak<GestureRecognizer>>& list() {
        static std::vector<Weak<GestureRecognizer>> l;
        return l;
    }
    // Prunes expired entries and recognizers whose participating_ was cleared by resetIfIdle
    // before returning strong references, so the list only holds the current round's competitors.
    static std::vector<Ref<GestureRecognizer>> members() {
        auto& l = list();
        std::erase_if(l, [](const Weak<GestureRecognizer>& w) {
            auto g = w.lock();
            return !g || !g->participating_;
        });
        std::vector<Ref<GestureRecognizer>> out;
        for (auto& w : l)
            if (auto g = w.lock()) out.push_back(g);
        return out;
    }
    // The participating_ flag keeps a recognizer from being listed twice within one round.
    static void join(GestureRecognizer& g) {
        if (g.participating_) return;
        g.participating_ = true;
        list().push_back(g.self<GestureRecognizer>());
    }
};

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::GestureRecognizer(Action action) { addTarget(std::move(action)); }

GestureRecognizer::~GestureRecognizer() {
    if (timer_) timer_->invalidate();
}

void GestureRecognizer::addTarget(Action action) {
    if (!action.isNull()) targets_.push_back(std::move(action));
}

void GestureRecognizer::removeTarget(const void* target) {
    // A null target matches every action, so every target is removed.
    std::erase_if(targets_, [target](const Action& a) { return !target || a.targetAddress() == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling mid-gesture reports it: an active gesture becomes Cancelled and fires its actions,
    // and a participating Possible one fails, which releases its waiters. Enabling changes nothing
    // else.
    if (!enabled) {
        if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
        else if (state_ == State::Possible && participating_) setState(State::Failed);
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(const Ref<GestureRecognizer>& other) {
    // Null and self are ignored and duplicates are not checked. The list holds weak references, so
    // a recognizer that no longer exists never blocks attemptStart.
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

bool GestureRecognizer::waitsFor(const GestureRecognizer& other) const {
    for (auto& w : requiredToFail_)
        if (w.lock().get() == &other) return true;
    return false;
}

Point GestureRecognizer::centroid() const {
    // With no fingers down it returns the last recorded centroid, so locationInView still reports
    // where the fingers lifted.
    if (touches_.empty()) return lastCentroid_;
    Point sum;
    for (auto& t : touches_) sum = sum + t->locationInWindow();
    float n = float(touches_.size());
    // For example, touches at (0,0) and (10,20) give (5,10).
    return {sum.x / n, sum.y / n};
}

Point GestureRecognizer::locationInView(const View* view) const {
    Point p = centroid();
    return view ? view->convertPointFromWindow(p) : p;
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
    if (index >= touches_.size()) return locationInView(view);
    return touches_[index]->locationInView(view);
}

double GestureRecognizer::now() const { return Clock::current().monotonic(); }

void GestureRecognizer::startTimer(double seconds, std::function<void()> fn) {
    stopTimer();
    // The timer captures a weak reference, so it does not keep the recognizer alive, and the
    // destructor invalidates any timer still pending.
    Weak<GestureRecognizer> weak = self<GestureRecognizer>();
    timer_ = Timer::scheduled(
        seconds, false,
        [weak, fn = std::move(fn)](Timer&) {
            if (auto g = weak.lock()) {
                // timer_ is cleared before fn runs, so fn can start another timer without it being
                // dropped afterwards.
                g->timer_.reset();
                fn();
                // Decided between two touch events: the views under the fingers hear of it now.
                if (auto v = g->view())
                    if (auto w = v->window()) w->releaseDelayedTouches();
            }
        },
        RunLoop::main());
}

void GestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// ---- Touch delivery -------------------------------------------------------------------------

void GestureRecognizer::resetIfIdle() {
    bool terminal = state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed;
    // A recognizer resets only once it is terminal and all its fingers are lifted. One that ended
    // with fingers still down stays terminal until the next touch begins after they lift.
    if (!terminal || !touches_.empty()) return;
    state_ = State::Possible;
    pending_ = State::Possible;
    participating_ = false;
    seen_.clear();
    ignored_.clear();
    stopTimer();
    reset();
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    auto keep = self<GestureRecognizer>();
    // A non-Possible pending_ means the recognizer is waiting on required recognizers. If none of
    // them is still Possible and participating, because it reset or no longer exists, the stored
    // target is attempted now.
    if (pending_ != State::Possible) {
        // Waiting on recognizers that are gone or no longer in play: decide now.
        bool blocked = false;
        for (auto& w : requiredToFail_)
            if (auto f = w.lock(); f && f->state_ == State::Possible && f->participating_) blocked = true;
        if (!blocked) {
            State target = pending_;
            pending_ = State::Possible;
            attemptStart(target);
        }
    }
    resetIfIdle();
    // When disabled or detached, touches are not recorded, so mine() drops their later events.
    if (!enabled_ || !view()) return;
    TouchSet accepted;
    for (auto& t : touches) {
        auto d = delegate();
        if (d && !d->gestureRecognizerShouldReceiveTouch(*this, *t)) {
            // A refused touch never enters touches_, so its later moves and ends are ignored here.
            ignored_.push_back(t.get());
            continue;
        }
        accepted.push_back(t);
        touches_.push_back(t);
        seen_.push_back(t);
    }
    if (accepted.empty()) return;
    // The recognizer joins the arena only when at least one touch was accepted.
    GestureArena::join(*this);
    lastCentroid_ = centroid();
    // Once decided or waiting, the recognizer still records new fingers for conflict and centroid
    // purposes, but the subclass is not told of them.
    if (state_ == State::Failed || state_ == State::Cancelled || state_ == State::Ended || pending_ != State::Possible)
        return;
    began(accepted, event);
}

namespace {
// Keeps the touches of this event that are in active, in the event's order.
TouchSet mine(const TouchSet& touches, const TouchSet& active) {
    TouchSet out;
    for (auto& t : touches)
        if (std::find(active.begin(), active.end(), t) != active.end()) out.push_back(t);
    return out;
}
}  // namespace

void GestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
    auto keep = self<GestureRecognizer>();
    TouchSet set = mine(touches, touches_);
    if (set.empty()) return;
    lastCentroid_ = centroid();
    // The centroid is updated even while disabled or waiting, so the reported location stays
    // current.
    if (!enabled_ || pending_ != State::Possible) return;
    if (state_ == State::Possible || state_ == State::Began || state_ == State::Changed) moved(set, event);
}

void GestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    auto keep = self<GestureRecognizer>();
    TouchSet set = mine(touches, touches_);
    if (set.empty()) return;
    lastCentroid_ = centroid();
    bool live = enabled_ && pending_ == State::Possible &&
                (state_ == State::Possible || state_ == State::Began || state_ == State::Changed);
    // Subclasses see the lifted touches still active, then they go.
    if (live) ended(set, event);
    // The touches are removed whether or not the subclass saw them, so a terminal recognizer still
    // drains touches_ and can reset.
    std::erase_if(touches_, [&](const Ref<Touch>& t) { return std::find(set.begin(), set.end(), t) != set.end(); });
    if (!touches_.empty()) lastCentroid_ = centroid();
}

void GestureRecognizer::touchesCancelled(const TouchSet& touches, const Event& event) {
    auto keep = self<GestureRecognizer>();
    TouchSet set = mine(touches, touches_);
    if (set.empty()) return;
    // Unlike the ended path, this does not look at enabled_ or pending_; only the state decides
    // whether the subclass hears the cancellation.
    bool live = state_ == State::Possible || state_ == State::Began || state_ == State::Changed;
    if (live) cancelled(set, event);
    std::erase_if(touches_, [&](const Ref<Touch>& t) { return std::find(set.begin(), set.end(), t) != set.end(); });
}

void GestureRecognizer::cancelled(const TouchSet&, const Event&) {
    // By default an active gesture becomes Cancelled and fires its actions, and a Possible one
    // fails.
    if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
    else setState(State::Failed);
}

bool GestureRecognizer::claimsTouches() const {
    // Touches are taken from the views below only once the gesture has begun, changed or ended,
    // and only when cancelsTouchesInView_ is set.
    return cancelsTouchesInView_ && (state_ == State::Began || state_ == State::Changed || state_ == State::Ended);
}

// ---- States ---------------------------------------------------------------------------------

bool GestureRecognizer::conflictsWith(const GestureRecognizer& other) const {
    // Two recognizers compete when they share any touch since their last reset. seen_ is used
    // instead of touches_, so fingers already lifted still count.
    for (auto& t : seen_)
        if (std::find(other.seen_.begin(), other.seen_.end(), t) != other.seen_.end()) return true;
    return false;
}

bool GestureRecognizer::simultaneousWith(GestureRecognizer& other) {
    auto d = delegate();
    // Either delegate can allow the pair to recognize together; each one is asked with its own
    // recognizer first.
    if (d && d->gestureRecognizerShouldRecognizeSimultaneously(*this, other)) return true;
    auto od = other.delegate();
    return od && od->gestureRecognizerShouldRecognizeSimultaneously(other, *this);
}

void GestureRecognizer::fireActions() {
    auto keep = self<GestureRecognizer>();
    // The targets are copied, so an action that adds or removes targets does not disturb the loop,
    // and keep holds the recognizer alive through the calls.
    auto targets = targets_;
    for (auto& a : targets) a(Value(Ref<Object>(keep)));
}

void GestureRecognizer::becomeFailed() {
    // Failure is possible only from Possible. It fires no actions.
    if (state_ != State::Possible) return;
    auto keep = self<GestureRecognizer>();
    state_ = State::Failed;
    pending_ = State::Possible;
    stopTimer();
    // Those that waited for this one to fail may go now.
    for (auto& g : GestureArena::members()) {
        if (g.get() == this || g->pending_ == State::Possible || !g->waitsFor(*this)) continue;
        State target = g->pending_;
        g->pending_ = State::Possible;
        // A released waiter tries again, and it may still wait for another of its required
        // recognizers.
        g->attemptStart(target);
    }
}

void GestureRecognizer::attemptStart(State target) {
    if (state_ != State::Possible) return;
    auto keep = self<GestureRecognizer>();
    auto d = delegate();
    // The order is: delegate veto, then required recognizers, then active rivals. Any refusal
    // fails this recognizer.
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
        becomeFailed();
        return;
    }
    for (auto& w : requiredToFail_) {
        auto f = w.lock();
        if (!f) continue;
        // A required recognizer that is Possible but has seen no touches does not block, and
        // neither does one that failed or was cancelled.
        if (f->state_ == State::Possible && f->participating_) {
            pending_ = target;  // wait for its verdict
            return;
        }
        if (f->state_ == State::Began || f->state_ == State::Changed || f->state_ == State::Ended) {
            becomeFailed();
            return;
        }
    }
    auto members = GestureArena::members();
    for (auto& o : members) {
        // Only rivals that are Began or Changed can prevent this one; one that already Ended
        // cannot.
        if (o.get() == this || !(o->state_ == State::Began || o->state_ == State::Changed)) continue;
        if (!conflictsWith(*o) || simultaneousWith(*o)) continue;
        if (o->canPrevent(*this) && canBePreventedBy(*o)) {
            becomeFailed();
            return;
        }
    }
    // Ended from Possible, as with discrete gestures such as a tap, lands directly in Ended here.
    state_ = target;
    pending_ = State::Possible;
    // The others sharing these touches give way, and so do those waiting on this one's failure.
    for (auto& o : members) {
        if (o.get() == this) continue;
        bool waits = o->waitsFor(*this);
        // A rival gives way if it waits on this recognizer, or if it shares touches, is not
        // simultaneous, and both sides agree this one may prevent it.
        if (!waits && (!conflictsWith(*o) || simultaneousWith(*o))) continue;
        if (!waits && !(canPrevent(*o) && o->canBePreventedBy(*this))) continue;
        if (o->state_ == State::Possible) {
            o->becomeFailed();
        } else if (o->state_ == State::Began || o->state_ == State::Changed) {
            // The state is set directly, so the loser's targets hear Cancelled before the winner's
            // targets hear its own state.
            o->state_ = State::Cancelled;
            o->fireActions();
        }
    }
    fireActions();
}

void GestureRecognizer::setState(State s) {
    auto keep = self<GestureRecognizer>();
    switch (s) {
        // Transitions the current state does not allow are silently dropped. For example, Changed
        // from Possible does nothing, and Cancelled from Possible means failure.
        case State::Possible: return;
        case State::Failed:
            if (state_ == State::Possible) becomeFailed();
            return;
        case State::Began: attemptStart(State::Began); return;
        case State::Changed:
            if (state_ == State::Began || state_ == State::Changed) {
                state_ = State::Changed;
                fireActions();
            }
            return;
        case State::Ended:
            if (state_ == State::Possible) {
                attemptStart(State::Ended);
            } else if (state_ == State::Began || state_ == State::Changed) {
                state_ = State::Ended;
                fireActions();
            }
            return;
        case State::Cancelled:
            if (state_ == State::Began || state_ == State::Changed) {
                state_ = State::Cancelled;
                fireActions();
            } else if (state_ == State::Possible) {
                becomeFailed();
            }
            return;
    }
}

// ---- View -----------------------------------------------------------------------------------

void View::addGestureRecognizer(const Ref<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer moved from another view is detached there first.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    recognizer->attach(self<View>());
    addTouchInterceptor(recognizer);
}

void View::removeGestureRecognizer(const Ref<GestureRecognizer>& recognizer) {
    // The call is ignored unless the recognizer is attached to this view.
    if (!recognizer || recognizer->view().get() != this) return;
    removeTouchInterceptor(recognizer.get());
    recognizer->attach(nullptr);
}

std::vector<Ref<GestureRecognizer>> View::gestureRecognizers() const {
    std::vector<Ref<GestureRecognizer>> out;
    // The list is derived from the touch interceptors in their order; interceptors that are not
    // recognizers are skipped.
    for (auto& i : touchInterceptors())
        if (auto g = std::dynamic_pointer_cast<GestureRecognizer>(i)) out.push_back(g);
    return out;
}

}  // namespace pf
