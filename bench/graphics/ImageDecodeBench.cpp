// Decoding a phone photo (4096 x 4096) for a list row 90 points wide (180 pixels) against
// decoding it whole, as PNG and as JPEG. The row's decode is what every list picture from
// outside costs; "made MiB" counts the buffers the decoders made for one picture (target: the
// row's picture and a row of the photo, far under the 64 MiB of the whole).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pf/graphics/Image.h"
#include "pf/graphics/detail/ImageCodecs.h"

namespace {

constexpr int kSide = 4096;

// Gradients with a checker, so that neither codec finds it trivially small.
const pf::Data& photo(bool jpeg) {
    static const auto make = [](bool asJpeg) {
        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x * 255 / kSide), p[1] = uint8_t(y * 255 / kSide);
                p[2] = ((x / 256 + y / 256) & 1) ? 200 : 60, p[3] = 255;
            }
        auto image = pf::Image::fromRGBA(kSide, kSide, rgba.data());
        return asJpeg ? *image->jpegData(0.85f) : *image->pngData();
    };
    static const pf::Data png = make(false), jpg = make(true);
    return jpeg ? jpg : png;
}

void decode(benchmark::State& state, bool jpeg, pf::Size fit) {
    const pf::Data& bytes = photo(jpeg);
    int64_t made = 0;
    for (auto _ : state) {
        const int64_t before = pf::detail::decodeBufferBytes();
        auto image = pf::Image::fromData(bytes, 1, nullptr, int64_t(16) << 20, fit);
        made = pf::detail::decodeBufferBytes() - before;
        benchmark::DoNotOptimize(image->pixelWidth());
    }
    state.counters["made MiB"] = double(made) / (1 << 20);
    state.counters["file KiB"] = double(bytes.size()) / 1024;
}

void BM_PngForARow(benchmark::State& state) { decode(state, false, {180, 0}); }
void BM_PngWhole(benchmark::State& state) { decode(state, false, {}); }
void BM_JpegForARow(benchmark::State& state) { decode(state, true, {180, 0}); }
void BM_JpegWhole(benchmark::State& state) { decode(state, true, {}); }

BENCHMARK(BM_PngForARow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegForARow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegWhole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
