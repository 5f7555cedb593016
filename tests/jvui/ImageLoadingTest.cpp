// Remote pictures against the test HTTPS server: the memory and disk caches, the effects asked
// for in the URL, redirects, refused pictures and peers, one load per image view, and the avatar
// loaders with their placeholders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "ScreenDoubles.h"
#include "api/PictureDecoding.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/net/HttpError.h"
#include "pf/runtime/Activity.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "support/base/HandmadePictures.h"
#include "support/base/TempDir.h"
#include "support/net/ReplyGate.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/ui/UiDriver.h"
#include "support/runtime/Idle.h"
#include "support/screens/DecodingGate.h"
#include "ui/Escaped.h"
#include "ui/ImageHelpers.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/WebImageManager.h"

namespace {

std::string pngOf(const pf::Ref<pf::Image>& image) {
    auto data = image->pngData();
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->size());
}

// A square picture, left half red and right half blue.
pf::Ref<pf::Image> twoTone(int side = 40) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            p[0] = x < side / 2 ? 220 : 30;
            p[2] = x < side / 2 ? 30 : 220;
            p[1] = 40;
            p[3] = 255;
        }
    return pf::Image::fromRGBA(side, side, rgba.data());
}

pftest::ScriptedResponse picture(const pf::Ref<pf::Image>& image) {
    return {.status = 200, .body = pngOf(image), .contentType = "image/png"};
}

struct Loader : pf::Object, WebImageManagerDelegate {
    pf::Ref<pf::Image> image;
    std::optional<pf::Error> error;
    int calls = 0;
    void webImageManagerDidFinishWithImage(WebImageManager&, const pf::Ref<pf::Image>& i,
                                           const pf::Dictionary&) override {
        image = i;
        ++calls;
    }
    void webImageManagerDidFailWithError(WebImageManager&, const pf::Error& e, const pf::Dictionary&) override {
        error = e;
        ++calls;
    }
};

// A fresh manager over a fresh cache folder for each test, trusting the test server's CA.
struct ImageLoadingFixture {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pftest::TempDir folder{"imagecache"};
    pf::Ref<WebImageCache> cache = pf::make<WebImageCache>(folder.path());
    pf::Ref<WebImageManager> manager;
    std::optional<ScreenServices::Replacement> managerInPlace;
    ImageLoadingFixture() { use(pf::make<WebImageManager>(cache)); }
    // The last pictures' files are written before their folder goes.
    ~ImageLoadingFixture() { cache->waitForDisk(); }
    // Puts the manager in place of the shared one; the one before it is let go.
    void use(pf::Ref<WebImageManager> next) {
        managerInPlace.reset();
        manager = std::move(next);
        managerInPlace.emplace(ScreenServices::Set{.webImageManager = manager});
    }
    pf::Url url(const std::string& pathAndQuery) { return pf::Url(server.url(pathAndQuery)); }
    // Loads through the manager and waits (real time) for the answer.
    pf::Ref<Loader> load(const pf::Url& u, uint32_t options = 0) {
        auto loader = pf::make<Loader>();
        manager->downloadWithURL(u, loader, options);
        pftest::runUntil([&] { return loader->calls > 0; });
        return loader;
    }
    // A new manager and cache over the same folder: what a restart finds.
    void restart() {
        cache->waitForDisk();
        cache = pf::make<WebImageCache>(folder.path());
        use(pf::make<WebImageManager>(cache));
    }
};

}  // namespace

TEST(ImageLoading, MemoryHitSendsNothingAndDiskHitSurvivesARestart) {
    ImageLoadingFixture f;
    f.server.respond("/a.png", picture(twoTone()));
    auto first = f.load(f.url("/a.png"));
    ASSERT_TRUE(first->image) << (first->error ? first->error->localizedDescription() : "");
    EXPECT_EQ(f.server.requestCount(), 1u);

    auto again = pf::make<Loader>();
    f.manager->downloadWithURL(f.url("/a.png"), again);
    EXPECT_EQ(again->calls, 1) << "a memory hit answers at once";
    EXPECT_EQ(f.server.requestCount(), 1u);

    f.restart();
    EXPECT_EQ(f.cache->memoryCount(), 0u);
    auto fromDisk = f.load(f.url("/a.png"));
    ASSERT_TRUE(fromDisk->image);
    EXPECT_EQ(fromDisk->image->pixelWidth(), 40);
    EXPECT_EQ(f.server.requestCount(), 1u) << "the disk answered";
    EXPECT_EQ(f.cache->memoryCount(), 1u) << "and the picture is in memory again";

    // A memory-only load leaves nothing on disk. (A load that names no size is kept under the
    // screen's.)
    f.server.respond("/b.png", picture(twoTone(20)));
    ASSERT_TRUE(f.load(f.url("/b.png"), WebImageManager::CacheMemoryOnly)->image);
    f.cache->waitForDisk();
    auto key = [&f](const char* path) { return WebImageManager::cacheKey(f.url(path).absoluteString(), {}); };
    EXPECT_FALSE(pf::FileManager::exists(f.cache->cachePathForKey(key("/b.png"))));
    EXPECT_TRUE(pf::FileManager::exists(f.cache->cachePathForKey(key("/a.png"))));
}

TEST(ImageLoading, EffectsOfTheUrlAreDrawnAndCachedUnderIt) {
    ImageLoadingFixture f;
    f.server.respond("/p.png", picture(twoTone(40)));
    auto circle = f.load(f.url("/p.png?k5_circle=1"));
    ASSERT_TRUE(circle->image);
    EXPECT_EQ(circle->image->pixelAt(0, 0).a, 0) << "outside the circle";
    auto mid = circle->image->pixelAt(circle->image->pixelWidth() / 4, circle->image->pixelHeight() / 2);
    EXPECT_EQ(mid.a, 255);
    EXPECT_GT(mid.r, 150);

    auto rounded = f.load(f.url("/p.png?k5_crop=0&k5_radius=12"));
    ASSERT_TRUE(rounded->image);
    EXPECT_EQ(rounded->image->pixelAt(0, 0).a, 0) << "the corner is cut";
    EXPECT_EQ(rounded->image->pixelAt(20, 0).a, 255) << "the edge is not";
    EXPECT_EQ(f.server.requestCount(), 2u) << "each effect is its own cache entry";
    EXPECT_NE(f.cache->imageFromKey(WebImageManager::cacheKey(f.url("/p.png?k5_circle=1").absoluteString(), {})),
              nullptr);
}

// Pictures shown at a size are held at that size times the screen's scale, whatever the server
// sends: one photo in a 90-point row and in a 320-point header is two pictures of their own
// sizes, kept apart in the memory cache and on disk, and the cache counts their bytes. A load
// that names no size takes its view's.
TEST(ImageLoading, APictureIsHeldAtTheSizeItIsShown) {
    ImageLoadingFixture f;
    f.server.respond("/photo.png", picture(twoTone(1200)));
    const struct {
        pf::Size shown;  // points
        int side;        // pixels held
    } cases[] = {{{90, 0}, 180}, {{320, 0}, 640}, {{45, 45}, 90}};
    std::vector<pf::Ref<pf::ImageView>> views;
    int64_t held = 0;
    for (const auto& c : cases) {
        auto view = pf::make<pf::ImageView>(pf::Rect(0, 80, c.shown.width, c.shown.width));
        f.ui.window().addSubview(view);
        RemoteImage::setSizedImageWithUrl(view, f.server.url("/photo.png"), c.shown);
        ASSERT_TRUE(pftest::runUntil([&] { return view->image() != nullptr; })) << c.shown.width;
        EXPECT_EQ(view->image()->pixelWidth(), c.side) << c.shown.width;
        EXPECT_EQ(view->image()->pixelHeight(), c.side) << c.shown.width;
        held += int64_t(c.side) * c.side * 4;
        views.push_back(view);
    }
    EXPECT_EQ(f.cache->memoryCost(), held) << "each size is its own entry, counted by its bytes";
    EXPECT_LE(f.cache->memoryCost(), f.cache->memoryCapacity());

    // The disk keeps the sized picture under its own key: a restart finds it without a request.
    const size_t sent = f.server.requestCount();
    f.restart();
    auto again = pf::make<pf::ImageView>(pf::Rect(0, 80, 90, 90));
    RemoteImage::setSizedImageWithUrl(again, f.server.url("/photo.png"), {90, 0});
    ASSERT_TRUE(pftest::runUntil([&] { return again->image() != nullptr; }));
    EXPECT_EQ(again->image()->pixelWidth(), 180);
    EXPECT_EQ(f.server.requestCount(), sent);

    // Asked for without a size, a picture is held at its view's (60 x 30 points: covered by 120 x
    // 120 pixels); in a view not laid out yet, at no more than the screen's (1136 x 1136 covers
    // 640 x 1136), never at its own.
    const struct {
        pf::Rect frame;
        int side;
    } unsized[] = {{{0, 80, 60, 30}, 120}, {{}, 1136}};
    for (const auto& c : unsized) {
        auto view = pf::make<pf::ImageView>(c.frame);
        RemoteImage::setImageWithURL(view, f.url("/photo.png"));
        ASSERT_TRUE(pftest::runUntil([&] { return view->image() != nullptr; })) << c.side;
        EXPECT_EQ(view->image()->pixelWidth(), c.side);
        EXPECT_EQ(view->image()->pixelHeight(), c.side);
    }
}

// No layer below the image views reads a missing size as the whole picture: a load, a download,
// the processing and a file's decoding that name none take the screen's (640 x 1136 pixels, which
// a 4096 x 4096 photo covers at 1136 x 1136); the whole picture comes only when asked for by name.
TEST(ImageLoading, WithoutASizeNoLayerDecodesAPictureWhole) {
    ImageLoadingFixture f;
    const pf::Data gif = pftest::handmadeGIF({4096, 4096}, {0, 0, 4096, 4096});
    f.server.respond("/photo.gif", {.status = 200,
                                    .body = std::string(reinterpret_cast<const char*>(gif.bytes()), gif.size()),
                                    .contentType = "image/gif"});
    pftest::TempDir folder("photo");
    ASSERT_TRUE(pf::FileManager::writeFile(folder.file("photo.gif"), gif));
    struct Downloaded : pf::Object, WebImageDownloaderDelegate {
        pf::Ref<pf::Image> image;
        bool done = false;
        void imageDownloaderDidFinishWithImage(WebImageDownloader&, const pf::Ref<pf::Image>& i,
                                               const pf::Data&) override {
            image = i, done = true;
        }
        void imageDownloaderDidFailWithError(WebImageDownloader&, const pf::Error&) override { done = true; }
    };
    auto decodedFile = [&folder](PictureFit fit) {
        auto holder = pf::make<pf::Object>();
        pf::Ref<pf::Image> decoded;
        bool done = false;
        PictureDecoding::decodeFile(folder.file("photo.gif"),
                                    pf::Action(holder, [&](pf::Ref<pf::Image> i) { decoded = i, done = true; }), fit);
        pftest::runUntil([&] { return done; });
        return decoded;
    };
    const struct {
        const char* entry;
        std::function<pf::Ref<pf::Image>()> load;
    } entries[] = {
        {"WebImageManager::downloadWithURL", [&] { return f.load(f.url("/photo.gif"))->image; }},
        {"WebImageDownloader::downloaderWithURL",
         [&] {
             auto delegate = pf::make<Downloaded>();
             auto downloader = WebImageDownloader::downloaderWithURL(f.url("/photo.gif"), delegate);
             pftest::runUntil([&] { return delegate->done; });
             return delegate->image;
         }},
        {"WebImageDownloader::processDownloadedData",
         [&] {
             auto processed = WebImageDownloader::processDownloadedData(f.server.url("/photo.gif"), gif);
             return processed ? processed->image : nullptr;
         }},
        {"PictureDecoding::decodeFile", [&] { return decodedFile(pf::Size{}); }},
    };
    for (const auto& e : entries) {
        auto image = e.load();
        ASSERT_TRUE(image) << e.entry;
        EXPECT_EQ(image->pixelWidth(), 1136) << e.entry;
        EXPECT_EQ(image->pixelHeight(), 1136) << e.entry;
    }
    auto own = decodedFile(PictureFit::whole());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pixelWidth(), 4096) << "the whole picture, asked for by name";
}

TEST(ImageLoading, RedirectsCarryOnlyTheImageParametersToAnotherOrigin) {
    ImageLoadingFixture f;
    pftest::TestHttpServer other;
    other.respond("/b.png", picture(twoTone()));
    f.server.respond("/b.png", picture(twoTone()));
    f.server.redirect("/away.png", other.url("/b.png"));
    f.server.redirect("/here.png", f.server.url("/b.png"));
    const struct {
        pftest::TestHttpServer* target;
        const char* path;
        const char* query;
    } cases[] = {
        {&other, "/away.png?sid=7&resize=20x20&k5_circle=1", "resize=20x20&k5_circle=1"},
        {&f.server, "/here.png?sid=7&resize=20x20&k5_circle=1", "sid=7&resize=20x20&k5_circle=1"},
    };
    for (const auto& c : cases) {
        auto loaded = f.load(f.url(c.path));
        ASSERT_TRUE(loaded->image) << c.path;
        auto arrived = c.target->requestsTo("/b.png");
        ASSERT_FALSE(arrived.empty()) << c.path;
        EXPECT_EQ(arrived.back().query, c.query) << c.path;
        EXPECT_EQ(loaded->image->pixelAt(0, 0).a, 0) << "the effect of the original URL applies";
    }
}

TEST(ImageLoading, RefusedPicturesAreListedAndTransportFailuresAreNot) {
    ImageLoadingFixture f;
    // A PNG header announcing 5000 x 4000 pixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x0f\xa0\x08\x06\0\0\0", 29);
    f.server.respond("/huge.png", {.status = 200, .body = huge + std::string(1000, '\0')});
    f.server.respond("/text.png", {.status = 200, .body = "<html>not a picture</html>"});
    // A drawing sent as a PNG: rendered, its 119 bytes would be 256 MiB.
    f.server.respond("/drawing.png", {.status = 200,
                                      .body = "<svg xmlns='http://www.w3.org/2000/svg' width='8192' height='8192'>"
                                              "<rect width='8192' height='8192' fill='#c00'/></svg>",
                                      .contentType = "image/png"});
    f.server.respond("/gone.png", {.status = 404, .body = "no"});
    f.server.respond("/busy.png", {.status = 503, .body = "later"});
    const struct {
        const char* path;
        int64_t code;
        bool listed;
    } cases[] = {
        {"/huge.png", WebImageDownloader::TooLarge, true},      {"/text.png", WebImageDownloader::NotAnImage, true},
        {"/drawing.png", WebImageDownloader::NotAnImage, true}, {"/gone.png", WebImageDownloader::HttpStatus, true},
        {"/busy.png", WebImageDownloader::HttpStatus, false},
    };
    for (const auto& c : cases) {
        auto loaded = f.load(f.url(c.path));
        EXPECT_FALSE(loaded->image) << c.path;
        ASSERT_TRUE(loaded->error) << c.path;
        EXPECT_EQ(loaded->error->code(), c.code) << c.path;
        EXPECT_EQ(f.manager->isFailedURL(f.url(c.path).absoluteString()), c.listed) << c.path;
    }
    size_t sent = f.server.requestCount();
    auto again = pf::make<Loader>();
    f.manager->downloadWithURL(f.url("/huge.png"), again);
    EXPECT_EQ(f.server.requestCount(), sent) << "a listed URL is not asked again";
    EXPECT_EQ(f.manager->runningDownloads(), 0u);

    // A peer whose certificate no trusted CA signed.
    pftest::TestHttpServer stranger(pftest::TestHttpServer::Mode::Https,
                                    pftest::TestCertificates::generate("stranger"));
    stranger.respond("/a.png", picture(twoTone()));
    auto refused = f.load(pf::Url(stranger.url("/a.png")));
    EXPECT_FALSE(refused->image);
    ASSERT_TRUE(refused->error);
    EXPECT_FALSE(f.manager->isFailedURL(stranger.url("/a.png"))) << "a transport failure may be tried again";
    EXPECT_EQ(stranger.requestCount(), 0u);
}

TEST(ImageLoading, ABodyPastTheLimitFailsThatPictureAlone) {
    ImageLoadingFixture f;
    const std::string start = pngOf(twoTone(40));
    // Sent without a length, as an endless body is: the download stops at the limit.
    f.server.respond("/unending.png", {.status = 200,
                                       .body = start + std::string(3 * WebImageDownloader::kMaxBytes, '\0'),
                                       .contentType = "image/png",
                                       .chunked = true});
    f.server.respond("/announced.png", {.status = 200,
                                        .body = start,
                                        .contentType = "image/png",
                                        .contentLength = WebImageDownloader::kMaxBytes + 1,
                                        .cutAfter = int64_t(start.size())});
    f.server.respond("/fine.png", picture(twoTone(20)));
    for (const char* path : {"/unending.png", "/announced.png"}) {
        SCOPED_TRACE(path);
        auto loaded = f.load(f.url(path));
        EXPECT_FALSE(loaded->image);
        ASSERT_TRUE(loaded->error);
        EXPECT_EQ(loaded->error->domain(), WebImageDownloader::kErrorDomain);
        EXPECT_EQ(loaded->error->code(), WebImageDownloader::TooLarge);
        EXPECT_TRUE(f.manager->isFailedURL(f.url(path).absoluteString())) << "not fetched again on the next scroll";
    }
    EXPECT_EQ(f.manager->runningDownloads(), 0u);
    auto fine = f.load(f.url("/fine.png"));
    EXPECT_TRUE(fine->image) << "the next picture loads as usual";
}

TEST(ImageLoading, ANewUrlOnAViewCancelsItsEarlierLoad) {
    ImageLoadingFixture f;
    f.server.respond("/slow.png",
                     {.status = 200, .body = pngOf(twoTone(40)), .contentType = "image/png", .delay = 0.4});
    f.server.respond("/fast.png", picture(twoTone(10)));
    auto view = pf::make<pf::ImageView>(pf::Rect(10, 80, 40, 40));
    f.ui.window().addSubview(view);
    auto placeholder = pf::Image::filled({40, 40}, 2, 200, 200, 200);
    RemoteImage::setImageWithURL(view, f.url("/slow.png"), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    RemoteImage::setImageWithURL(view, f.url("/fast.png"), placeholder);
    ASSERT_TRUE(pftest::runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->pixelWidth(), 10);
    EXPECT_EQ(RemoteImage::pendingLoads(), 0u) << "the slow load was dropped";
    EXPECT_EQ(f.manager->runningDownloads(), 0u);
    pftest::runUntilIdle();  // past the slow answer
    EXPECT_EQ(view->image()->pixelWidth(), 10) << "still the second URL's picture";

    // A reused view given no URL shows its placeholder and nothing arrives later.
    f.server.respond("/slow2.png",
                     {.status = 200, .body = pngOf(twoTone(40)), .contentType = "image/png", .delay = 0.3});
    RemoteImage::setImageWithURL(view, f.url("/slow2.png"), placeholder);
    RemoteImage::setImageWithURL(view, std::nullopt, placeholder);
    pftest::runUntilIdle();
    EXPECT_EQ(view->image(), placeholder);
}

// A download keeps itself alive while it runs: a manager that goes (replaced, as at a change of
// account) ends its own, or they would run on, and be kept, for nobody.
TEST(ImageLoading, AManagerThatIsGoneEndsItsDownloads) {
    ImageLoadingFixture f;
    f.server.respond("/held.png", {.status = 200, .body = pngOf(twoTone(40)), .contentType = "image/png", .delay = 2});
    auto loader = pf::make<Loader>();
    f.manager->downloadWithURL(f.url("/held.png"), loader);
    ASSERT_TRUE(pftest::runUntil([&] { return f.manager->runningDownloads() == 1; }));
    const pf::Activity& transfers = pf::Activity::named("http transfers");
    ASSERT_EQ(transfers.count(), 1);
    f.use(pf::make<WebImageManager>(f.cache));
    EXPECT_EQ(transfers.count(), 0) << "the old manager's download ended with it";
    pftest::runUntilIdle();
    EXPECT_EQ(loader->calls, 0) << "and reported nothing";
}

// A screenful of photos arrives faster than it decodes, each waiting with its bytes: at most six
// are in hand at once, the others wait their turn, and every one arrives.
TEST(ImageLoading, AtMostSixPicturesAreInHandAtOnce) {
    ImageLoadingFixture f;
    const pf::Activity& transfers = pf::Activity::named("http transfers");
    std::vector<pf::Ref<Loader>> loaders;
    for (int i = 0; i < 9; ++i) {
        const std::string path = "/s" + std::to_string(i) + ".png";
        f.server.respond(path, {.status = 200, .body = pngOf(twoTone(10)), .contentType = "image/png", .delay = 0.2});
        loaders.push_back(pf::make<Loader>());
        f.manager->downloadWithURL(f.url(path), loaders.back());
    }
    int most = 0;
    ASSERT_TRUE(pftest::runUntil([&] {
        most = std::max(most, int(transfers.count()));
        return std::all_of(loaders.begin(), loaders.end(), [](const auto& l) { return l->calls > 0; });
    }));
    EXPECT_EQ(most, int(WebImageManager::kMaxActiveDownloads));
    for (const auto& l : loaders) EXPECT_TRUE(l->image);
    EXPECT_EQ(f.manager->runningDownloads(), 0u);
}

// Six pictures on a host that crawls, a redirect at a time, each sent just before the idle
// time-out would end the transfer, and a seventh from a good one: the crawling six stop holding
// places once they have crawled for a few seconds, so the seventh arrives then, and they end as
// transport failures (not listed) at their deadline, however their bytes keep coming.
TEST(ImageLoading, CrawlingPicturesHoldNoPlaceAndEndAtTheirDeadline) {
    ImageLoadingFixture f;
    pftest::ReplyGate gate;
    auto hopsAt = [&f](int hop) {
        const auto arrived = f.server.requests();
        return std::count_if(arrived.begin(), arrived.end(), [hop](const auto& r) {
            return r.path.starts_with("/crawl") && r.param("hop") == std::to_string(hop);
        });
    };
    std::vector<pf::Ref<Loader>> crawling;
    std::vector<std::string> urls;
    for (int i = 0; i < 6; ++i) {
        const std::string path = "/crawl" + std::to_string(i) + ".png";
        f.server.respond(path, [wait = gate.waiter(), next = f.server.url(path)](const pftest::RecordedRequest& r) {
            const int hop = std::atoi(r.param("hop").c_str());
            wait(hop);
            return pftest::ScriptedResponse{.status = 302,
                                            .headers = {{"Location", next + "?hop=" + std::to_string(hop + 1)}}};
        });
        urls.push_back(f.server.url(path));
        crawling.push_back(pf::make<Loader>());
        f.manager->downloadWithURL(pf::Url(urls.back()), crawling.back());
    }
    f.server.respond("/good.png", picture(twoTone(10)));
    auto good = pf::make<Loader>();
    f.manager->downloadWithURL(f.url("/good.png"), good);
    ASSERT_TRUE(pftest::runUntil([&] { return hopsAt(1) == 6; }));
    EXPECT_TRUE(f.server.requestsTo("/good.png").empty()) << "six are in hand";

    const double start = f.ui.clock().monotonic();
    auto elapsed = [&] { return f.ui.clock().monotonic() - start; };
    // A second at a time, as a user waits: the seventh sets out within a few seconds, not at the
    // crawlers' deadline.
    const pf::Activity& transfers = pf::Activity::named("http transfers");
    while (transfers.count() < 7 && elapsed() < 10) {
        f.ui.advance(1);
        ASSERT_TRUE(pftest::runUntilIdle({.waitForTransfers = false}));
    }
    ASSERT_EQ(transfers.count(), 7) << "the crawling six still hold every place after " << elapsed() << " s";
    ASSERT_TRUE(pftest::runUntil([&] { return good->calls > 0; }));
    EXPECT_TRUE(good->image);

    // Each hop answers a second before the idle time-out, until that would outlast the deadline.
    double progress = 0;
    for (int hop = 1; progress + WebImageDownloader::kTimeout <= WebImageDownloader::kTransferDeadline; ++hop) {
        progress += WebImageDownloader::kTimeout - 1;
        f.ui.advance(progress - elapsed());
        gate.open(hop);
        ASSERT_TRUE(pftest::runUntil([&] { return hopsAt(hop + 1) == 6; })) << hop;
        for (const auto& l : crawling) ASSERT_EQ(l->calls, 0) << "at " << elapsed() << " s";
    }
    f.ui.advance(WebImageDownloader::kTransferDeadline - 0.5 - elapsed());
    for (const auto& l : crawling) EXPECT_EQ(l->calls, 0);
    f.ui.advance(1);
    for (size_t i = 0; i < crawling.size(); ++i) {
        const auto& l = crawling[i];
        EXPECT_FALSE(l->image);
        ASSERT_TRUE(l->error) << urls[i];
        EXPECT_EQ(l->error->domain(), pf::HttpError::kDomain);
        EXPECT_EQ(l->error->code(), pf::HttpError::TimedOut);
        EXPECT_FALSE(f.manager->isFailedURL(urls[i])) << "may be tried again";
    }
    EXPECT_EQ(f.manager->runningDownloads(), 0u);
}

// Crawling transfers run beside the six only up to their own limit, so what a screenful of
// pictures on crawling hosts holds stays bounded: the thirteenth waits for one to end. (Two
// hosts, as the transfers to one host beyond eight wait for a connection of their own.)
TEST(ImageLoading, CrawlingPicturesRunBesideTheSixOnlyUpToTheirLimit) {
    ImageLoadingFixture f;
    pftest::TestHttpServer other;
    pftest::ReplyGate gate;
    const pf::Activity& transfers = pf::Activity::named("http transfers");
    const size_t limit = WebImageManager::kMaxActiveDownloads + WebImageManager::kMaxStalledDownloads;
    std::vector<pf::Ref<Loader>> loaders;
    for (size_t i = 0; i <= limit; ++i) {
        auto& server = i % 2 ? other : f.server;
        const std::string path = "/held" + std::to_string(i) + ".png";
        server.respond(path, [wait = gate.waiter(), body = pngOf(twoTone(10))](const pftest::RecordedRequest&) {
            wait(1);
            return pftest::ScriptedResponse{.status = 200, .body = body, .contentType = "image/png"};
        });
        loaders.push_back(pf::make<Loader>());
        f.manager->downloadWithURL(pf::Url(server.url(path)), loaders.back());
    }
    auto arrived = [&] { return f.server.requestCount() + other.requestCount(); };
    ASSERT_TRUE(pftest::runUntil([&] { return arrived() == WebImageManager::kMaxActiveDownloads; }));
    f.ui.advance(WebImageManager::kStallAfter);
    ASSERT_TRUE(pftest::runUntil([&] { return arrived() == limit; }));
    f.ui.advance(WebImageManager::kStallAfter);
    ASSERT_TRUE(pftest::runUntilIdle({.waitForTransfers = false}));
    EXPECT_EQ(arrived(), limit) << "every one crawls, and no more start";
    EXPECT_EQ(transfers.count(), int64_t(limit));

    gate.open(1);
    int64_t most = 0;
    ASSERT_TRUE(pftest::runUntil([&] {
        most = std::max(most, transfers.count());
        return std::all_of(loaders.begin(), loaders.end(), [](const auto& l) { return l->calls > 0; });
    }));
    EXPECT_EQ(most, int64_t(limit));
    for (const auto& l : loaders) EXPECT_TRUE(l->image);
}

// Bytes of a picture nobody wants any more are never decoded, whether its last delegate was
// cancelled or its view went away, while the transfer ran or while the bytes waited for their
// decoding turn; and the wanted picture beside them still is.
TEST(ImageLoading, APictureNobodyWantsAnyMoreIsNotDecoded) {
    ImageLoadingFixture f;
    pftest::ReplyGate replies;
    const pf::Activity& transfers = pf::Activity::named("http transfers");
    const struct {
        const char* name;
        bool view;           // a view's load, the view let go; else a delegate cancelled
        bool whileDecoding;  // when the bytes wait for their turn; else while they still come
    } cases[] = {
        {"delegate, transfer", false, false},
        {"delegate, decoding", false, true},
        {"view, transfer", true, false},
        {"view, decoding", true, true},
    };
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/unwanted" + std::to_string(++step) + ".png";
        f.server.respond(path, [wait = replies.waiter(), step, body = pngOf(twoTone(40))](const auto&) {
            wait(step);
            return pftest::ScriptedResponse{.status = 200, .body = body, .contentType = "image/png"};
        });
        const uint64_t decoded = WebImageDownloader::decodesBegun();
        pftest::DecodingGate decoding;
        auto loader = pf::make<Loader>();
        auto view = pf::make<pf::ImageView>(pf::Rect(0, 0, 40, 40));
        auto placeholder = pf::Image::filled({40, 40}, 2, 200, 200, 200);
        if (c.view) RemoteImage::setImageWithURL(view, f.url(path), placeholder);
        else f.manager->downloadWithURL(f.url(path), loader);
        ASSERT_TRUE(pftest::runUntil([&] { return f.server.requestsTo(path).size() == 1; }));
        auto giveUp = [&] {
            if (c.view) view.reset();
            else f.manager->cancelForDelegate(loader.get());
        };
        if (c.whileDecoding) {
            replies.open(step);
            ASSERT_TRUE(pftest::runUntil([&] { return transfers.count() == 0; })) << "the bytes wait behind the gate";
            giveUp();
        } else {
            giveUp();
            replies.open(step);
        }
        decoding.release();
        ASSERT_TRUE(pftest::runUntilIdle());
        EXPECT_EQ(WebImageDownloader::decodesBegun(), decoded);
        EXPECT_EQ(loader->calls, 0);
        EXPECT_EQ(f.manager->runningDownloads(), 0u);
        EXPECT_EQ(RemoteImage::pendingLoads(), 0u);
    }

    f.server.respond("/wanted.png", picture(twoTone(20)));
    const uint64_t decoded = WebImageDownloader::decodesBegun();
    auto view = pf::make<pf::ImageView>(pf::Rect(0, 0, 20, 20));
    RemoteImage::setImageWithURL(view, f.url("/wanted.png"));
    ASSERT_TRUE(pftest::runUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(WebImageDownloader::decodesBegun(), decoded + 1);
}

TEST(ImageLoading, CacheStaysWithinItsBytesAndEmptiesOnMemoryWarning) {
    pftest::TempDir folder("imagecache");
    const int64_t oneImage = 40 * 40 * 4;
    auto cache = pf::make<WebImageCache>(folder.path(), oneImage * 3);
    for (const char* key : {"k1", "k2", "k3"}) cache->storeImage(twoTone(), pf::Data(), key, false);
    EXPECT_TRUE(cache->imageFromKey("k1"));  // k1 becomes the most recently used
    cache->storeImage(twoTone(), pf::Data(), "k4", false);
    EXPECT_EQ(cache->memoryCost(), oneImage * 3);
    EXPECT_FALSE(cache->imageFromKey("k2")) << "the least recently used went first";
    EXPECT_TRUE(cache->imageFromKey("k1"));
    cache->storeImage(twoTone(80), pf::Data(), "big", false);
    EXPECT_FALSE(cache->imageFromKey("big")) << "larger than the whole cache";

    auto shared = WebImageCache::sharedImageCache();
    shared->storeImage(twoTone(), pf::Data(), "w", false);
    pf::Application::sharedApplication().receiveMemoryWarning();
    EXPECT_EQ(shared->memoryCount(), 0u);
}

TEST(ImageLoading, CleanDiskRemovesOldFiles) {
    pftest::TempDir folder("imagecache");
    auto cache = pf::make<WebImageCache>(folder.path());
    cache->storeImage(twoTone(), *twoTone()->pngData(), "old", true);
    cache->storeImage(twoTone(), *twoTone()->pngData(), "new", true);
    cache->waitForDisk();
    const double now = pf::Clock::current().now().timeIntervalSince1970();
    pf::FileManager::setModificationDate(cache->cachePathForKey("old"), pf::Date(now - 8 * 24 * 3600.0));
    pf::FileManager::setModificationDate(cache->cachePathForKey("new"), pf::Date(now - 3600.0));
    cache->cleanDisk();
    EXPECT_FALSE(pf::FileManager::exists(cache->cachePathForKey("old")));
    EXPECT_TRUE(pf::FileManager::exists(cache->cachePathForKey("new")));
}

TEST(ImageLoading, AvatarShowsItsPlaceholderThenThePicture) {
    ImageLoadingFixture f;
    auto seed = pf::FileManager::readFile(std::string(PF_SOURCE_DIR) + "/portal/seed/static/avatars/a1.png");
    ASSERT_TRUE(seed);
    f.server.respond("/static/avatars/a1.png",
                     {.status = 200,
                      .body = std::string(reinterpret_cast<const char*>(seed->bytes()), seed->size()),
                      .contentType = "image/png"});
    auto row = pf::make<pf::View>(pf::Rect(0, 64, 320, 60));
    row->setBackgroundColor(pf::Color::white());
    auto avatar = pf::make<pf::ImageView>(pf::Rect(15, 12, 30, 30));
    auto name = pf::make<pf::Label>(pf::Rect(55, 12, 200, 30));
    name->setText("云中漫步");
    row->addSubview(avatar);
    row->addSubview(name);
    f.ui.window().addSubview(row);
    JVAvatar::setUserAvatar(avatar, f.server.url("/static/avatars/a1.png"));
    auto placeholder = avatar->image();
    ASSERT_TRUE(placeholder) << "the themed placeholder shows at once";
    f.ui.layout();
    f.ui.writePNG(jvuitest::screenPNG("JVAvatar", "before"));
    ASSERT_TRUE(pftest::runUntil([&] { return avatar->image() != placeholder; }));
    f.ui.advance(RemoteImage::kCrossDissolve);
    f.ui.writePNG(jvuitest::screenPNG("JVAvatar", "after"));
    auto requests = f.server.requestsTo("/static/avatars/a1.png");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].query.find("k5_"), std::string::npos) << requests[0].query;
}
