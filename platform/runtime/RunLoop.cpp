/*
 * Implements the per-thread run loop. Each RunLoop owns an Impl holding a wake eventfd, a queue of
 * performs, timers keyed by (monotonic fire time, sequence) and descriptor sources, all guarded by
 * the Impl's mutex. Every Impl is registered in a process-wide set, so clock changes and the
 * helpers here can wake or inspect all loops. A thread gets its loop lazily from currentShared(),
 * the main thread sharing the single main loop, and a non-main thread's loop is finished when that
 * thread ends. Other threads hand work over with perform(), which queues it and wakes the loop;
 * the turns themselves run in Impl::pass.
 */
#include "pf/runtime/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoopImpl.h"
#include "pf/runtime/Timer.h"

namespace pf {

// Gives the thread-local holder below access to RunLoop::finish().
struct RunLoopAccess {
    static void finish(RunLoop& loop) { loop.finish(); }
};

namespace {

// Every loop, so a clock change can wake them all.
std::mutex& loopRegistryMutex() {
    // Never freed, so a loop destroyed during static destruction can still unregister itself.
    static auto* m = new std::mutex;
    return *m;
}
std::set<RunLoop::Impl*>& loopRegistry() {
    static auto* r = new std::set<RunLoop::Impl*>;
    return *r;
}

// The calling thread's loop; finished (pending work dropped) when the thread ends.
struct LoopHolder {
    std::shared_ptr<RunLoop> loop;
    ~LoopHolder() {
        // Only non-main loops are finished here; the main loop is also held by mainShared() and
        // outlives any thread's holder.
        if (loop && !loop->isMain()) RunLoopAccess::finish(*loop);
    }
};
thread_local LoopHolder tlsLoop;

}  // namespace

void wakeAllRunLoops() {
    std::lock_guard lock(loopRegistryMutex());
    // wake() runs with the registry mutex held, which also keeps ~RunLoop from unregistering and
    // freeing an Impl during the walk.
    for (auto* impl : loopRegistry()) impl->wake();
}

bool anyRunningLoopHasDueTimer() {
    const double now = Clock::current().monotonic();
    std::lock_guard lock(loopRegistryMutex());
    for (auto* impl : loopRegistry()) {
        // Loops that have never run are skipped, since nothing turns them to fire their timers.
        if (!impl->hasRun.load()) continue;
        std::lock_guard loopLock(impl->mutex);
        // Keys order by fire time first, so begin() is the earliest timer; for example, keys (5.0,
        // 7) and (3.2, 9) give 3.2.
        if (!impl->timers.empty() && impl->timers.begin()->first.first <= now) return true;
    }
    return false;
}

std::vector<std::string> describeLoopsWithWork() {
    std::vector<std::string> out;
    std::lock_guard lock(loopRegistryMutex());
    for (auto* impl : loopRegistry()) {
        std::lock_guard loopLock(impl->mutex);
        if (impl->performs.empty()) continue;
        std::string who = impl->isMainLoop ? "main" : "thread " + std::to_string(impl->tid.load());
        out.push_back("the run loop of " + who + " holds " + std::to_string(impl->performs.size()) + " perform(s)" +
                      (impl->hasRun.load() ? "" : " and has never run"));
    }
    return out;
}

std::optional<double> nextFireMonotonicOfRunningLoops() {
    std::optional<double> next;
    std::lock_guard lock(loopRegistryMutex());
    for (auto* impl : loopRegistry()) {
        if (!impl->hasRun.load()) continue;
        std::lock_guard loopLock(impl->mutex);
        if (impl->timers.empty()) continue;
        const double t = impl->timers.begin()->first.first;
        if (!next || t < *next) next = t;
    }
    return next;
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
    // This descriptor is always the first entry that waitDescriptors() returns.
    impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Thrown before registration, so a loop that failed to build never enters the registry.
    if (impl_->wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd for a run loop");
    std::lock_guard lock(loopRegistryMutex());
    loopRegistry().insert(impl_.get());
}

RunLoop::~RunLoop() {
    {
        std::lock_guard lock(loopRegistryMutex());
        // Unregistered before finish(), so the global walkers cannot reach an Impl that is being
        // torn down.
        loopRegistry().erase(impl_.get());
    }
    finish();
    ::close(impl_->wakeFd);
}

std::shared_ptr<RunLoop> RunLoop::create() {
    std::shared_ptr<RunLoop> loop(new RunLoop);
    // Stored after construction, because the owning shared_ptr does not exist yet inside the
    // constructor.
    loop->impl_->self = loop;
    return loop;
}

void RunLoop::bindToCurrentThread(const std::shared_ptr<RunLoop>& self) {
    impl_->tid = currentTid();
    tlsLoop.loop = self;
}

// Marks the loop finished so that perform() drops any new work, then takes out everything queued.
// Taken timers are marked neither valid nor scheduled, so they no longer look live.
void RunLoop::finish() {
    std::deque<Impl::PerformItem> performs;
    std::map<std::pair<double, uint64_t>, Ref<Timer>> timers;
    std::map<SourceId, std::shared_ptr<Impl::FdSource>> fds;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->finished = true;
        performs.swap(impl_->performs);
        timers.swap(impl_->timers);
        fds.swap(impl_->fds);
        for (auto& [key, t] : timers) {
            t->valid_ = false;
            t->scheduled_ = false;
        }
    }
    // Destroyed here, without the lock: dropping a performAndWait releases its waiter.
    const size_t dropped = performs.size();
    performs.clear();
    // perform() begins one activity for each queued item, so one is ended here for each item
    // dropped to keep the count balanced.
    for (size_t i = 0; i < dropped; ++i) performActivity().end();
}

std::shared_ptr<RunLoop> RunLoop::mainShared() {
    static auto* m = [] {
        auto loop = create();
        loop->impl_->isMainLoop = true;
        // The main loop's tid is the pid, matching the currentTid() == getpid() test in
        // currentShared().
        loop->impl_->tid = pid_t(::getpid());
        return new std::shared_ptr<RunLoop>(std::move(loop));
    }();
    return *m;
}

RunLoop& RunLoop::main() {
    static RunLoop* m = mainShared().get();
    return *m;
}

std::shared_ptr<RunLoop> RunLoop::currentShared() {
    if (!tlsLoop.loop) {
        // On Linux the main thread's tid equals the pid, which is how this test picks out the main
        // thread.
        if (currentTid() == ::getpid()) {
            tlsLoop.loop = mainShared();
        } else {
            auto loop = create();
            // The tid is set here so that isCurrent() holds on this thread.
            loop->impl_->tid = currentTid();
            tlsLoop.loop = std::move(loop);
        }
    }
    return tlsLoop.loop;
}

RunLoop& RunLoop::current() {
    if (tlsLoop.loop) return *tlsLoop.loop;
    return *currentShared();
}

void RunLoop::perform(std::function<void()> fn) {
    {
        std::unique_lock lock(impl_->mutex);
        // A finished loop takes nothing more; the function and whatever it captures are destroyed
        // after unlocking.
        if (impl_->finished) {
            lock.unlock();
            fn = nullptr;  // dropped outside the lock
            return;
        }
        // Begun for each queued perform; finish() ends one for each perform it drops.
        performActivity().begin();
        impl_->performs.push_back({++impl_->performSeq, std::move(fn)});
    }
    // Handed over on the loop's own thread, it cannot be asleep: a turn in progress looks at the
    // queue again before it waits (whatever it ran counts as handled, so it waits for nothing),
    // and a host driving the loop asks for pending performs before every wait. Only another
    // thread has to interrupt a wait.
    if (!isCurrent()) impl_->wake();
}

void RunLoop::performAndWait(const std::function<void()>& fn) {
    // On the loop's own thread the function runs inline, because the loop cannot turn while this
    // thread blocks waiting for it.
    if (isCurrent()) {
        fn();
        return;
    }
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    // Signals when the handed-over function is destroyed: after it ran, or when a loop that
    // ended dropped it.
    struct Signal {
        std::shared_ptr<Wait> w;
        ~Signal() {
            if (!w) return;
            std::lock_guard lock(w->m);
            w->done = true;
            w->cv.notify_all();
        }
    };
    auto wait = std::make_shared<Wait>();
    {
        // The only Signal reference goes into the closure, so its destructor runs when the loop
        // destroys the closure, whether the closure ran or was dropped by finish().
        auto signal = std::make_shared<Signal>();
        signal->w = wait;
        // fn is captured by reference; the caller's frame stays alive because this thread blocks
        // until the Signal is destroyed.
        perform([signal = std::move(signal), &fn] { fn(); });
    }
    std::unique_lock lock(wait->m);
    // The predicate ignores spurious wakeups and returns at once if done is already set.
    wait->cv.wait(lock, [&] { return wait->done; });
}

// The loop gathers its descriptors afresh before every wait (and so does a host that drives it
// from GLib), so a change made on the loop's own thread is seen without waking it; only another
// thread's change has to interrupt a wait already begun.
void RunLoop::wakeForSources() {
    if (!isCurrent()) impl_->wake();
}

RunLoop::SourceId RunLoop::addFdSource(int fd, bool wantRead, bool wantWrite,
                                       std::function<void(bool readable, bool writable)> callback) {
    SourceId id;
    {
        std::lock_guard lock(impl_->mutex);
        // Ids come from a per-loop counter, so each source added to one loop gets a new id.
        id = impl_->nextFdId++;
        auto s = std::make_shared<Impl::FdSource>();
        *s = Impl::FdSource{id, fd, wantRead, wantWrite, std::move(callback)};
        impl_->fds.emplace(id, std::move(s));
    }
    wakeForSources();
    return id;
}

void RunLoop::updateFdSource(SourceId id, bool wantRead, bool wantWrite) {
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->fds.find(id);
        if (it == impl_->fds.end()) return;
        it->second->wantRead = wantRead;
        it->second->wantWrite = wantWrite;
    }
    wakeForSources();
}

void RunLoop::removeFdSource(SourceId id) {
    std::shared_ptr<Impl::FdSource> gone;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->fds.find(id);
        if (it == impl_->fds.end()) return;
        gone = std::move(it->second);
        // Marked removed as well as erased, since anyone still holding this shared_ptr sees the
        // same object.
        gone->removed = true;
        impl_->fds.erase(it);
    }
    wakeForSources();
}

// True only when the pass handled something; kInf adds no deadline beyond until.
bool RunLoop::runOnce(Date until) { return impl_->pass(until, kInf) == Impl::Outcome::Handled; }

void RunLoop::run() {
    for (;;) {
        {
            std::lock_guard lock(impl_->mutex);
            // Checked before each pass, so a finish() from another thread ends run().
            if (impl_->finished) return;
        }
        if (impl_->pass(Date::distantFuture(), kInf) == Impl::Outcome::Stopped) return;
    }
}

namespace {
std::atomic<double> gTimeoutFactor{1.0};
}  // namespace

// Zero or a negative factor restores 1.0.
void RunLoop::setTimeoutFactor(double factor) { gTimeoutFactor = factor > 0 ? factor : 1.0; }
double RunLoop::timeoutFactor() { return gTimeoutFactor; }

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    // The factor scales the budget, so 2 s with a factor of 3 gives a 6 s deadline; a negative
    // timeout counts as 0.
    const double deadline = steadyNow() + std::max(0.0, timeoutSeconds) * timeoutFactor();
    for (;;) {
        if (done()) return true;
        if (steadyNow() >= deadline) return false;
        // Short slices: `done` may turn true on another thread without anything reaching
        // this loop.
        if (impl_->pass(Date::distantFuture(), std::min(deadline, steadyNow() + 0.01)) == Impl::Outcome::Stopped)
            return done();
    }
}

void RunLoop::stop() {
    impl_->stopRequested = true;
    impl_->wake();
}

void RunLoop::wakeUp() { impl_->wake(); }

bool RunLoop::isCurrent() const { return impl_->tid.load() == currentTid(); }

bool RunLoop::isMain() const { return impl_->isMainLoop; }

std::optional<Date> RunLoop::nextFireDate() const {
    auto next = impl_->nextFireMono();
    if (!next) return std::nullopt;
    Clock& clock = Clock::current();
    // Converts the monotonic fire time to wall-clock time; for example, a fire time of mono 105
    // with mono now at 100 gives the wall-clock now plus 5 s.
    return clock.now().byAdding(*next - clock.monotonic());
}

std::optional<double> RunLoop::nextFireMonotonic() const { return impl_->nextFireMono(); }

std::vector<Ref<Timer>> RunLoop::timers() const {
    std::vector<Ref<Timer>> out;
    std::lock_guard lock(impl_->mutex);
    for (auto& [key, t] : impl_->timers) out.push_back(t);
    return out;
}

std::vector<RunLoop::WaitDescriptor> RunLoop::waitDescriptors() const {
    // The wake eventfd is always first and always polled for input; sources that want neither
    // reading nor writing are left out.
    std::vector<WaitDescriptor> out{{impl_->wakeFd, POLLIN}};
    std::lock_guard lock(impl_->mutex);
    for (auto& [id, s] : impl_->fds) {
        short events = short((s->wantRead ? POLLIN : 0) | (s->wantWrite ? POLLOUT : 0));
        if (events) out.push_back({s->fd, events});
    }
    return out;
}

std::optional<double> RunLoop::nextFireMonotonicOfAllLoops() { return nextFireMonotonicOfRunningLoops(); }

size_t RunLoop::pendingPerformCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->performs.size();
}

}  // namespace pf
