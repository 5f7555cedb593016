/*
 * Counts work in progress, per named kind and in one process-wide total, so a waiter can tell when
 * the program is idle. begin and end move a kind's count, the total and a generation counter
 * together. A Token ends its kind once, on reset or when move-assigned over. isIdle and busy read
 * these counts along with the run loops' due timers. IdleWaiter objects raise a count that lets
 * end wake the main loop when the total reaches zero.
 */
#include "pf/runtime/Activity.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "pf/runtime/RunLoop.h"

namespace pf {

// In RunLoop.cpp: whether a loop that has run holds a timer whose fire date has come.
bool anyRunningLoopHasDueTimer();
std::vector<std::string> describeLoopsWithWork();

namespace {

std::atomic<int64_t> total{0};
// Bumped by every begin and end, so isIdle notices work that started and finished while it was
// looking.
std::atomic<uint64_t> generationCounter{0};
std::atomic<int> idleWaiters{0};

std::mutex& activityRegistryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// Never destroyed: pool threads may still count work while the process exits.
std::map<std::string, Activity*>& activityRegistry() {
    static auto* r = new std::map<std::string, Activity*>;
    return *r;
}

}  // namespace

Activity& Activity::named(const std::string& name) {
    std::lock_guard lock(activityRegistryMutex());
    auto& slot = activityRegistry()[name];
    // Each name gets one Activity for the whole process, so the returned reference stays good.
    if (!slot) slot = new Activity(name);
    return *slot;
}

void Activity::begin() {
    count_.fetch_add(1);
    total.fetch_add(1);
    generationCounter.fetch_add(1);
}

void Activity::end() {
    count_.fetch_sub(1);
    // fetch_sub returns the value before subtracting, so with one piece of work open, left is 0.
    const int64_t left = total.fetch_sub(1) - 1;
    generationCounter.fetch_add(1);
    // A test waiting on the main loop for idleness hears it at once.
    if (left == 0 && idleWaiters.load() > 0) {
        RunLoop& main = RunLoop::main();
        if (!main.isCurrent()) main.wakeUp();
    }
}

Activity::Token& Activity::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        reset();
        kind_ = other.kind_;
        other.kind_ = nullptr;
    }
    return *this;
}

void Activity::Token::reset() {
    if (kind_) {
        Activity* kind = kind_;
        // Cleared before end() so this token cannot end its kind twice.
        kind_ = nullptr;
        kind->end();
    }
}

bool Activity::isIdle(const std::vector<std::string>& ignoring) {
    const uint64_t before = generationCounter.load();
    int64_t ignored = 0;
    if (!ignoring.empty()) {
        std::lock_guard lock(activityRegistryMutex());
        for (const auto& name : ignoring) {
            auto it = activityRegistry().find(name);
            if (it != activityRegistry().end()) ignored += it->second->count();
        }
    }
    // Kinds named in ignoring are taken off the total, e.g. total 2 with "x" holding 2 counts as
    // idle.
    if (total.load() - ignored != 0) return false;
    if (anyRunningLoopHasDueTimer()) return false;
    // An unchanged generation means no begin or end ran between the first read and now, so the
    // counts just read belong together.
    return generationCounter.load() == before;
}

std::vector<Activity::Busy> Activity::busy() {
    std::vector<Busy> out;
    std::lock_guard lock(activityRegistryMutex());
    for (const auto& [name, kind] : activityRegistry())
        if (int64_t n = kind->count()) out.push_back({name, n});
    if (anyRunningLoopHasDueTimer()) out.push_back({"due timers", 1});
    // Loops with pending work appear with a count of 0.
    for (auto& loop : describeLoopsWithWork()) out.push_back({loop, 0});
    return out;
}

uint64_t Activity::generation() { return generationCounter.load(); }

Activity::IdleWaiter::IdleWaiter() { idleWaiters.fetch_add(1); }
Activity::IdleWaiter::~IdleWaiter() { idleWaiters.fetch_sub(1); }

}  // namespace pf
