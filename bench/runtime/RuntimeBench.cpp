// Run-loop hand-over costs: a perform sent to another thread's run loop and answered back (the
// round trip behind every cross-thread request), and main-queue async throughput (posting
// blocks and running them on the main loop).
#include <benchmark/benchmark.h>

#include <atomic>

#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"

namespace {

// Each iteration sends a block to the worker that posts a second block back to this thread's loop,
// then runs this loop until that second block has run.
void BM_PerformRoundTrip(benchmark::State& state) {
    auto worker = pf::Thread::start("bench.worker");
    pf::RunLoop& home = pf::RunLoop::current();
    bool answered = false;
    for (auto _ : state) {
        answered = false;
        // `answered` is set only by the block run on `home`, so it is read and written on the
        // benchmark thread alone.
        worker->perform([&home, &answered] { home.perform([&answered] { answered = true; }); });
        while (!answered) home.runOnce(pf::Date::distantFuture());
    }
    state.SetItemsProcessed(state.iterations());
    // Cancel, then join, so the worker thread has ended before `worker` goes away.
    worker->cancel();
    worker->join();
}
BENCHMARK(BM_PerformRoundTrip)->UseRealTime();

void BM_MainQueueAsync(benchmark::State& state) {
    const int batch = int(state.range(0));
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) pf::DispatchQueue::main().async([&ran] { ++ran; });
        // Keeps running pending blocks until none remain, so each iteration drains its whole
        // batch.
        while (pf::RunLoop::main().runPending()) {
        }
    }
    // Every posted block must have run exactly once by now; any shortfall marks the run failed.
    if (ran != batch * int(state.iterations())) state.SkipWithError("blocks lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
}
BENCHMARK(BM_MainQueueAsync)->Arg(1)->Arg(1000);

void BM_MainQueueAsyncFromAnotherThread(benchmark::State& state) {
    const int batch = 1000;
    std::atomic<int> ran{0};
    auto producer = pf::Thread::start("bench.producer");
    for (auto _ : state) {
        ran = 0;
        // The producer posts all 1000 blocks from its own thread while the main loop waits in
        // runOnce.
        producer->perform([&ran, batch] {
            for (int i = 0; i < batch; ++i) pf::DispatchQueue::main().async([&ran] { ++ran; });
        });
        while (ran < batch) pf::RunLoop::main().runOnce(pf::Date::distantFuture());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
    // Cancel, then join, so the producer has stopped before `producer` goes away.
    producer->cancel();
    producer->join();
}
BENCHMARK(BM_MainQueueAsyncFromAnotherThread)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
