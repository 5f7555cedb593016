// Recording 10,000 events through the tracker and uploading them to the statistics receiver of
// an in-process local portal (which deciphers, inflates and stores every record before it
// answers); and the compression plus encipherment of one upload body by the library, next to
// plain zlib and OpenSSL calls on the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>

#include "Quantaflow/DAConfiguration.h"
#include "Quantaflow/DADatabase.h"
#include "Quantaflow/DATracker.h"
#include "pf/foundation/Sandbox.h"
#include "support/base/ServiceAddress.h"
#include "support/base/TempDir.h"
#include "support/portal/RunningPortal.h"

namespace {

// Events per round, shared by recordEvents and both events_per_second counters.
constexpr int kEvents = 10000;

// A function-local static, so the directory is made on the first call from main and lasts until
// exit.
pftest::TempDir& home() {
    static pftest::TempDir dir("qfbench");
    return dir;
}

// The shared tracker and database are destroyed first, so each call starts from new instances and
// the previous run's records are not carried over; waitUntilIdle lets startup work finish before
// the caller times anything.
pf::Ref<DATracker> freshTracker() {
    DATracker::selfDestroy();
    DADatabase::selfDestroy();
    auto tracker = DATracker::sharedTracker();
    tracker->startTrackerWithAppKey(std::string("QF-4B35-0D1E9A7C2F60"), std::string("4.2.0"), std::string("cc_bench"),
                                    false, false);
    tracker->waitUntilIdle();
    return tracker;
}

// The first category takes i % 97, so 97 distinct values repeat over the 10,000 events.
void recordEvents(DATracker& tracker) {
    for (int i = 0; i < kEvents; ++i)
        tracker.trackEventWithMultipleCategories("赞新闻", 0,
                                                 {std::to_string(i % 97), std::string("官方资讯"),
                                                  std::to_string(100000 + i), std::string("新版本卡牌平衡性调整公告")});
    // Waiting for idle makes the measured time include the tracker's queued work, not just the
    // enqueueing.
    tracker.waitUntilIdle();
}

// The text of one upload of kEvents records, as the queue hands it out.
const std::string& uploadText() {
    // Lambda-initialised static: recorded and read once, on first use, and both compress
    // benchmarks then work on the same bytes.
    static std::string text = [] {
        auto tracker = freshTracker();
        recordEvents(*tracker);
        auto db = tracker->database();
        std::string out;
        // Run synchronously on the tracker's own queue, so these database calls do not interleave
        // with the tracker's queued work.
        tracker->dispatchQueue().sync([&] {
            int32_t id = 0;
            // The id written here is the one handed to markEventsForUpload before the upload text
            // is read.
            db->saveMetricsWithJsonString("{\"dataType\":\"h\"}\n", 1, &id);
            db->markEventsForUpload(id);
            out = db->jsonStringForUploading();
        });
        return out;
    }();
    return text;
}

void BM_RecordEvents(benchmark::State& state) {
    for (auto _ : state) {
        // Making the tracker is left out of the timing; only recording is measured.
        state.PauseTiming();
        auto tracker = freshTracker();
        state.ResumeTiming();
        recordEvents(*tracker);
    }
    state.counters["events_per_second"] =
        benchmark::Counter(double(kEvents) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Two fixed iterations in real time, since each one records 10,000 events and waits on the
// tracker's queue.
BENCHMARK(BM_RecordEvents)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_UploadEvents(benchmark::State& state) {
    // The portal stays up for the whole benchmark and receives every upload.
    pftest::RunningPortal portal;  // its CA becomes the extra trusted one
    // The returned value is kept for the whole function, so uploads go to the portal's receiver.
    const auto receiver = pftest::pointServiceAt("QuantaflowReceiverURL", portal->receiverUrl());
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new tracker and its 10,000 records are prepared outside the timing; only upload and
        // the wait for it are timed.
        auto tracker = freshTracker();
        recordEvents(*tracker);
        state.ResumeTiming();
        tracker->upload();
        tracker->waitUntilIdle();
        state.PauseTiming();
        // Any events left in the database mean the upload was not confirmed, and the run is marked
        // failed.
        if (tracker->database()->eventCount() != 0) state.SkipWithError("upload not confirmed");
        // The last recorded upload's body length is the size reported in body_bytes.
        bytes = size_t(portal->statUploads().back().bodyLength);
        state.ResumeTiming();
    }
    state.counters["body_bytes"] = double(bytes);
    state.counters["events_per_second"] =
        benchmark::Counter(double(kEvents) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UploadEvents)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_CompressEncipher_Library(benchmark::State& state) {
    pf::Data plain = pf::Data::fromString(uploadText());
    size_t out = 0;
    for (auto _ : state) {
        auto gz = DATracker::gzipDeflateData(plain);
        auto body = DATracker::encryptData(*gz);
        out = body->size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["in_bytes"] = double(plain.size());
    state.counters["out_bytes"] = double(out);
    state.SetBytesProcessed(int64_t(plain.size()) * state.iterations());
}
BENCHMARK(BM_CompressEncipher_Library)->Unit(benchmark::kMillisecond);

// The same work with zlib and OpenSSL called directly: one deflate into a buffer of
// deflateBound() bytes, one EVP AES-128-ECB pass.
void BM_CompressEncipher_PlainZlibOpenSSL(benchmark::State& state) {
    const std::string& text = uploadText();
    // The same key the library's upload path reads, so both ciphers work on equal input.
    std::string key = DAConfiguration::uploadKey();
    std::vector<unsigned char> gz, cipher;
    size_t out = 0;
    for (auto _ : state) {
        z_stream s{};
        // windowBits 31 (15 plus 16) asks zlib for a gzip wrapper with a 32 KB window.
        deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the worst-case size, so one deflate call with Z_FINISH completes the
        // stream.
        gz.resize(deflateBound(&s, uLong(text.size())));
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        s.avail_in = uInt(text.size());
        s.next_out = gz.data();
        s.avail_out = uInt(gz.size());
        deflate(&s, Z_FINISH);
        size_t gzSize = s.total_out;
        deflateEnd(&s);

        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           nullptr);
        // ECB with default padding adds 1 to 16 bytes, for example 1000 compressed bytes become
        // 1008, so gzSize + 16 always fits.
        cipher.resize(gzSize + 16);
        int n1 = 0, n2 = 0;
        EVP_EncryptUpdate(ctx, cipher.data(), &n1, gz.data(), int(gzSize));
        EVP_EncryptFinal_ex(ctx, cipher.data() + n1, &n2);
        EVP_CIPHER_CTX_free(ctx);
        out = size_t(n1 + n2);
        benchmark::DoNotOptimize(out);
    }
    state.counters["in_bytes"] = double(text.size());
    state.counters["out_bytes"] = double(out);
    state.SetBytesProcessed(int64_t(text.size()) * state.iterations());
}
BENCHMARK(BM_CompressEncipher_PlainZlibOpenSSL)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before any tracker starts, so every tracker works under the temporary directory.
    setenv("PF_APP_HOME", home().path().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The singletons are torn down before the static temporary directory is destroyed at exit.
    DATracker::selfDestroy();
    DADatabase::selfDestroy();
    return 0;
}
