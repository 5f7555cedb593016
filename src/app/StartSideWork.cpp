#include "app/StartSideWork.h"

#include <vector>

#include "pf/runtime/MainThread.h"

namespace StartSideWork {

namespace {

struct Gate {
    bool held = false;
    std::vector<std::function<void()>> waiting;
};

Gate& gate() {
    static Gate g;
    return g;
}

}  // namespace

void hold() {
    PF_CHECK_MAIN_THREAD();
    gate().held = true;
}

void release() {
    PF_CHECK_MAIN_THREAD();
    Gate& g = gate();
    g.held = false;
    // Work that runs may hand in more: it runs at once, the gate being open.
    auto waiting = std::move(g.waiting);
    g.waiting.clear();
    for (auto& work : waiting) work();
}

void run(std::function<void()> work) {
    PF_CHECK_MAIN_THREAD();
    if (!work) return;
    Gate& g = gate();
    if (g.held) g.waiting.push_back(std::move(work));
    else work();
}

}  // namespace StartSideWork
