// Requests per second for small GETs to the local test HTTPS server: through pf::HttpConnection
// (libcurl driven by the run loop, reports through the delegate) against plain libcurl multi on
// the calling thread, both with kept-alive connections, one at a time and eight in flight.
// After the Google Benchmark runs, the two are measured again taking turns, so both see the
// same machine load, and ours / plain is printed for each; the client's own overhead should
// keep it at 0.8 or above (the exit status says whether it did).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pf/net/HttpConnection.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace {

pftest::TestHttpServer* server = nullptr;
std::map<std::string, double> rates;  // requests per second of each benchmark's last run

class Counter : public pf::HttpConnectionDelegate {
public:
    int finished = 0;
    int failed = 0;
    void connectionDidFinishLoading(pf::HttpConnection&) override { ++finished; }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& e) override {
        if (!failed++) std::fprintf(stderr, "request failed: %s\n", e.localizedDescription().c_str());
    }
};

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void record(benchmark::State& state, const std::string& name, std::chrono::steady_clock::time_point start,
            int64_t requests) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rates[name] = double(requests) / seconds;
    state.SetItemsProcessed(requests);
}

// One round of `inFlight` requests through pf::HttpConnection; false when one failed.
bool oursRound(Counter& counter, const std::shared_ptr<Counter>& delegate, int inFlight) {
    static const std::string url = server->url("/small");
    int target = counter.finished + counter.failed + inFlight;
    for (int i = 0; i < inFlight; ++i) pf::HttpConnection::start(pf::HttpRequest(url), delegate);
    pf::RunLoop::current().runUntil([&] { return counter.finished + counter.failed >= target; }, 30);
    return counter.failed == 0;
}

void ours(benchmark::State& state, int inFlight, const std::string& name) {
    auto counter = std::make_shared<Counter>();
    int64_t requests = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        oursRound(*counter, counter, inFlight);
        requests += inFlight;
    }
    record(state, name, start, requests);
    if (counter->failed) state.SkipWithError("requests failed");
}

CURL* plainHandle(const std::string& url) {
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CAINFO, server->caFile().c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    return h;
}

// Plain libcurl: one multi handle and `inFlight` easy handles kept for every round.
struct Plain {
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> handles;
    bool failed = false;

    explicit Plain(int inFlight) {
        for (int i = 0; i < inFlight; ++i) handles.push_back(plainHandle(server->url("/small")));
    }
    ~Plain() {
        for (CURL* h : handles) curl_easy_cleanup(h);
        curl_multi_cleanup(multi);
    }
    void round() {
        for (CURL* h : handles) curl_multi_add_handle(multi, h);
        int running = int(handles.size());
        while (running > 0) {
            curl_multi_perform(multi, &running);
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &queued))
            if (m->msg == CURLMSG_DONE && m->data.result != CURLE_OK) {
                if (!failed) std::fprintf(stderr, "plain request failed: %s\n", curl_easy_strerror(m->data.result));
                failed = true;
            }
        for (CURL* h : handles) curl_multi_remove_handle(multi, h);
    }
};

void plain(benchmark::State& state, int inFlight, const std::string& name) {
    Plain p(inFlight);
    int64_t requests = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        p.round();
        requests += inFlight;
    }
    record(state, name, start, requests);
    if (p.failed) state.SkipWithError("requests failed");
}

// Ours and plain take turns round by round, so both see the same machine load and the same
// server (whose idle connections wait differently from busy ones); every 50 turns give one
// ours / plain ratio, and the median of those is the answer, which a burst of load elsewhere on
// the machine does not move.
double interleavedRatio(int inFlight, double* oursRate, double* plainRate) {
    using clock = std::chrono::steady_clock;
    auto counter = std::make_shared<Counter>();
    Plain p(inFlight);
    oursRound(*counter, counter, inFlight);  // connections made before timing
    p.round();
    const int turnsPerChunk = 50, chunks = std::max(20, 200 / inFlight);
    double oursTime = 0, plainTime = 0;
    std::vector<double> ratios;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        double ours = 0, plain = 0;
        for (int turn = 0; turn < turnsPerChunk; ++turn) {
            auto t0 = clock::now();
            oursRound(*counter, counter, inFlight);
            auto t1 = clock::now();
            p.round();
            auto t2 = clock::now();
            ours += std::chrono::duration<double>(t1 - t0).count();
            plain += std::chrono::duration<double>(t2 - t1).count();
        }
        oursTime += ours;
        plainTime += plain;
        ratios.push_back(plain / ours);
    }
    const double requests = double(chunks) * turnsPerChunk * inFlight;
    *oursRate = requests / oursTime;
    *plainRate = requests / plainTime;
    std::sort(ratios.begin(), ratios.end());
    return counter->failed || p.failed ? 0 : ratios[ratios.size() / 2];
}

void BM_PfHttpConnection_Sequential(benchmark::State& s) { ours(s, 1, "sequential"); }
void BM_PlainCurl_Sequential(benchmark::State& s) { plain(s, 1, "plain sequential"); }
void BM_PfHttpConnection_EightInFlight(benchmark::State& s) { ours(s, 8, "eight"); }
void BM_PlainCurl_EightInFlight(benchmark::State& s) { plain(s, 8, "plain eight"); }

BENCHMARK(BM_PfHttpConnection_Sequential)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainCurl_Sequential)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PfHttpConnection_EightInFlight)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainCurl_EightInFlight)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    pftest::TestHttpServer testServer;
    server = &testServer;
    testServer.setRecording(false);
    testServer.respond("/small", pftest::ScriptedResponse{.body = std::string(200, 's')});
    const pftest::TrustedCa trusted(testServer.caFile());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool ok = true;
    if (std::getenv("PF_BENCH_SKIP_RATIO")) return 0;  // when profiling one benchmark
    for (int inFlight : {1, 8}) {
        double oursRate = 0, plainRate = 0;
        double ratio = interleavedRatio(inFlight, &oursRate, &plainRate);
        std::printf(
            "%d in flight: pf::HttpConnection %8.0f req/s, plain libcurl %8.0f req/s, "
            "ours / plain (median of alternating turns) %.2f\n",
            inFlight, oursRate, plainRate, ratio);
        ok = ok && ratio >= 0.8;
    }
    testServer.stop();
    return ok ? 0 : 1;
}
