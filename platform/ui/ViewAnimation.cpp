// View animations: animation blocks, transitions and named key-frame animations, all kept by
// the Animator and stepped on the display link.
#include <algorithm>
#include <cmath>
#include <limits>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Animator.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/ShownWatch.h"

namespace pf {

namespace {

// Global switch read by areAnimationsEnabled; while false, beginBlock forces every block to
// duration 0 and runTransition skips straight to its completion.
bool gAnimationsEnabled = true;

// Linear interpolation: t = 0 gives a and t = 1 gives b; the Point, Rect, transform and Color
// overloads below apply it to each component separately.
float lerp(float a, float b, double t) { return float(a + (b - a) * t); }
Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
Rect lerp(const Rect& a, const Rect& b, double t) {
    return {lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t), lerp(a.size.width, b.size.width, t),
            lerp(a.size.height, b.size.height, t)};
}
AffineTransform lerp(const AffineTransform& a, const AffineTransform& b, double t) {
    return {lerp(a.a, b.a, t), lerp(a.b, b.b, t),   lerp(a.c, b.c, t),
            lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
}
Color lerp(const Color& a, const Color& b, double t) {
    // A clear colour fades in as the other colour, not through black.
    Color from = a.alpha == 0 ? b.withAlpha(0) : a;
    // Fading out works the same way: red at alpha 1 toward a clear black becomes red at alpha 0,
    // so at t = 0.5 the result is red at alpha 0.5.
    Color to = b.alpha == 0 ? a.withAlpha(0) : b;
    return {lerp(from.red, to.red, t), lerp(from.green, to.green, t), lerp(from.blue, to.blue, t),
            lerp(from.alpha, to.alpha, t)};
}

// Defers a callback to the main run loop, so completions run after the current animation call has
// returned rather than inside it.
void later(std::function<void()> fn) { RunLoop::main().perform(std::move(fn)); }

// One coordinate of a cubic Bezier whose end points are fixed at 0 and 1 and whose control points
// are p1 and p2; it gives 0 at t = 0 and 1 at t = 1.
double bezier(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// Progress of one pass at local time, with repeat and autoreverse; finished when past its end.
double passFraction(double local, double duration, uint32_t options, bool& finished) {
    finished = false;
    if (local < 0) return 0;  // during the delay the animation shows where it starts
    if (duration <= 0) {
        finished = true;
        return 1;
    }
    // With autoreverse a cycle is one pass forward and one back. For example, with duration 2 and
    // local 3 the cycle is 4, u is 3, and the result is 2 - 1.5 = 0.5 on the way back.
    bool reverse = options & View::AnimationAutoreverse;
    double cycle = reverse ? 2 * duration : duration;
    // Only non-repeating animations finish. An autoreversed one ends back at 0, and a plain one
    // ends at 1.
    if (!(options & View::AnimationRepeat) && local >= cycle) {
        finished = true;
        return reverse ? 0 : 1;
    }
    double u = std::fmod(local, cycle);
    return u < duration ? u / duration : 2 - u / duration;
}

}  // namespace

// Eased progress for curve 0 (ease-in-out), 1 (ease-in) or 2 (ease-out), matching the mapping in
// progressAt; any other value is linear. Input outside 0..1 is clamped first.
double timingCurve(int curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    double x1, y1, x2, y2;
    switch (curve) {
        case 0: x1 = 0.42, y1 = 0, x2 = 0.58, y2 = 1; break;
        case 1: x1 = 0.42, y1 = 0, x2 = 1, y2 = 1; break;
        case 2: x1 = 0, y1 = 0, x2 = 0.58, y2 = 1; break;
        default: return t;
    }
    // Solve x(s) = t by bisection (x is monotonic), then read y(s).
    double lo = 0, hi = 1, s = t;
    // Forty halvings narrow s to within 2^-40 of the parameter where the x coordinate equals t.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bezier(x1, x2, s) < t) lo = s;
        else hi = s;
    }
    return bezier(y1, y2, s);
}

// ---- Animator -------------------------------------------------------------------------------

Animator& Animator::shared() {
    // A function-local static, so there is a single shared Animator, created on first use.
    static Animator a;
    return a;
}

// Entries are keyed by raw view address. The weak reference check rejects an entry left behind by
// a dead view whose address has been reused, returning null as if none existed.
Animator::Entry* Animator::find(const View& view) {
    auto it = entries_.find(&view);
    if (it == entries_.end() || it->second.view.lock().get() != &view) return nullptr;
    return &it->second;
}

const Animator::Entry* Animator::find(const View& view) const {
    auto it = entries_.find(&view);
    if (it == entries_.end() || it->second.view.lock().get() != &view) return nullptr;
    return &it->second;
}

// Creates or reuses the entry for this view, wiping one that belonged to a dead view at the same
// address. It also flags the view as animated so that later model changes reach didChange.
Animator::Entry& Animator::entryFor(View& view) {
    auto& e = entries_[&view];
    if (e.view.lock().get() != &view) {
        e = Entry();
        e.view = view.self<View>();
    }
    view.animated_ = true;
    return e;
}

// A pending wake-up timer is cancelled because frames will now step everything. A still-valid link
// is restarted, and otherwise a new link is created with lastFrame_ reset to now.
void Animator::ensureRunning() {
    if (wake_) {
        wake_->invalidate();
        wake_.reset();
    }
    if (link_ && link_->isValid()) {
        link_->start();  // keeps the frames coming
        return;
    }
    lastFrame_ = Clock::current().monotonic();
    link_ = DisplayLink::create([](DisplayLink& l) { Animator::shared().step(l.timestamp()); });
    link_->start();
}

// Finished key-frame animations that are kept on the view still hold an entry, but they need no
// frames.
bool Animator::moving(const Entry& e) {
    if (!e.tracks.empty()) return true;
    return std::any_of(e.keyframes.begin(), e.keyframes.end(), [](const Named& k) { return !k.done; });
}

// The earliest time at which any non-repeating track or unfinished key-frame animation ends. For
// example, a track beginning at 10 with duration 0.5 and autoreverse ends at 11. The result is
// infinity when everything repeats.
double Animator::nextEnd(const Entry& e) {
    double end = std::numeric_limits<double>::infinity();
    for (const auto& t : e.tracks) {
        if (t.options & View::AnimationRepeat) continue;
        const double cycle = (t.options & View::AnimationAutoreverse) ? 2 * t.duration : t.duration;
        end = std::min(end, t.begin + std::max(0.0, cycle));
    }
    for (const auto& k : e.keyframes)
        if (!k.done) end = std::min(end, k.begin + k.animation->beginOffset() + k.animation->activeDuration());
    return end;
}

// Frames are wanted while something moves on screen (or a view went without ending its motion).
bool Animator::wantsFrames() const {
    for (const auto& [key, e] : entries_) {
        if (!moving(e)) continue;
        auto view = e.view.lock();
        // A view that has died counts as wanting frames, so that step runs and reaps its entry,
        // finishing its tracks as not finished.
        if (!view || shown::isShownInWindow(*view)) return true;
    }
    return false;
}

// Called after every step. It keeps the display link while visible motion exists; otherwise it
// drops the link and arms a one-shot timer so that completions still fire on time.
void Animator::scheduleFrames() {
    if (wantsFrames()) {
        ensureRunning();
        return;
    }
    // Nothing moving is shown: no frames, only a wake-up when the first motion would end.
    double end = std::numeric_limits<double>::infinity();
    for (const auto& [key, e] : entries_)
        if (moving(e)) end = std::min(end, nextEnd(e));
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
    if (wake_) {
        wake_->invalidate();
        wake_.reset();
    }
    const double now = Clock::current().monotonic();
    // The extra 1e-6 puts the wake-up just past the end, so passFraction sees the track as
    // finished. With no finite end, no timer is set, and showingMayHaveChanged restarts frames
    // once a view is shown.
    if (std::isfinite(end))
        wake_ = Timer::scheduled(
            std::max(0.0, end - now) + 1e-6, false,
            [](Timer&) { Animator::shared().step(Clock::current().monotonic()); }, RunLoop::main());
}

// Class names of the live views that still have tracks or unfinished key-frame animations; dead
// views are skipped.
std::vector<std::string> Animator::movingViewNames() const {
    std::vector<std::string> out;
    for (const auto& [key, e] : entries_)
        if (auto view = e.view.lock(); view && moving(e)) out.push_back(view->className());
    return out;
}

void Animator::showingMayHaveChanged() {
    if (!isRunning() && wantsFrames()) ensureRunning();
}

// Records a view's model and presentation before its first change inside the innermost block that
// has a positive duration. Later changes to the same view in that block keep the first capture, so
// the recorded state is the one from before the block.
void Animator::willChange(View& view) {
    if (blocks_.empty()) return;
    Block& b = blocks_.back();
    if (b.duration <= 0) return;
    for (auto& c : b.captures)
        if (c.view.lock().get() == &view) return;
    // A view still being built (no Ref owns it yet) has nothing on screen to animate from.
    auto owner = view.weak_from_this().lock();
    if (!owner) return;
    b.captures.push_back({std::static_pointer_cast<View>(owner), view.model(), view.presentation()});
}

// A change to an already animated view outside an animating block is re-evaluated at once, so the
// running tracks are laid over the new model. Inside an animating block, commitBlock does this
// instead.
void Animator::didChange(View& view) {
    if (!view.animated_ || (!blocks_.empty() && blocks_.back().duration > 0)) return;
    if (Entry* e = find(view)) {
        std::vector<std::function<void()>> done;
        // As of the last frame drawn (never later than now: a test may have installed a new clock).
        evaluate(view, *e, std::min(lastFrame_, Clock::current().monotonic()), done);
        for (auto& d : done) later(std::move(d));
    }
}

void Animator::beginBlock(double duration, double delay, uint32_t options) {
    // Blocks nested inside performWithoutAnimation, which opens a zero-duration block with options
    // ~0u, get duration 0 too, so they capture nothing.
    if (!gAnimationsEnabled || (!blocks_.empty() && blocks_.back().duration <= 0 && blocks_.back().options == ~0u))
        duration = 0;
    blocks_.push_back({duration, delay, options, {}});
}

// Indexing instead of iterators is needed because layoutIfNeeded can add captures through
// willChange, which may reallocate the vector.
void Animator::layoutChangedViews() {
    if (blocks_.empty()) return;
    // Layout may change more views; they join the list as it is walked.
    for (size_t i = 0; i < blocks_.back().captures.size(); ++i)
        if (auto v = blocks_.back().captures[i].view.lock()) v->layoutIfNeeded();
}

// Pops the innermost block and gives all of its tracks one shared Group; the block's completion
// runs once every one of those tracks has finished.
void Animator::commitBlock(View::AnimationCompletion completion) {
    Block b = std::move(blocks_.back());
    blocks_.pop_back();
    auto group = make<Group>();
    group->completion = std::move(completion);
    double now = Clock::current().monotonic();
    std::vector<std::function<void()>> done;
    for (auto& c : b.captures) {
        auto view = c.view.lock();
        if (!view) continue;
        const ViewLayerState& to = view->model();
        uint32_t props = 0;
        // Compares the captured model with the current one to find which properties changed in the
        // block; a view with no changes gets no track.
        if (!(c.model.bounds == to.bounds)) props |= Bounds;
        if (!(c.model.center == to.center)) props |= Center;
        if (!(c.model.transform == to.transform)) props |= Transform;
        if (c.model.alpha != to.alpha) props |= Alpha;
        if (!(c.model.backgroundColor == to.backgroundColor)) props |= Background;
        if (!props) continue;
        Entry& e = entryFor(*view);
        // A new animation of a property takes it over from older ones.
        for (auto it = e.tracks.begin(); it != e.tracks.end();) {
            // Custom tracks are never taken over. A plain track that loses all its properties is
            // finished as not finished, which makes its group's completion report false.
            if (!it->custom) it->properties &= ~props;
            if (!it->custom && it->properties == 0) {
                finishTrack(*it, false, done);
                it = e.tracks.erase(it);
            } else {
                ++it;
            }
        }
        Track t;
        t.properties = props;
        // BeginFromCurrentState starts from what was on screen mid-animation instead of the old
        // model.
        t.from = (b.options & View::AnimationBeginFromCurrentState) ? c.presentation : c.model;
        t.to = to;
        // A negative delay counts as zero. During the delay passFraction yields 0, so the view
        // shows the from-state.
        t.begin = now + std::max(0.0, b.delay);
        t.duration = b.duration;
        t.options = b.options;
        t.group = group;
        ++group->pending;
        e.tracks.push_back(std::move(t));
        // Evaluating now shows the from-state immediately instead of letting the view jump to the
        // new model until the next frame.
        evaluate(*view, e, now, done);
    }
    // A block that changed nothing, including any zero-duration block (which never captures),
    // still calls its completion with true, deferred.
    if (group->pending > 0) {
        ensureRunning();
    } else if (group->completion) {
        done.push_back([group] { group->completion(true); });
    }
    // Views animated before the block whose model moved in it show the new model now.
    for (auto& c : b.captures)
        if (auto view = c.view.lock(); view && view->animated_)
            if (Entry* e = find(*view)) evaluate(*view, *e, now, done);
    for (auto& d : done) later(std::move(d));
}

// A custom step receives eased progress and edits the state in place. With duration 0 or less no
// track is added and the completion gets true, deferred.
void Animator::addCustomTrack(View& view, double duration, uint32_t options, CustomStep step,
                              std::function<void(bool)> doneFn) {
    auto group = make<Group>();
    group->completion = std::move(doneFn);
    if (duration <= 0) {
        if (group->completion) later([group] { group->completion(true); });
        return;
    }
    Entry& e = entryFor(view);
    Track t;
    t.custom = std::move(step);
    t.begin = Clock::current().monotonic();
    t.duration = duration;
    t.options = options;
    t.group = group;
    group->pending = 1;
    e.tracks.push_back(std::move(t));
    std::vector<std::function<void()>> done;
    evaluate(view, e, t.begin, done);
    ensureRunning();
    for (auto& d : done) later(std::move(d));
}

// Moving the group out ensures each track is counted once. If any track of a group ends
// unfinished, the whole group reports false, and the completion is queued when the last track
// ends.
void Animator::finishTrack(Track& t, bool finished, std::vector<std::function<void()>>& done) {
    if (!t.group) return;
    auto g = std::move(t.group);
    if (!finished) g->finished = false;
    if (--g->pending == 0 && g->completion) done.push_back([g] { g->completion(g->finished); });
}

// Builds the presentation from the model. Tracks apply in order, so a later track overrides an
// earlier one on the same property, and custom steps and key-frame animations then build on that
// result.
void Animator::evaluate(View& view, Entry& e, double time, std::vector<std::function<void()>>& done) {
    ViewLayerState s = view.model();
    const ViewLayerState& model = view.model();
    for (auto it = e.tracks.begin(); it != e.tracks.end();) {
        Track& t = *it;
        bool finished;
        double f = passFraction(time - t.begin, t.duration, t.options, finished);
        // A finished track is removed without applying its end value, so from then on the view
        // shows its model for those properties.
        if (finished) {
            finishTrack(t, true, done);
            it = e.tracks.erase(it);
            continue;
        }
        // Bits 16 and 17 of the options pick the curve: 0 to 2 are the Bezier curves and 3 is
        // linear.
        double p = timingCurve(int((t.options >> 16) & 3), f);
        if (t.custom) {
            t.custom(p, s);
        } else {
            if (t.properties & Bounds) s.bounds = lerp(t.from.bounds, t.to.bounds, p);
            if (t.properties & Center) s.center = lerp(t.from.center, t.to.center, p);
            if (t.properties & Transform) s.transform = lerp(t.from.transform, t.to.transform, p);
            if (t.properties & Alpha) s.alpha = lerp(t.from.alpha, t.to.alpha, p);
            if (t.properties & Background) s.backgroundColor = lerp(t.from.backgroundColor, t.to.backgroundColor, p);
        }
        ++it;
    }
    for (auto it = e.keyframes.begin(); it != e.keyframes.end();) {
        auto& k = *it;
        double elapsed = time - k.begin - k.animation->beginOffset();
        // A key-frame animation still inside its begin offset adds nothing yet.
        if (elapsed < 0) {
            ++it;
            continue;
        }
        double active = k.animation->activeDuration();
        // The end is reported once, as finished. An animation kept after completion is clamped to
        // its end, so it keeps showing its last value.
        if (elapsed >= active) {
            if (!k.done) {
                k.done = true;
                auto a = k.animation;
                done.push_back([a] { a->notifyStop(true); });
            }
            if (k.animation->isRemovedOnCompletion()) {
                it = e.keyframes.erase(it);
                continue;
            }
            elapsed = active;
        }
        k.animation->apply(elapsed, s, model);
        ++it;
    }
    // With nothing left the view shows its model again and loses the animated flag, so step and
    // removeKeyframe drop its entry.
    if (e.tracks.empty() && e.keyframes.empty()) {
        view.animated_ = false;
        view.setPresentation(std::nullopt);
    } else {
        view.setPresentation(s);
    }
}

void Animator::step(double time) {
    lastFrame_ = time;
    std::vector<std::function<void()>> done;
    // Keys are copied first so that entries can be erased while walking the map.
    std::vector<const View*> keys;
    keys.reserve(entries_.size());
    for (auto& [k, e] : entries_) keys.push_back(k);
    for (const View* k : keys) {
        auto it = entries_.find(k);
        if (it == entries_.end()) continue;
        auto view = it->second.view.lock();
        if (!view) {
            // A dead view's tracks finish as not finished; its key-frame animations are dropped
            // without a stop notice.
            for (auto& t : it->second.tracks) finishTrack(t, false, done);
            entries_.erase(it);
            continue;
        }
        evaluate(*view, it->second, time, done);
        if (!view->animated_) entries_.erase(k);
    }
    // Frames are scheduled before callbacks run, and here the callbacks run at once rather than
    // through later.
    scheduleFrames();
    for (auto& d : done) d();
}

void Animator::addKeyframe(View& view, const Ref<KeyframeAnimation>& animation, const std::string& name) {
    // A missing or empty animation is ignored. Adding under an existing name replaces that
    // animation, and the old one is told it stopped unfinished before the new one is added.
    if (!animation || animation->valueCount() == 0) return;
    std::vector<std::function<void()>> done;
    removeKeyframe(view, name);
    Entry& e = entryFor(view);
    double now = Clock::current().monotonic();
    e.keyframes.push_back({name, animation, now, false});
    evaluate(view, e, now, done);
    ensureRunning();
    for (auto& d : done) later(std::move(d));
}

Ref<KeyframeAnimation> Animator::keyframe(const View& view, const std::string& name) const {
    if (const Entry* e = find(view))
        for (auto& k : e->keyframes)
            if (k.name == name) return k.animation;
    return nullptr;
}

std::vector<std::string> Animator::keyframeNames(const View& view) const {
    std::vector<std::string> out;
    if (const Entry* e = find(view))
        for (auto& k : e->keyframes) out.push_back(k.name);
    return out;
}

void Animator::removeKeyframe(View& view, const std::string& name) {
    Entry* e = find(view);
    if (!e) return;
    // Only the first animation with the name is removed; the early return also avoids using the
    // iterator after erase.
    for (auto it = e->keyframes.begin(); it != e->keyframes.end(); ++it) {
        if (it->name != name) continue;
        auto a = it->animation;
        bool wasDone = it->done;
        e->keyframes.erase(it);
        std::vector<std::function<void()>> done;
        evaluate(view, *e, Clock::current().monotonic(), done);
        if (!view.animated_) entries_.erase(&view);
        // Told at once, so a replacement's handler sees the old one stop before the new one runs.
        if (!wasDone) a->notifyStop(false);
        for (auto& d : done) later(std::move(d));
        return;
    }
}

// Tracks finish as not finished and the entry is dropped before key-frame animations are notified,
// so their handlers see the view with no animations left.
void Animator::removeAll(View& view) {
    Entry* e = find(view);
    if (!e) return;
    std::vector<std::function<void()>> done;
    for (auto& t : e->tracks) finishTrack(t, false, done);
    auto keyframes = std::move(e->keyframes);
    entries_.erase(&view);
    view.animated_ = false;
    view.setPresentation(std::nullopt);
    for (auto& k : keyframes)
        if (!k.done) k.animation->notifyStop(false);
    for (auto& d : done) later(std::move(d));
}

size_t Animator::trackCount(const View& view) const {
    const Entry* e = find(view);
    return e ? e->tracks.size() : 0;
}

// ---- Key-frame animations -------------------------------------------------------------------

size_t KeyframeAnimation::valueCount() const {
    switch (path_) {
        case Position: return points_.size();
        case Transform: return transforms_.size();
        default: return numbers_.size();
    }
}

double KeyframeAnimation::activeDuration() const {
    // A repeat count of zero or less means one pass. For example, duration 1.5 with autoreverse
    // and a repeat count of 2 gives 1.5 * 2 * 2 = 6.
    if (std::isinf(repeatCount_)) return std::numeric_limits<double>::infinity();
    return std::max(0.0, duration_ * (autoreverses_ ? 2 : 1) * std::max(0.f, repeatCount_ <= 0 ? 1.f : repeatCount_));
}

double KeyframeAnimation::progressAt(double elapsed) const {
    if (duration_ <= 0) return 1;
    double active = activeDuration();
    if (elapsed >= active) elapsed = active - 1e-9;
    double f;
    if (autoreverses_) {
        double u = std::fmod(elapsed, 2 * duration_);
        f = u < duration_ ? u / duration_ : 2 - u / duration_;
    } else {
        f = std::fmod(elapsed, duration_) / duration_;
        if (elapsed >= active - 1e-6) f = 1;
    }
    int curve = timing_ == Timing::EaseInOut ? 0 : timing_ == Timing::EaseIn ? 1 : timing_ == Timing::EaseOut ? 2 : 3;
    return timingCurve(curve, f);
}

// Finds the key-frame segment that holds the eased progress, using keyTimes_ only when its count
// matches the values and otherwise spacing the values evenly. For example, three values without
// key times sit at 0, 0.5 and 1, and f = 0.75 picks segment 1 with local 0.5.
void KeyframeAnimation::apply(double elapsed, ViewLayerState& s, const ViewLayerState& model) const {
    size_t n = valueCount();
    if (n == 0) return;
    double f = progressAt(elapsed);
    size_t i = 0;
    double local = 0;
    if (n > 1) {
        auto timeAt = [&](size_t k) { return keyTimes_.size() == n ? keyTimes_[k] : double(k) / double(n - 1); };
        while (i + 2 < n && f > timeAt(i + 1)) ++i;
        double t0 = timeAt(i), t1 = timeAt(i + 1);
        // Two equal key times make a jump, so the later value is taken.
        local = t1 > t0 ? std::clamp((f - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
    }
    // A single value gives i = j = 0 and local 0, so it applies as a constant.
    size_t j = std::min(i + 1, n - 1);
    auto number = [&] { return lerp(numbers_[i], numbers_[j], local); };
    switch (path_) {
        case Position: {
            Point p = lerp(points_[i], points_[j], local);
            s.center = additive_ ? model.center + p : p;
            break;
        }
        case PositionX: s.center.x = additive_ ? model.center.x + number() : number(); break;
        case PositionY: s.center.y = additive_ ? model.center.y + number() : number(); break;
        case Transform: {
            AffineTransform t = lerp(transforms_[i], transforms_[j], local);
            s.transform = additive_ ? t.concat(model.transform) : t;
            break;
        }
        case Scale: {
            float v = number();
            // Additive scale multiplies the current transform by 1 + v, so 0 leaves it unchanged;
            // non-additive scale replaces the result with the model transform scaled by v.
            s.transform = additive_ ? s.transform.scaled(1 + v, 1 + v) : model.transform.scaled(v, v);
            break;
        }
        case ScaleX: s.transform = model.transform.scaled(number(), 1); break;
        case ScaleY: s.transform = model.transform.scaled(1, number()); break;
        // Rotation always composes onto the transform built so far, including changes from tracks
        // and earlier animations.
        case Rotation: s.transform = s.transform.rotated(number()); break;
        case Opacity: s.alpha = std::clamp(additive_ ? model.alpha + number() : number(), 0.f, 1.f); break;
    }
}

void KeyframeAnimation::notifyStop(bool finished) {
    // stopped_ limits the notice to once. keep holds a reference to the animation while both
    // handlers run.
    if (stopped_) return;
    stopped_ = true;
    auto keep = self<KeyframeAnimation>();
    if (didStop_) didStop_(finished);
    if (delegate_) delegate_(Value(Ref<Object>(keep)), Value(finished));
}

// ---- View -----------------------------------------------------------------------------------

void View::animatableWillChange() {
    Animator& a = Animator::shared();
    if (a.capturing()) a.willChange(*this);
}

void View::animatableDidChange() {
    if (animated_) Animator::shared().didChange(*this);
}

// Hit-tests what is on screen, using the presentation, instead of the model. Nearly transparent
// views are skipped, and subviews are tried front-most first, with the point mapped into each
// subview's space through the inverse of its presentation transform.
Ref<View> View::hitTestPresentation(Point p) {
    const ViewLayerState& s = presentation();
    if (isHidden() || !isUserInteractionEnabled() || s.alpha < 0.01f || !s.bounds.contains(p)) return nullptr;
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
        Point local = layerTransform((*it)->presentation()).inverted().apply(p);
        if (auto hit = (*it)->hitTestPresentation(local)) return hit;
    }
    return self<View>();
}

void View::setAnchorPoint(Point unit) {
    // An unchanged value returns early, so no capture or re-evaluation takes place.
    if (unit == model_.anchorPoint) return;
    geometryWillChange();
    model_.anchorPoint = unit;
    geometryDidChange();
}

void View::animate(double duration, double delay, uint32_t options, const std::function<void()>& changes,
                   AnimationCompletion completion) {
    Animator& a = Animator::shared();
    a.beginBlock(duration, delay, options);
    try {
        if (changes) changes();
        if (options & AnimationLayoutSubviews) a.layoutChangedViews();
    } catch (...) {
        a.commitBlock(nullptr);
        throw;
    }
    a.commitBlock(std::move(completion));
}

void View::animate(double duration, const std::function<void()>& changes, AnimationCompletion completion) {
    animate(duration, 0, 0, changes, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    Animator& a = Animator::shared();
    // Options ~0u mark this block so that animate blocks nested inside it are forced to duration
    // 0.
    a.beginBlock(0, 0, ~0u);
    try {
        if (changes) changes();
    } catch (...) {
        a.commitBlock(nullptr);
        throw;
    }
    a.commitBlock(nullptr);
}

bool View::areAnimationsEnabled() { return gAnimationsEnabled; }

void View::setAnimationsEnabled(bool enabled) { gAnimationsEnabled = enabled; }

void View::addAnimation(const Ref<KeyframeAnimation>& animation, const std::string& name) {
    Animator::shared().addKeyframe(*this, animation, name);
}

Ref<KeyframeAnimation> View::animationForKey(const std::string& name) const {
    return Animator::shared().keyframe(*this, name);
}

std::vector<std::string> View::animationKeys() const { return Animator::shared().keyframeNames(*this); }

void View::removeAnimation(const std::string& name) { Animator::shared().removeKeyframe(*this, name); }

void View::removeAllAnimations() { Animator::shared().removeAll(*this); }

// ---- Transitions ----------------------------------------------------------------------------

namespace {

// Runs a transition of `target` whose old look is the snapshot `snap` lying on top of the new
// content: flips turn the target about its vertical (or horizontal) axis, showing the old look
// until half way; a dissolve fades the old look out; curls lift it away.
void runTransition(const Ref<View>& target, const Ref<View>& snap, double duration, uint32_t options,
                   View::AnimationCompletion completion) {
    // Bits 20 to 22 select the transition kind. The curve bits are passed on as the track options,
    // so evaluate eases with the same curve.
    uint32_t kind = options & (7u << 20);
    Animator& a = Animator::shared();
    // Removes the snapshot once its track ends, then reports to the caller.
    auto finish = [snap, completion](bool finished) {
        snap->removeFromSuperview();
        if (completion) completion(finished);
    };
    if (kind == View::TransitionNone || duration <= 0 || !View::areAnimationsEnabled()) {
        snap->removeFromSuperview();
        if (completion) later([completion] { completion(true); });
        return;
    }
    uint32_t curve = options & (3u << 16);
    switch (kind) {
        case View::TransitionFlipFromLeft:
        case View::TransitionFlipFromRight:
        case View::TransitionFlipFromTop:
        case View::TransitionFlipFromBottom: {
            bool horizontal = kind == View::TransitionFlipFromLeft || kind == View::TransitionFlipFromRight;
            a.addCustomTrack(
                *target, duration, curve,
                [horizontal](double p, ViewLayerState& s) {
                    // |cos(pi p)| falls from 1 to 0 at the halfway point and rises back to 1; for
                    // example p = 0.25 gives about 0.707. The floor of 0.001 keeps the scale from
                    // reaching 0.
                    float c = std::max(0.001f, float(std::fabs(std::cos(M_PI * p))));
                    s.transform = horizontal ? s.transform.scaled(c, 1) : s.transform.scaled(1, c);
                },
                nullptr);
            a.addCustomTrack(
                *snap, duration, curve, [](double p, ViewLayerState& s) { s.alpha = p < 0.5 ? 1 : 0; }, finish);
            break;
        }
        case View::TransitionCurlUp:
        case View::TransitionCurlDown: {
            // Curl up moves the snapshot up by one full height over the transition (down for curl
            // down) while fading it out.
            float dir = kind == View::TransitionCurlUp ? -1 : 1;
            a.addCustomTrack(
                *snap, duration, curve,
                [dir](double p, ViewLayerState& s) {
                    s.center.y += dir * float(p) * s.bounds.size.height;
                    s.alpha = float(1 - p);
                },
                finish);
            break;
        }
        // Every other kind, including dissolve, fades the snapshot out.
        default:
            a.addCustomTrack(
                *snap, duration, curve, [](double p, ViewLayerState& s) { s.alpha = float(1 - p); }, finish);
            break;
    }
}

// The snapshot ignores touches, so hits pass through to the real content beneath it.
Ref<ImageView> snapshotView(const Ref<View>& v, const Rect& frame) {
    auto snap = make<ImageView>(frame);
    snap->setImage(v->snapshot());
    snap->setUserInteractionEnabled(false);
    return snap;
}

}  // namespace

void View::transition(const Ref<View>& from, const Ref<View>& to, double duration, uint32_t options,
                      AnimationCompletion completion) {
    auto container = from ? from->superview() : nullptr;
    // Without a from view in a superview, or without a to view, nothing changes and the completion
    // gets false, deferred.
    if (!container || !to) {
        if (completion) later([completion] { completion(false); });
        return;
    }
    auto snap = snapshotView(from, from->frame());
    // The rearrangement runs without animation, so no block tracks form and the transition alone
    // animates the change.
    performWithoutAnimation([&] {
        if (options & AnimationShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
            if (to->superview() != container) container->insertSubviewAbove(to, from);
        } else {
            if (to->superview() != container) container->insertSubviewAbove(to, from);
            from->removeFromSuperview();
        }
        container->insertSubviewAbove(snap, to);
    });
    // The container is the target, so a flip turns the whole container, with the snapshot on top.
    runTransition(container, snap, duration, options, std::move(completion));
}

void View::transitionWithView(const Ref<View>& view, double duration, uint32_t options,
                              const std::function<void()>& changes, AnimationCompletion completion) {
    if (!view) return;
    // The snapshot uses bounds because it is added inside the view itself. The changes apply
    // without animation beneath it.
    auto snap = snapshotView(view, view->bounds());
    performWithoutAnimation([&] {
        if (changes) changes();
        view->addSubview(snap);
    });
    runTransition(view, snap, duration, options, std::move(completion));
}

}  // namespace pf
