/*
 * Runs each pf::Thread as an OS thread that turns its own RunLoop until cancelled. The Thread
 * object and its thread share a State (name, priority, tid, loop and flags), so the thread body
 * never touches the Thread itself. start() records that state in a process-wide registry of weak
 * pointers, which cancelAllAndWait() walks at the end of the process. cancel() sets the flag and
 * stops the loop, so run() returns and the body sees the flag. The body then finishes the loop, so
 * later performs are refused. Priorities from 0 to 1 map to nice values from 10 to -10.
 */
#include "pf/runtime/Thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pf/runtime/ProcessExit.h"

namespace pf {

namespace {

// Set only by setCurrentName; tlsNamed lets even an empty name count as set.
thread_local std::string tlsName;
thread_local bool tlsNamed = false;

// Started threads, for the end of the process; never destroyed, since it is read then.
std::mutex& registryLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<std::weak_ptr<void>>& registry() {
    static auto* r = new std::vector<std::weak_ptr<void>>;
    return *r;
}

// The signal stack of one thread, handed back (and the stack switched off) when it ends.
struct SignalStack {
    static constexpr size_t kSize = 64 * 1024;
    void* memory = nullptr;
    ~SignalStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory, kSize);
    }
};
// Its destructor runs as the thread exits, switching the alternate stack off before unmapping its
// memory.
thread_local SignalStack tlsSignalStack;

}  // namespace

Ref<Thread> Thread::start(std::string name, double priority) {
    auto t = make<Thread>(std::move(name), priority);
    t->start();
    return t;
}

Thread::Thread(std::string name, double priority) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
    state_->priority = std::clamp(priority, 0.0, 1.0);
    state_->loop = RunLoop::create();
}

Thread::~Thread() {
    cancel();
    std::lock_guard lock(startMutex_);
    if (thread_.joinable()) {
        // The last Ref was dropped on the thread itself, and joining would wait on itself, so the
        // thread is detached and ends on its own.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void Thread::start() {
    std::lock_guard lock(startMutex_);
    if (started_) return;
    started_ = true;
    state_->running = true;
    {
        std::lock_guard guard(registryLock());
        auto& all = registry();
        // Pruning expired entries on each start keeps the vector from growing with every thread
        // ever started.
        std::erase_if(all, [](const std::weak_ptr<void>& w) { return w.expired(); });
        all.push_back(state_);
    }
    ProcessExit::backgroundWorkStarted();
    // The thread keeps its state, not this object: dropping the last Ref elsewhere cancels and
    // joins it.
    thread_ = std::thread([state = state_] { body(state); });
}

void Thread::body(std::shared_ptr<State> state) {
    setCurrentName(state->name);
    // Recorded before the loop runs, so setPriority and cancelAllAndWait can address this thread
    // by its tid.
    state->tid = int(::syscall(SYS_gettid));
    applyCurrentPriority(state->priority);
    installSignalStack();
    state->loop->bindToCurrentThread(state->loop);
    while (!state->cancelled) state->loop->run();
    state->loop->finish();
    state->running = false;
    state->finished = true;
}

void Thread::cancel() {
    state_->cancelled = true;
    state_->loop->stop();
}

void Thread::join() {
    std::lock_guard lock(startMutex_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thread::setPriority(double priority) {
    state_->priority = std::clamp(priority, 0.0, 1.0);
    if (state_->running) {
        if (isCurrent()) {
            applyCurrentPriority(state_->priority);
        } else {
            int tid = state_->tid;
            double p = state_->priority;
            // The tid stays 0 until the body records it; in that case the body applies the stored
            // priority itself when it starts.
            if (tid) ::setpriority(PRIO_PROCESS, id_t(tid), int(std::lround(10.0 - p * 20.0)));
        }
    }
}

std::string Thread::currentName() {
    if (tlsNamed) return tlsName;
    if (isMainThread()) return "main";
    char buf[32] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) == 0) return buf;
    return {};
}

void Thread::setCurrentName(const std::string& name) {
    tlsName = name;
    tlsNamed = true;
    // Linux keeps 15 bytes; cut before a UTF-8 character that does not fit whole.
    size_t n = std::min<size_t>(name.size(), 15);
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    std::string shortName = name.substr(0, n);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

void Thread::installSignalStack() {
    // Done once per thread; if mmap or sigaltstack fails, the thread runs without an alternate
    // signal stack.
    if (tlsSignalStack.memory) return;
    void* memory =
        ::mmap(nullptr, SignalStack::kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t ss{};
    ss.ss_sp = memory;
    ss.ss_size = SignalStack::kSize;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(memory, SignalStack::kSize);
        return;
    }
    tlsSignalStack.memory = memory;
}

bool Thread::cancelAllAndWait(std::chrono::steady_clock::time_point deadline) {
    std::vector<std::shared_ptr<State>> running;
    {
        std::lock_guard guard(registryLock());
        for (const auto& w : registry())
            if (auto state = std::static_pointer_cast<State>(w.lock())) running.push_back(std::move(state));
    }
    const int self = int(::syscall(SYS_gettid));
    for (auto& state : running) {
        // Skips the calling thread, which could never finish while it waits here.
        if (state->tid == self) continue;
        state->cancelled = true;
        state->loop->stop();
    }
    for (auto& state : running) {
        if (state->tid == self) continue;
        // Polls every millisecond and answers false as soon as the deadline passes with any thread
        // still running.
        while (state->running && !state->finished) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

bool Thread::isMainThread() {
    // Cached per thread; the main thread is the one whose kernel tid equals the process id.
    thread_local const bool isMain = ::syscall(SYS_gettid) == ::getpid();
    return isMain;
}

void Thread::applyCurrentPriority(double priority) {
    // 0.5 is normal (nice 0); lower priorities become nicer, up to 10. Above normal needs
    // privileges, so that part may fail, silently.
    priority = std::clamp(priority, 0.0, 1.0);
    // For example, priority 0 gives nice 10, 0.5 gives nice 0 and 1 gives nice -10.
    int nice = int(std::lround(10.0 - priority * 20.0));
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), nice);
}

}  // namespace pf
