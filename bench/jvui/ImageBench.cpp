// The picture hot paths: a screen of avatars filled from the memory cache and drawn, and a disk
// hit of a 640 x 640 picture against decoding the same bytes straight away.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pf/foundation/FileManager.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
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

}  // namespace
