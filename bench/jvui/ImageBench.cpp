// The picture hot paths: a screen of avatars filled from the memory cache and drawn, and a disk
// hit of a 640 x 640 picture against decoding the same bytes straight away; and what the hostile
// pictures cost: pictures of extreme proportions through every shape at list, page and screen
// sizes, with the process's peak memory above where it started (target: well under 100 MB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pf/foundation/FileManager.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/WebImageDownloader.h"
#include "ui/WebImageManager.h"

namespace {

std::string tempFolder(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A photo-like picture: a gradient with some detail, so PNG has real work to do.
pf::Ref<pf::Image> picture(int side) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            p[0] = uint8_t(x * 255 / side);
            p[1] = uint8_t(y * 255 / side);
            p[2] = uint8_t((x * y / 7 + x * 3) & 0xFF);
            p[3] = 255;
        }
    return pf::Image::fromRGBA(side, side, rgba.data());
}

void BM_ThirtyAvatarsFromMemoryOneFrame(benchmark::State& state) {
    auto cache = pf::make<WebImageCache>(tempFolder("bench-memory"));
    ScreenServices::Replacement services({.webImageManager = pf::make<WebImageManager>(cache)});
    auto window = pf::make<pf::Window>(pf::Screen::main().bounds());
    window->setBackgroundColor(pf::Color::white());
    window->makeKeyAndVisible();
    std::vector<pf::Ref<pf::ImageView>> views;
    std::vector<pf::Url> urls;
    for (int i = 0; i < 30; ++i) {
        auto view = pf::make<pf::ImageView>(pf::Rect(10 + (i % 5) * 62, 70 + (i / 5) * 80, 50, 50));
        window->addSubview(view);
        views.push_back(view);
        pf::Url url("https://img.example/avatars/" + std::to_string(i) + ".png?k5_circle=1");
        cache->storeImage(picture(100), pf::Data(), url.absoluteString(), false);
        urls.push_back(url);
    }
    auto ctx = pf::GraphicsContext::imageContext(window->bounds().size, pf::Screen::main().scale());
    for (auto _ : state) {
        for (size_t i = 0; i < views.size(); ++i)
            RemoteImage::setImageWithURL(views[i], urls[(i + state.iterations()) % urls.size()]);
        window->render(*ctx);
    }
}
BENCHMARK(BM_ThirtyAvatarsFromMemoryOneFrame)->Unit(benchmark::kMillisecond);

pf::Data pngOf640() {
    static pf::Data png = *picture(640)->pngData();
    return png;
}

void BM_PlainDecode640(benchmark::State& state) {
    pf::Data png = pngOf640();
    for (auto _ : state) benchmark::DoNotOptimize(pf::Image::fromData(png));
}
BENCHMARK(BM_PlainDecode640)->Unit(benchmark::kMillisecond);

struct Found : pf::Object, WebImageCacheDelegate {
    int hits = 0;
    void imageCacheDidFindImage(WebImageCache&, const pf::Ref<pf::Image>&, const std::string&,
                                const pf::Dictionary&) override {
        ++hits;
    }
};

void BM_DiskHit640(benchmark::State& state) {
    auto cache = pf::make<WebImageCache>(tempFolder("bench-disk"));
    const std::string key = "https://img.example/photo.jpg?resize=640x640";
    auto image = picture(640);
    cache->storeImage(image, pngOf640(), key, true);
    cache->waitForDisk();
    auto found = pf::make<Found>();
    for (auto _ : state) {
        cache->clearMemory();
        int before = found->hits;
        cache->queryDiskCacheForKey(key, found, {});
        pf::RunLoop::main().runUntil([&] { return found->hits > before; }, 10.0);
    }
    if (found->hits != int(state.iterations())) state.SkipWithError("a disk hit was missed");
}
BENCHMARK(BM_DiskHit640)->Unit(benchmark::kMillisecond);

// The process's resident memory and its peak since the peak was last reset, in kB (/proc).
long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}
// Writing 5 to clear_refs starts the peak (VmHWM) again from what is resident now.
bool resetPeakMemory() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

// Each picture of extreme proportions (well within the pixel limit) through each shape at list,
// page and the screen's sizes, as downloads of avatars and covers would bring them; the
// counter is the peak of the process's resident memory above what it held before the first.
void BM_ExtremePicturesThroughEveryShape(benchmark::State& state) {
    std::vector<pf::Data> pictures;
    for (auto [w, h] : {std::pair{1, 20000}, {20000, 1}, {1, 3200}, {3, 1}, {1, 30000}}) {
        std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
        pictures.push_back(*pf::Image::fromRGBA(w, h, rgba.data())->pngData());
    }
    const char* shapes[] = {"https://a/p.png?k5_circle=1", "https://a/p.png?k5_crop=0&k5_radius=6",
                            "https://a/p.png?k5_crop=1&k5_radius=6&resize=8192x8192", "https://a/p.png?k5_qr=qr"};
    const PictureFit fits[] = {pf::Size{50, 50},   pf::Size{100, 100}, pf::Size{146, 146},
                               pf::Size{640, 320}, pf::Size{180, 0},   PictureFit()};
    if (!resetPeakMemory()) state.SkipWithError("the peak memory cannot be reset");
    const long before = statusKilobytes("VmRSS:");
    int failed = 0;
    for (auto _ : state) {
        for (const auto& bytes : pictures)
            for (const char* url : shapes)
                for (const auto& fit : fits)
                    if (!WebImageDownloader::processDownloadedData(url, bytes, nullptr, fit)) ++failed;
    }
    state.counters["peak_mb_above_start"] = double(statusKilobytes("VmHWM:") - before) / 1024;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_ExtremePicturesThroughEveryShape)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
