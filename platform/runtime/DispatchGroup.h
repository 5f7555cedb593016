// A dispatch group counts outstanding work (enter/leave, or blocks started with async) and runs
// its notify blocks, each on its queue and once, when the count drops to zero; a notify added
// while the group is empty is dispatched at once. Copies share one group.
#pragma once

#include <functional>
#include <memory>

#include "pf/runtime/DispatchQueue.h"

namespace pf {

class DispatchGroup {
public:
    DispatchGroup();

    void enter();
    void leave();
    void async(DispatchQueue& queue, std::function<void()> fn);
    void notify(DispatchQueue& queue, std::function<void()> fn);
    // Blocks until the group is empty; with a time-out (read on pf::Clock) answers false when
    // it passed first. Never call it on the queue the work needs (the main thread for main
    // queue work): use notify there.
    void wait();
    bool wait(double timeoutSeconds);
    int pending() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace pf
