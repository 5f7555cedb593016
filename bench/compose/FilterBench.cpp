// A typical photo filter on a picture of the size the filter screen previews (640 x 640).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "compose/MCFilter.h"
#include "compose/MCImageProcesser.h"

namespace {

// Fills every pixel from successive states of a linear congruential generator seeded with 12345,
// taking the top three bytes for red, green and blue and full alpha, so each run filters the same
// noisy picture.
pf::Ref<pf::Image> testPicture(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        rgba[i] = static_cast<uint8_t>(seed >> 24);
        rgba[i + 1] = static_cast<uint8_t>(seed >> 16);
        rgba[i + 2] = static_cast<uint8_t>(seed >> 8);
        rgba[i + 3] = 255;
    }
    return pf::Image::fromRGBA(size, size, rgba.data(), 1);
}

void BM_LomoFilter640(benchmark::State& state) {
    auto picture = testPicture(640);
    for (auto _ : state) benchmark::DoNotOptimize(MCFilter::lomoWithImage(picture));
    state.SetLabel("lomo, 640x640");
}
BENCHMARK(BM_LomoFilter640)->Unit(benchmark::kMillisecond);

void BM_SketchFilter640(benchmark::State& state) {
    auto picture = testPicture(640);
    for (auto _ : state) benchmark::DoNotOptimize(MCFilter::sketchWithImage(picture));
}
BENCHMARK(BM_SketchFilter640)->Unit(benchmark::kMillisecond);

void BM_TiltShift640(benchmark::State& state) {
    auto picture = testPicture(640);
    for (auto _ : state) benchmark::DoNotOptimize(MCFilter::tiltShiftWithImage(picture, 0.3f, 0.6f, false));
}
BENCHMARK(BM_TiltShift640)->Unit(benchmark::kMillisecond);

// Works on a raw buffer of 640 x 640 x 4 = 1,638,400 bytes, all set to 128, rather than on the
// noisy picture; ClobberMemory after each call makes the compiler treat that memory as read and
// written, so the call is not dropped.
void BM_GaussianBlur640(benchmark::State& state) {
    std::vector<uint8_t> buffer(640 * 640 * 4, 128);
    for (auto _ : state) {
        MCImageProcesser::gaussianBlurWithData(buffer.data(), 640, 640, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GaussianBlur640)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
