// Tasks per second: 1,000 small GETs to the local test HTTPS server, each a ZVTask on the
// engine thread "ZVTE" (a ZVHTTPConnection, the reply handed to a work queue, the result
// delivered to an observer on the main thread), against the same GETs through plain
// pf::HttpConnection on the main run loop, and against those GETs making only the engine's
// thread hops. All keep the same number of requests in flight.
// After the Google Benchmark runs, the three are measured again taking turns so all see the
// same machine load, and the task layer's cost is printed; the target is under 10%.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTask.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 32;
pftest::TestHttpServer* server = nullptr;
std::map<std::string, double> rates;

// A small GET as the request hub's tasks make them: connection on "ZVTE", reply to a work
// queue, result to the observer.
class GetTask : public ZVTask, public ZVHTTPConnectionDelegate {
public:
    GetTask(pf::Action observer, std::string url) : ZVTask(std::move(observer), pf::Value()), url_(std::move(url)) {}
    void run() override {
        ZVTask::run();
        connection_ = ZVHTTPConnection::connectionWithUrl(url_);
        connection_->setDelegate(std::static_pointer_cast<ZVHTTPConnectionDelegate>(self<GetTask>()));
        connection_->start();
    }
    void cancel() override {
        ZVTask::cancel();
        if (connection_) connection_->cancel();
    }
    void httpConnectionDidFinish(ZVHTTPConnection&, const pf::HttpResponse& response, const pf::Data& data) override {
        auto me = self<GetTask>();
        int status = response.statusCode();
        size_t size = data.length();
        work_dispatch_queue().async([me, status, size] {
            auto result = status == 200 ? ZVTaskResult::successResultWithData(pf::Value(int64_t(size)))
                                        : ZVTaskResult::failResultWithError(pf::Error("bench", status));
            me->notifyWithResultInWorkThread(result, true);
        });
    }
    void httpConnectionDidFail(ZVHTTPConnection&, const pf::Error& error) override {
        notifyWithResultInWorkThread(ZVTaskResult::failResultWithError(error), true);
    }

private:
    std::string url_;
    pf::Ref<ZVHTTPConnection> connection_;
};

class TaskDriver : public pf::Object {
public:
    int started = 0, done = 0, failed = 0;
    void startOne() {
        ++started;
        auto task = pf::make<GetTask>(pf::Action(self<TaskDriver>(), &TaskDriver::onResult), server->url("/small"));
        ZVTaskEngine::sharedInstance().runTask(task);
    }
    void onResult(pf::Ref<ZVTaskResult> result, pf::Value) {
        ++done;
        if (!result->isSuccess() && !failed++)
            std::fprintf(stderr, "task failed: %s\n",
                         result->error() ? result->error()->localizedDescription().c_str() : "");
        if (started < kRequests) startOne();
    }
};

class PlainDriver : public pf::HttpConnectionDelegate {
public:
    int started = 0, done = 0, failed = 0;
    std::weak_ptr<PlainDriver> self;
    void startOne() {
        ++started;
        pf::HttpConnection::start(pf::HttpRequest(server->url("/small")), self);
    }
    void connectionDidFinishLoading(pf::HttpConnection&) override { next(); }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& e) override {
        if (!failed++) std::fprintf(stderr, "request failed: %s\n", e.localizedDescription().c_str());
        next();
    }
    void next() {
        ++done;
        if (started < kRequests) startOne();
    }
};

// The engine's thread hops alone, with no task layer: each GET is started on "ZVTE" by a
// perform from the main thread, and its end travels through a work queue back to the main
// thread, as a task's result does. What the thread model costs by itself.
class HopDriver : public pf::HttpConnectionDelegate {
public:
    int started = 0, done = 0, failed = 0;
    std::weak_ptr<HopDriver> self;
    void startOne() {
        ++started;
        ZVTaskEngine::sharedInstance().thread()->perform([me = self] {
            if (me.lock()) pf::HttpConnection::start(pf::HttpRequest(server->url("/small")), me);
        });
    }
    void connectionDidFinishLoading(pf::HttpConnection&) override { back(); }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error&) override {
        ++failed;
        back();
    }
    void back() {
        pf::DispatchQueue::global().async([me = self] {
            pf::DispatchQueue::main().async([me] {
                if (auto d = me.lock()) d->next();
            });
        });
    }
    void next() {
        ++done;
        if (started < kRequests) startOne();
    }
};

double hopBatch() {
    auto driver = std::make_shared<HopDriver>();
    driver->self = driver;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInFlight; ++i) driver->startOne();
    pf::RunLoop::main().runUntil([&] { return driver->done == kRequests; }, 120);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return driver->failed || driver->done != kRequests ? -1 : s;
}

// One batch of kRequests; the seconds it took, or a negative value when a request failed.
double taskBatch() {
    auto driver = pf::make<TaskDriver>();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInFlight; ++i) driver->startOne();
    pf::RunLoop::main().runUntil([&] { return driver->done == kRequests; }, 120);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return driver->failed || driver->done != kRequests ? -1 : s;
}

double plainBatch() {
    auto driver = std::make_shared<PlainDriver>();
    driver->self = driver;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInFlight; ++i) driver->startOne();
    pf::RunLoop::main().runUntil([&] { return driver->done == kRequests; }, 120);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return driver->failed || driver->done != kRequests ? -1 : s;
}

void run(benchmark::State& state, const char* name, double (*batch)()) {
    double total = 0;
    for (auto _ : state) {
        double s = batch();
        if (s < 0) {
            state.SkipWithError("a request failed");
            return;
        }
        total += s;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRequests);
    rates[name] = double(state.iterations()) * kRequests / total;
}

void BM_PlainHttpConnection(benchmark::State& state) { run(state, "plain", plainBatch); }
void BM_TaskEngineGetTasks(benchmark::State& state) { run(state, "tasks", taskBatch); }

BENCHMARK(BM_PlainHttpConnection)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TaskEngineGetTasks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    pftest::TestHttpServer testServer;
    server = &testServer;
    testServer.respond("/small",
                       {.status = 200, .body = "{\"resCode\":0,\"data\":{}}", .contentType = "application/json"});
    const pftest::TrustedCa trusted(testServer.caFile());
    pf::RunLoop::main();
    ZVTaskEngine::sharedInstance();
    plainBatch();  // warm up: connections, threads, TLS sessions
    taskBatch();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Taking turns, so both see the same load.
    double plain = 0, hops = 0, tasks = 0;
    for (int round = 0; round < 3; ++round) {
        double p = plainBatch(), h = hopBatch(), t = taskBatch();
        if (p < 0 || h < 0 || t < 0) {
            std::fprintf(stderr, "a request failed\n");
            return 1;
        }
        plain += p;
        hops += h;
        tasks += t;
    }
    double plainRate = 3 * kRequests / plain, hopRate = 3 * kRequests / hops, taskRate = 3 * kRequests / tasks;
    double cost = 1.0 - taskRate / plainRate;
    std::printf("\n%d small GETs, %d in flight, taking turns:\n", kRequests, kInFlight);
    std::printf("  pf::HttpConnection on the main loop   %8.0f requests/s\n", plainRate);
    std::printf("  the same with the engine's hops only  %8.0f requests/s\n", hopRate);
    std::printf("  ZVTaskEngine GET tasks                %8.0f tasks/s\n", taskRate);
    std::printf("  task layer cost                       %7.1f %% of the throughput (target: under 10 %%)\n",
                cost * 100);
    std::printf("  of which the tasks beyond the hops    %7.1f %%\n", (1.0 - taskRate / hopRate) * 100);
    return cost < 0.10 ? 0 : 2;
}
