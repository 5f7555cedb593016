#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVCrashReporter.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVRunningTasks.h"
#include "ZVKits/ZVTask/ZVTask.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "support/base/SettingsAsFound.h"
#include "support/zvkits/ConsoleSink.h"

namespace {

// Records every result it hears, with the thread it heard it on.
class Observer : public pf::Object {
public:
    struct Heard {
        int32_t type;
        pf::Value data;
        pf::Value context;
        bool onMain;
        std::string thread;
    };
    void onResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
        std::lock_guard lock(mutex);
        heard.push_back(
            {result->type(), result->data(), context, pf::Thread::isMainThread(), pf::Thread::currentName()});
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return heard.size();
    }
    std::mutex mutex;
    std::vector<Heard> heard;
};

// Reports the given results from the work queue, the last one finishing the task.
class ScriptedTask : public ZVTask {
public:
    using ZVTask::ZVTask;
    std::vector<pf::Ref<ZVTaskResult>> script;
    std::atomic<bool> ran{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ranOnEngine{false};
    bool reportFromEngine = false;
    void run() override {
        ZVTask::run();
        ranOnEngine = ZVTaskEngine::sharedInstance().isEngineThread();
        ran = true;
        auto me = self<ScriptedTask>();
        auto report = [me] {
            for (size_t i = 0; i < me->script.size(); ++i)
                me->notifyWithResultInWorkThread(me->script[i], i + 1 == me->script.size());
        };
        if (reportFromEngine) report();
        else work_dispatch_queue().async(report);
    }
    void cancel() override {
        ZVTask::cancel();
        cancelled = true;
    }
};

bool pumpMainUntil(const std::function<bool()>& done) { return pf::RunLoop::main().runUntil(done, 10.0); }

// Holds the engine thread until released, so a test can see what happens before a task runs.
class EngineGate {
public:
    EngineGate() : s(std::make_shared<State>()) {
        ZVTaskEngine::sharedInstance().thread()->perform([s = s] {
            std::unique_lock lock(s->m);
            s->entered = true;
            s->cv.notify_all();
            s->cv.wait(lock, [&] { return s->open; });
        });
        std::unique_lock lock(s->m);
        s->cv.wait(lock, [this] { return s->entered; });
    }
    void release() {
        std::lock_guard lock(s->m);
        s->open = true;
        s->cv.notify_all();
    }
    ~EngineGate() { release(); }

private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool open = false;
    };
    std::shared_ptr<State> s;
};

}  // namespace

TEST(ZVTaskResult, Factories) {
    auto s = ZVTaskResult::successResultWithData(pf::Value("d"));
    EXPECT_TRUE(s->isSuccess());
    EXPECT_FALSE(s->isFail());
    EXPECT_EQ(s->data(), pf::Value("d"));
    EXPECT_FALSE(s->error());
    auto p = ZVTaskResult::progressResultWithData(pf::Value(1));
    EXPECT_TRUE(p->isProgress());
    EXPECT_FALSE(p->isSuccess() || p->isFail());
    EXPECT_FALSE(p->error());
    auto f = ZVTaskResult::failResultWithError(pf::Error("d", 7));
    EXPECT_TRUE(f->isFail());
    EXPECT_TRUE(f->data().isNull());
    EXPECT_EQ(f->error()->code(), 7);
}

TEST(ZVTaskEngine, ResultsReachTheObserverOnMainInOrder) {
    auto observer = pf::make<Observer>();
    auto task = pf::make<ScriptedTask>(pf::Action(observer, &Observer::onResult), pf::Value("ctx"));
    for (int i = 0; i < 5; ++i) task->script.push_back(ZVTaskResult::progressResultWithData(pf::Value(i)));
    task->script.push_back(ZVTaskResult::successResultWithData(pf::Value("done")));
    ZVTaskEngine::sharedInstance().runTask(task);
    auto facade = task->facade();
    EXPECT_EQ(facade->context(), pf::Value("ctx"));
    ZVTask* raw = task.get();
    task.reset();  // the creator lets go; the engine and the registry keep it alive

    // The registry lets go after the last result is queued, so wait for both.
    ASSERT_TRUE(
        pumpMainUntil([&] { return observer->count() == 6 && !ZVRunningTasks::sharedInstance().containsTask(raw); }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(observer->heard[i].type, ZVTaskResult::Progress);
        EXPECT_EQ(observer->heard[i].data, pf::Value(i));
    }
    EXPECT_EQ(observer->heard[5].type, ZVTaskResult::Success);
    for (const auto& h : observer->heard) {
        EXPECT_TRUE(h.onMain);
        EXPECT_EQ(h.context, pf::Value("ctx"));
    }
    EXPECT_FALSE(ZVRunningTasks::sharedInstance().containsTask(raw));
}

TEST(ZVTaskEngine, RunTaskHandsOverOrRunsDirectlyOnTheEngine) {
    // Each task finishes with a result, so the running tasks let go of it: one that never did
    // would stay there for every later test of the process that waits for none.
    const auto finishing = [] {
        auto task = pf::make<ScriptedTask>(pf::Action(), pf::Value());
        task->script = {ZVTaskResult::successResultWithData(pf::Value())};
        return task;
    };
    auto task = finishing();
    {
        EngineGate gate;  // the engine is busy: a task handed over has not run yet
        ZVTaskEngine::sharedInstance().runTask(task);
        EXPECT_FALSE(task->ran);
    }
    ASSERT_TRUE(pumpMainUntil([&] { return task->ran.load(); }));
    EXPECT_TRUE(task->ranOnEngine);
    EXPECT_EQ(ZVTaskEngine::sharedInstance().thread()->name(), "ZVTE");

    // From "ZVTE" itself, run has happened when runTask returns.
    std::atomic<bool> ranBeforeReturn{false}, checked{false};
    ZVTask* subTask = nullptr;
    ZVTaskEngine::sharedInstance().thread()->perform([&] {
        auto sub = finishing();
        subTask = sub.get();
        ZVTaskEngine::sharedInstance().runTask(sub);
        ranBeforeReturn = sub->ran.load();
        checked = true;
    });
    ASSERT_TRUE(pumpMainUntil([&] { return checked.load(); }));
    EXPECT_TRUE(ranBeforeReturn);
    const auto& running = ZVRunningTasks::sharedInstance();
    EXPECT_TRUE(pumpMainUntil([&] { return !running.containsTask(task.get()) && !running.containsTask(subTask); }));
}

TEST(ZVTaskEngine, CancelledTaskDeliversNothingEvenWhatWasQueued) {
    auto observer = pf::make<Observer>();
    auto task = pf::make<ScriptedTask>(pf::Action(observer, &Observer::onResult), pf::Value());
    task->reportFromEngine = true;
    task->script = {ZVTaskResult::progressResultWithData(pf::Value(1)),
                    ZVTaskResult::successResultWithData(pf::Value())};
    ZVTaskEngine::sharedInstance().runTask(task);
    auto facade = task->facade();
    // Wait until the results are queued on the main thread, then cancel before they are delivered.
    std::atomic<bool> engineDone{false};
    while (!task->ran) std::this_thread::yield();
    ZVTaskEngine::sharedInstance().thread()->performAndWait([&] { engineDone = true; });
    facade->cancel();
    pumpMainUntil([&] { return task->cancelled.load(); });
    for (int i = 0; i < 100 && pf::RunLoop::main().runPending(); ++i) {
    }
    EXPECT_EQ(observer->count(), 0u);
    EXPECT_TRUE(task->cancelled);
    EXPECT_FALSE(ZVRunningTasks::sharedInstance().containsTask(task.get()));
    (void)engineDone;
}

TEST(ZVTaskEngine, DetachedTaskFinishesSilently) {
    auto observer = pf::make<Observer>();
    auto task = pf::make<ScriptedTask>(pf::Action(observer, &Observer::onResult), pf::Value());
    task->script = {ZVTaskResult::successResultWithData(pf::Value())};
    auto facade = task->facade();
    {
        EngineGate gate;
        ZVTaskEngine::sharedInstance().runTask(task);
        facade->setObserver(pf::Action(observer, &Observer::onResult));  // any argument detaches
    }
    ASSERT_TRUE(pumpMainUntil([&] { return task->ran && !ZVRunningTasks::sharedInstance().containsTask(task.get()); }));
    for (int i = 0; i < 100 && pf::RunLoop::main().runPending(); ++i) {
    }
    EXPECT_EQ(observer->count(), 0u);
    EXPECT_FALSE(task->cancelled);
}

TEST(ZVTaskEngine, ObserverThatWentAwayIsNeverCalled) {
    auto observer = pf::make<Observer>();
    pf::Weak<Observer> weak = observer;
    auto task = pf::make<ScriptedTask>(pf::Action(observer, &Observer::onResult), pf::Value());
    task->script = {ZVTaskResult::successResultWithData(pf::Value())};
    ZVTaskEngine::sharedInstance().runTask(task);
    observer.reset();  // the screen closes before the answer
    ASSERT_TRUE(pumpMainUntil([&] { return task->ran && !ZVRunningTasks::sharedInstance().containsTask(task.get()); }));
    for (int i = 0; i < 100 && pf::RunLoop::main().runPending(); ++i) {
    }
    EXPECT_TRUE(weak.expired());
}

namespace {
// A parent that starts a subtask on "ZVTE" and records where the subtask's results arrive.
class ParentTask : public ZVTask {
public:
    using ZVTask::ZVTask;
    std::vector<std::string> heardOn;
    std::vector<int32_t> heardTypes;
    std::atomic<bool> done{false};
    pf::Ref<ZVTaskFacade> subFacade;
    void run() override {
        ZVTask::run();
        auto sub = pf::make<ScriptedTask>(pf::Action(self<ParentTask>(), &ParentTask::onSubResult), pf::Value());
        sub->reportFromEngine = true;
        sub->script = {ZVTaskResult::progressResultWithData(pf::Value(1)),
                       ZVTaskResult::successResultWithData(pf::Value(2))};
        sub->setIsSubtask(true);
        ZVTaskEngine::sharedInstance().runTask(sub);
        heardOn.push_back(heardTypes.empty() ? "not before runTask returned" : "too early");
        subFacade = sub->facade();
    }
    void onSubResult(pf::Ref<ZVTaskResult> result, pf::Value) {
        heardOn.push_back(pf::Thread::currentName());
        heardTypes.push_back(result->type());
        if (result->isSuccess()) {
            notifyWithResultInWorkThread(result, true);
            done = true;
        }
    }
};
}  // namespace

TEST(ZVTaskEngine, SubtaskResultsReachTheParentOnTheEngineThread) {
    auto observer = pf::make<Observer>();
    auto parent = pf::make<ParentTask>(pf::Action(observer, &Observer::onResult), pf::Value("p"));
    ZVTaskEngine::sharedInstance().runTask(parent);
    ASSERT_TRUE(pumpMainUntil([&] { return observer->count() == 1; }));
    EXPECT_EQ(parent->heardOn, (std::vector<std::string>{"not before runTask returned", "ZVTE", "ZVTE"}));
    EXPECT_EQ(parent->heardTypes, (std::vector<int32_t>{ZVTaskResult::Progress, ZVTaskResult::Success}));
    EXPECT_TRUE(observer->heard[0].onMain);
    EXPECT_EQ(observer->heard[0].data, pf::Value(2));
}

// The process's end cancels every thread once and waits a bounded time for it; an engine whose
// thread ignored that one cancel made every exit wait the whole grace period.
TEST(ZVTaskEngine, ThreadEndsOnOneCancel) {
    auto engine = std::make_unique<ZVTaskEngine>();
    auto thread = engine->thread();
    std::atomic<bool> ran{false};
    thread->perform([&] { ran = true; });
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return ran.load(); }, 10));
    thread->cancel();
    EXPECT_TRUE(pf::RunLoop::main().runUntil([&] { return thread->isFinished(); }, 10));
}

TEST(ZVTaskEngine, RegistryAndQueues) {
    auto task = pf::make<ScriptedTask>(pf::Action(), pf::Value());
    auto& running = ZVRunningTasks::sharedInstance();
    running.addTask(task);
    running.addTask(task);
    running.addTask(nullptr);
    EXPECT_TRUE(running.containsTask(task.get()));
    running.removeTask(task);
    EXPECT_FALSE(running.containsTask(task.get()));

    const struct {
        int32_t priority;
        pf::DispatchQueue::Priority queue;
    } cases[] = {
        {0, pf::DispatchQueue::Priority::Default}, {1, pf::DispatchQueue::Priority::High},
        {2, pf::DispatchQueue::Priority::Low},     {3, pf::DispatchQueue::Priority::Background},
        {7, pf::DispatchQueue::Priority::Default},
    };
    for (const auto& c : cases) {
        task->setPriority(c.priority);
        EXPECT_EQ(&task->work_dispatch_queue(), &pf::DispatchQueue::global(c.queue)) << c.priority;
    }

    std::vector<std::string> console;
    {
        const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
        task->run();  // on the main thread: a programming error, told on the console
    }
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console[0], "The run method in ZVTask should never be called in main thread");
    running.removeAllTasks();
    EXPECT_EQ(running.count(), 0u);
}

namespace {
class ThrowingTask : public ZVTask {
public:
    using ZVTask::ZVTask;
    void run() override {
        ZVTask::run();
        throw std::runtime_error("task work failed");
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(ZVTaskEngine, ExceptionOnTheEngineIsLoggedAndRecorded) {
    // The child needs an engine thread of its own; a parent with threads cannot give it one.
    if (std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()) >
        1) {
        GTEST_SKIP() << "run alone (ctest does): the engine already runs in this process";
    }
    const pftest::SettingsAsFound settings;  // the records the crash left
    std::string consoleFile = ZVSandbox::tmpPath() + "console.txt";
    pid_t pid = fork();
    if (pid == 0) {
        ZVCrashReporter::sharedInstance();
        const pftest::ConsoleSink sink(
            [consoleFile](std::string_view s) { std::ofstream(consoleFile, std::ios::app) << s << "\n"; });
        ZVTaskEngine::sharedInstance().runTask(pf::make<ThrowingTask>(pf::Action(), pf::Value()));
        // Waits for the abort; an engine that never aborts ends the child by the alarm instead.
        alarm(10);
        for (;;) pause();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // As the next start would: the settings the child wrote read from the disk, and the records
    // brought up to date from what its handler wrote (this process loaded the settings before
    // the test, and may have made the recorder in an earlier one).
    pf::UserDefaults::resetStandard();
    ZVCrashReporter::sharedInstance().syncPendingRecords();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::string console = readFile(consoleFile);
    EXPECT_EQ(console.rfind("taskThread exception: std::runtime_error task work failed CallStack:", 0), 0u) << console;
    ZVCrashReporter& reporter = ZVCrashReporter::sharedInstance();
    std::string snapshot = reporter.getCrashLogSNAPSHOT();
    EXPECT_NE(snapshot.find("\"type\" : \"exception\""), std::string::npos);
    EXPECT_NE(snapshot.find("\"reason\" : \"task work failed\""), std::string::npos);
    EXPECT_NE(snapshot.find("\"code\" : 6"), std::string::npos);
}
