// Sound through the platform's parser and output queue, as the streaming engine feeds it, on the
// device-less output: 60 s of MP3 at 128 kbit/s and 60 s of an AMR voice clip, parsed, decoded
// and queued as fast as possible ("x real time" should stay at 50 or above), and the CPU that
// one second of real-time MP3 playback through the whole engine costs (under 20 ms).
#include <benchmark/benchmark.h>

#include <opencore-amrnb/interf_dec.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstring>
#include <thread>
#include <vector>

#include "media/AmrClip.h"
#include "media/StreamingAudioEngine.h"
#include "pf/media/AudioFileStream.h"
#include "pf/media/AudioQueue.h"
#include "pf/runtime/RunLoop.h"
#include "support/media/MediaFiles.h"

namespace {

constexpr double kSeconds = 60;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Queues packets in buffers of at most `bound` bytes, fresh buffers each time: the device never
// hands them back, so nothing waits and only the work is measured.
struct Feeder {
    pf::Ref<pf::AudioOutputQueue> queue;
    uint32_t bound = 0;
    std::vector<uint8_t> bytes;
    std::vector<pf::AudioStreamPacketDescription> descs;

    void add(const uint8_t* p, uint32_t n) {
        if (bytes.size() + n > bound) flush();
        descs.push_back({int64_t(bytes.size()), 0, n});
        bytes.insert(bytes.end(), p, p + n);
    }
    void flush() {
        if (bytes.empty()) return;
        pf::AudioQueueBuffer* b = nullptr;
        queue->allocateBuffer(bound, &b);
        std::memcpy(b->audioData(), bytes.data(), bytes.size());
        b->audioDataByteSize = uint32_t(bytes.size());
        queue->enqueueBuffer(b, uint32_t(descs.size()), descs.data());
        bytes.clear();
        descs.clear();
    }
};

void BM_Mp3ParsedDecodedAndQueued(benchmark::State& state) {
    const pf::Data mp3 = pftest::MediaFiles::read(pftest::MediaFiles::mp3(kSeconds));
    for (auto _ : state) {
        Feeder feeder;
        std::unique_ptr<pf::AudioFileStream> parser;
        parser = pf::AudioFileStream::open(
            [&](pf::AudioFileStream& s, uint32_t property) {
                if (property != pf::AudioFileStream::ReadyToProducePackets) return;
                pf::AudioStreamDescription f;
                s.dataFormat(&f);
                s.packetSizeUpperBound(&feeder.bound);
                feeder.queue = pf::AudioOutputQueue::create(f, nullptr);
            },
            [&](pf::AudioFileStream&, const uint8_t* p, uint32_t, uint32_t n,
                const pf::AudioStreamPacketDescription* d) {
                for (uint32_t i = 0; i < n; ++i) feeder.add(p + d[i].startOffset, d[i].dataByteSize);
            },
            pf::AudioFileType::MP3);
        for (size_t at = 0; at < mp3.length(); at += 2048)
            parser->parseBytes(mp3.bytes() + at, std::min<size_t>(2048, mp3.length() - at));
        parser->finish();
        feeder.flush();
        benchmark::DoNotOptimize(feeder.queue->statistics().framesEnqueued);
        feeder.queue->dispose();
    }
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mp3ParsedDecodedAndQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AmrParsedDecodedAndQueued(benchmark::State& state) {
    std::vector<int16_t> pcm(size_t(kSeconds * 8000));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(6000 * std::sin(double(i) * 0.2));
    const pf::Data clip = AmrClip::encode(pcm);
    for (auto _ : state) {
        auto queue = pf::AudioOutputQueue::create(pf::AudioStreamDescription::linearPCM(8000, 1, 16), nullptr);
        void* decoder = Decoder_Interface_init();
        std::vector<int16_t> block;
        auto flush = [&] {
            pf::AudioQueueBuffer* b = nullptr;
            queue->allocateBuffer(2048, &b);
            b->audioDataByteSize = uint32_t(block.size() * 2);
            std::memcpy(b->audioData(), block.data(), b->audioDataByteSize);
            queue->enqueueBuffer(b);
            block.clear();
        };
        auto parser = pf::AudioFileStream::open(
            nullptr,
            [&](pf::AudioFileStream&, const uint8_t* p, uint32_t, uint32_t n,
                const pf::AudioStreamPacketDescription* d) {
                int16_t frame[160];
                for (uint32_t i = 0; i < n; ++i) {
                    // As the engine does: each frame decoded to 320 bytes, six to a 2048-byte buffer.
                    Decoder_Interface_Decode(decoder, p + d[i].startOffset, frame, 0);
                    if (block.size() + 160 > 1024) flush();
                    block.insert(block.end(), frame, frame + 160);
                }
            },
            pf::AudioFileType::AMR);
        for (size_t at = 0; at < clip.length(); at += 2048)
            parser->parseBytes(clip.bytes() + at, std::min<size_t>(2048, clip.length() - at));
        parser->finish();
        if (!block.empty()) flush();
        Decoder_Interface_exit(decoder);
        benchmark::DoNotOptimize(queue->statistics().framesEnqueued);
        queue->dispose();
    }
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AmrParsedDecodedAndQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole engine on the real clock, playing in real time: CPU of the process per second played.
void BM_Mp3RealTimePlaybackCpu(benchmark::State& state) {
    const std::string mp3 = pftest::MediaFiles::mp3(4.0);
    for (auto _ : state) {
        auto engine = StreamingAudioEngine::initWithURLString(mp3);
        engine->start();
        pf::RunLoop::current().runUntil([&] { return engine->isPlaying(); }, 10);
        const double cpuBefore = cpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        // The main thread sleeps: only what playing costs is counted (the engine's and the
        // queue's threads; the state notices wait on the main queue).
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        state.counters["cpu_ms_per_s"] = (cpuSeconds() - cpuBefore) * 1000 / played;
        engine->stop();
    }
}
BENCHMARK(BM_Mp3RealTimePlaybackCpu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
