#include "ZVKits/ZVTask/ZVTaskEngine.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <thread>
#include <typeinfo>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVCrashReporter.h"
#include "ZVKits/ZVTask/ZVTask.h"
#include "pf/foundation/Json.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace {
std::string currentExceptionName() {
    std::type_info* t = abi::__cxa_current_exception_type();
    if (!t) return "unknown";
    int status = 0;
    char* name = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : t->name();
    std::free(name);
    return result;
}
}  // namespace

ZVTaskEngine& ZVTaskEngine::sharedInstance() {
    static ZVTaskEngine* shared = new ZVTaskEngine();
    return *shared;
}

void ZVTaskEngine::prepareInBackground() {
    sharedInstance().thread_->perform([] { pf::HttpConnection::prepareThisThread(); });
}

ZVTaskEngine::ZVTaskEngine() {
    thread_ = pf::make<pf::Thread>("ZVTE", 1.0);
    thread_->start();
    // The engine's own loop runs inside the thread's first perform, so that an exception from
    // any work on "ZVTE" passes through threadMethod's guard.
    thread_->perform([this] { threadMethod(); });
}

ZVTaskEngine::~ZVTaskEngine() {
    quit_ = true;
    thread_->runLoop().wakeUp();
    while (thread_->isRunning() && !thread_->isCurrent()) {
        thread_->cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ZVTaskEngine::isEngineThread() const { return thread_->isCurrent(); }

void ZVTaskEngine::threadMethod() {
    ZVCrashReporter::installAlternateStackForCurrentThread();
    // Never fires; keeps a source on the loop as the engine always had.
    auto keepAlive = pf::Timer::scheduledAt(pf::Date::distantFuture(), 0, false, [](pf::Timer&) {});
    pf::RunLoop& loop = pf::RunLoop::current();
    try {
        // Ends with the engine, or with the thread when the process ends.
        while (!quit_ && !thread_->isCancelled()) loop.runOnce(pf::Date::distantFuture());
    } catch (const std::exception& e) {
        ZVConsole::writef("taskThread exception: %s %s CallStack:%s", currentExceptionName().c_str(), e.what(),
                          pf::Json::write(pf::Value(ZVCrashReporter::callstack(128))).c_str());
        throw;
    } catch (...) {
        ZVConsole::writef("taskThread exception: %s %s CallStack:%s", currentExceptionName().c_str(), "",
                          pf::Json::write(pf::Value(ZVCrashReporter::callstack(128))).c_str());
        throw;
    }
    keepAlive->invalidate();
    // The stop that cancelled the thread was taken by the loop turned here; the thread's own loop,
    // which ran this perform, must see it too, or the thread never ends.
    if (thread_->isCancelled()) loop.stop();
}

void ZVTaskEngine::runTask(const pf::Ref<ZVTask>& task) {
    if (!task) return;
    if (thread_->isCurrent()) {
        task->run();
        return;
    }
    thread_->perform([task] { task->run(); });
}

void ZVTaskEngine::cancelTask(const pf::Ref<ZVTask>& task) {
    if (!task) return;
    if (thread_->isCurrent()) {
        task->cancel();
        return;
    }
    thread_->perform([task] { task->cancel(); });
}
