// The animator keeps the animations in flight on the main thread: the tracks of animation
// blocks (a view property moving from one value to another over a time with a curve), the
// custom tracks of transitions, and the named key-frame animations. Every display-link frame
// it works out each animated view's presentation state and hands it to the view; when a view's
// last animation ends it shows its model again, and the completions are called.
// Frames run only while an animation still moving is on a view that is shown: one held at its
// end needs none, and one on a hidden view or a view out of every window waits for its view to
// show again, or is woken once at its end so its completion comes on time.
// Views talk to it through View::animate and friends; tests may ask it what is running.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pf/runtime/Timer.h"
#include "pf/ui/DisplayLink.h"
#include "pf/ui/KeyframeAnimation.h"
#include "pf/ui/View.h"

namespace pf {

class Animator {
public:
    static Animator& shared();

    // ---- Used by View ---------------------------------------------------------------------------
    bool capturing() const { return !blocks_.empty(); }
    void willChange(View& view);
    void didChange(View& view);

    void beginBlock(double duration, double delay, uint32_t options);
    // For AnimationLayoutSubviews: lays out the views changed in the open block, so what their
    // layout moves animates with them.
    void layoutChangedViews();
    // Turns what changed in the block into tracks; the completion runs once all have ended.
    void commitBlock(View::AnimationCompletion completion);

    // A track computed by a function of progress (0..1, curve applied), for transitions.
    using CustomStep = std::function<void(double progress, ViewLayerState& state)>;
    void addCustomTrack(View& view, double duration, uint32_t options, CustomStep step, std::function<void(bool)> done);

    void addKeyframe(View& view, const Ref<KeyframeAnimation>& animation, const std::string& name);
    Ref<KeyframeAnimation> keyframe(const View& view, const std::string& name) const;
    std::vector<std::string> keyframeNames(const View& view) const;
    void removeKeyframe(View& view, const std::string& name);
    void removeAll(View& view);

    // Number of block and custom tracks running on a view; for tests.
    size_t trackCount(const View& view) const;
    // Works out presentations for the frame at `time` (the display link calls this).
    void step(double time);
    // Some view may have been shown: frames again if an animation moves on a view now shown.
    void showingMayHaveChanged();
    // Whether frames are being asked for now; for tests.
    bool isRunning() const { return link_ && link_->isValid(); }
    // The classes of the views whose animations still move; for tests that look for motion.
    std::vector<std::string> movingViewNames() const;

private:
    Animator() = default;

    struct Group {
        View::AnimationCompletion completion;
        int pending = 0;
        bool finished = true;
    };
    enum Property : uint32_t { Bounds = 1, Center = 2, Transform = 4, Alpha = 8, Background = 16 };
    struct Track {
        uint32_t properties = 0;
        ViewLayerState from, to;
        double begin = 0, duration = 0;
        uint32_t options = 0;
        CustomStep custom;
        Ref<Group> group;
    };
    struct Named {
        std::string name;
        Ref<KeyframeAnimation> animation;
        double begin = 0;
        bool done = false;
    };
    struct Entry {
        Weak<View> view;
        std::vector<Track> tracks;
        std::vector<Named> keyframes;
    };
    struct Capture {
        Weak<View> view;
        ViewLayerState model;
        ViewLayerState presentation;
    };
    struct Block {
        double duration, delay;
        uint32_t options;
        std::vector<Capture> captures;
    };

    Entry& entryFor(View& view);
    Entry* find(const View& view);
    const Entry* find(const View& view) const;
    void ensureRunning();
    // After a step: frames while something moves on a shown view, else a wake-up at the next end.
    void scheduleFrames();
    bool wantsFrames() const;
    static bool moving(const Entry& e);
    static double nextEnd(const Entry& e);
    void evaluate(View& view, Entry& e, double time, std::vector<std::function<void()>>& done);
    void finishTrack(Track& t, bool finished, std::vector<std::function<void()>>& done);
    void release(View& view);

    std::unordered_map<const View*, Entry> entries_;
    std::vector<Block> blocks_;
    Ref<DisplayLink> link_;
    Ref<Timer> wake_;
    double lastFrame_ = 0;
};

}  // namespace pf
