// Requests per second for small GETs to the local test HTTPS server: through pf::HttpConnection
// (I/O thread, events handed to the run loop) against plain libcurl on the calling thread with
// kept-alive connections, one at a time and eight in flight. Prints ours / plain for each; the
// client's own overhead should keep the ratio at 0.8 or above.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "net/HttpConfiguration.h"
#include "net/HttpConnection.h"
#include "runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"

namespace {

pftest::TestHttpServer* server = nullptr;
std::map<std::string, double> rates;   // requests per second of each benchmark's last run

class Counter : public pf::HttpConnectionDelegate {
public:
    int finished = 0;
    int failed = 0;
    void connectionDidFinishLoading(pf::HttpConnection&) override { ++finished; }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error&) override { ++failed; }
};

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void record(benchmark::State& state, const std::string& name, std::chrono::steady_clock::time_point start, int64_t requests) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rates[name] = double(requests) / seconds;
    state.SetItemsProcessed(requests);
}

void ours(benchmark::State& state, int inFlight, const std::string& name) {
    auto counter = std::make_shared<Counter>();
    const std::string url = server->url("/small");
    auto& loop = pf::RunLoop::current();
    int64_t requests = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int target = counter->finished + counter->failed + inFlight;
        for (int i = 0; i < inFlight; ++i) pf::HttpConnection::start(pf::HttpRequest(url), counter);
        loop.runUntil([&] { return counter->finished + counter->failed >= target; }, 30);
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

void plain(benchmark::State& state, int inFlight, const std::string& name) {
    const std::string url = server->url("/small");
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> handles;
    for (int i = 0; i < inFlight; ++i) handles.push_back(plainHandle(url));
    int64_t requests = 0;
    bool failed = false;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (CURL* h : handles) curl_multi_add_handle(multi, h);
        int running = inFlight;
        while (running > 0) {
            curl_multi_perform(multi, &running);
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &queued))
            if (m->msg == CURLMSG_DONE && m->data.result != CURLE_OK) failed = true;
        for (CURL* h : handles) curl_multi_remove_handle(multi, h);
        requests += inFlight;
    }
    record(state, name, start, requests);
    for (CURL* h : handles) curl_easy_cleanup(h);
    curl_multi_cleanup(multi);
    if (failed) state.SkipWithError("requests failed");
}

void BM_PfHttpConnection_Sequential(benchmark::State& s) { ours(s, 1, "sequential"); }
void BM_PlainCurl_Sequential(benchmark::State& s) { plain(s, 1, "plain sequential"); }
void BM_PfHttpConnection_EightInFlight(benchmark::State& s) { ours(s, 8, "eight"); }
void BM_PlainCurl_EightInFlight(benchmark::State& s) { plain(s, 8, "plain eight"); }

BENCHMARK(BM_PfHttpConnection_Sequential)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainCurl_Sequential)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PfHttpConnection_EightInFlight)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainCurl_EightInFlight)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    pftest::TestHttpServer testServer;
    server = &testServer;
    testServer.setRecording(false);
    testServer.respond("/small", pftest::ScriptedResponse{.body = std::string(200, 's')});
    pf::HttpConfiguration::setExtraCaFile(testServer.caFile());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool ok = true;
    for (const auto& [ourName, plainName] : {std::pair{"sequential", "plain sequential"}, std::pair{"eight", "plain eight"}}) {
        if (!rates.count(ourName) || !rates.count(plainName)) continue;
        double ratio = rates[ourName] / rates[plainName];
        std::printf("%-10s ours %8.0f req/s, plain libcurl %8.0f req/s, ratio %.2f\n", ourName, rates[ourName],
                    rates[plainName], ratio);
        ok = ok && ratio >= 0.8;
    }
    testServer.stop();
    return ok ? 0 : 1;
}
