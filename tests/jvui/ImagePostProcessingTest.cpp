#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/detail/ImageCodecs.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Screen.h"
#include "support/base/HandmadePictures.h"
#include "ui/WebImageCache.h"
#include "ui/WebImageDownloader.h"

namespace {
// A 40 x 20 pixel image: left half red, right half blue.
pf::Ref<pf::Image> twoTone() {
    std::vector<uint8_t> px(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[(y * 40 + x) * 4];
            p[0] = x < 20 ? 255 : 0, p[1] = 0, p[2] = x < 20 ? 0 : 255, p[3] = 255;
        }
    return pf::Image::fromRGBA(40, 20, px.data(), 1);
}
pf::Data png(const pf::Ref<pf::Image>& image) { return *image->pngData(); }
}  // namespace

TEST(ImagePostProcessing, CircleCutsTheCentredSquare) {
    auto out = WebImageDownloader::circleImage(twoTone());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), pf::Size(20, 20));
    EXPECT_EQ(out->scale(), 2.0f);  // the screen's
    EXPECT_EQ(out->pixelAt(0, 0).a, 0) << "corner outside the circle";
    EXPECT_EQ(out->pixelAt(39, 39).a, 0);
    auto left = out->pixelAt(12, 20), right = out->pixelAt(28, 20);
    EXPECT_EQ(left.a, 255);
    EXPECT_GT(left.r, 200);  // the square from x 10 to 30: red then blue
    EXPECT_GT(right.b, 200);
}

TEST(ImagePostProcessing, RoundCornersAndFill) {
    auto out = WebImageDownloader::roundCornerImage(twoTone(), 6, {0, 0});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 40);
    EXPECT_EQ(out->scale(), 1.0f);
    EXPECT_EQ(out->pixelAt(0, 0).a, 0);
    EXPECT_EQ(out->pixelAt(39, 19).a, 0);
    EXPECT_EQ(out->pixelAt(6, 0).a, 255);
    EXPECT_EQ(out->pixelAt(20, 10).a, 255);

    // Fill 10 x 10: scaled by 0.5, the middle kept (red left of centre, blue right).
    auto filled = WebImageDownloader::image(twoTone(), {10, 10});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->pixelWidth(), 10);
    EXPECT_EQ(filled->pixelHeight(), 10);
    EXPECT_GT(filled->pixelAt(1, 5).r, 200);
    EXPECT_GT(filled->pixelAt(8, 5).b, 200);
    EXPECT_FALSE(WebImageDownloader::image(nullptr, {10, 10}));
}

TEST(ImagePostProcessing, QrStacksBelowAtScreenWidth) {
    auto qr = pf::Image::filled({10, 5}, 1, 0, 255, 0);
    auto out = WebImageDownloader::imageWithQR(twoTone(), qr);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), pf::Size(320, 160 + 160));
    EXPECT_GT(out->pixelAt(10, 10).r, 200);
    EXPECT_GT(out->pixelAt(10, 200).g, 200);
    EXPECT_FALSE(WebImageDownloader::imageWithQR(nullptr, qr));
}

TEST(ImagePostProcessing, EffectChosenByUrlParameters) {
    pf::Data bytes = png(twoTone());
    const struct {
        const char* url;
        float width, height;  // points
        float scale;
        bool cornerClear;
    } cases[] = {
        {"http://a/p.png", 40, 20, 1, false},
        {"http://a/p.png?k5_circle=1&k5_radius=5", 20, 20, 2, true},                         // circle wins
        {"http://a/p.png?k5_circle=0&k5_crop=0&k5_radius=4&resize=10x10", 10, 10, 1, true},  // crop 0 is present
        {"http://a/p.png?k5_crop=1&k5_radius=4&resize=10y10", 10, 10, 1, true},
        {"http://a/p.png?k5_crop=1&k5_radius=4&resize=100", 40, 20, 1, true},  // no sides: rounds only
        {"http://a/p.png?k5_radius=4&resize=10x10", 40, 20, 1, true},          // no crop asked
        {"http://a/p.png?k5_qr=no_such_image", 320, 160, 1, false},
    };
    // The effects on the whole picture, asked for by name: the sizes are the picture's own.
    for (const auto& c : cases) {
        auto r = WebImageDownloader::processDownloadedData(c.url, bytes, nullptr, PictureFit::whole());
        ASSERT_TRUE(r) << c.url;
        EXPECT_EQ(r->image->size(), pf::Size(c.width, c.height)) << c.url;
        EXPECT_EQ(r->image->scale(), c.scale) << c.url;
        EXPECT_EQ(r->image->pixelAt(0, 0).a == 0, c.cornerClear) << c.url;
        auto cached = pf::Image::fromData(r->data);
        ASSERT_TRUE(cached) << c.url;
        EXPECT_EQ(cached->pixelWidth(), r->image->pixelWidth()) << "cached as PNG: " << c.url;
    }
    pf::Error error;
    EXPECT_FALSE(
        WebImageDownloader::processDownloadedData("http://a/p.png", pf::Data::fromString("not an image"), &error));
    EXPECT_EQ(error.code(), WebImageDownloader::NotAnImage);
}

TEST(ImagePostProcessing, PicturesAboveTheLimitFailBeforeDecoding) {
    // Headers that announce 5000 x 4000 pixels, with no picture behind them.
    pf::Data pngHeader;
    const uint8_t pngBytes[] = {0x89, 'P', 'N', 'G',  0x0D, 0x0A, 0x1A, 0x0A, 0,    0, 0, 13, 'I', 'H', 'D',
                                'R',  0,   0,   0x13, 0x88, 0,    0,    0x0F, 0xA0, 8, 6, 0,  0,   0};
    pngHeader.append(pngBytes, sizeof pngBytes);
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0,    4,    'J',  'F', 0xFF, 0xC0,
                            0,    11,   8,    0x0F, 0xA0, 0x13, 0x88, 3,   0,    0};
    pf::Data jpegHeader;
    jpegHeader.append(jpeg, sizeof jpeg);
    for (const auto& bytes : {pngHeader, jpegHeader}) {
        auto size = pf::Image::announcedPixelSize(bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, pf::Size(5000, 4000));
        pf::Error error;
        EXPECT_FALSE(WebImageDownloader::processDownloadedData("http://a/p.png", bytes, &error));
        EXPECT_EQ(error.code(), WebImageDownloader::TooLarge);
    }
    auto small = png(twoTone());
    EXPECT_EQ(pf::Image::announcedPixelSize(small),
              pf::Size(float(twoTone()->pixelWidth()), float(twoTone()->pixelHeight())));
}

// A list picture is decoded at the size its row shows it (here 90 points wide, 180 pixels at
// the screen's scale) and its effect drawn on that, whatever size the server sent; asked for
// whole, the picture keeps its own. What the cache keeps, PNG, is the same picture.
// A shape is cut at the pixels it is shown with also from a smaller source (a 96-pixel avatar in
// a 73-point circle, 146 pixels): drawn up first, its edge is the screen's, not the source's
// enlarged; a picture without a shape keeps its own pixels.
TEST(ImagePostProcessing, AListPictureIsKeptAtTheSizeItIsShown) {
    std::vector<uint8_t> rgba(1200 * 900 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 3] = 255;
    const pf::Data photo = png(pf::Image::fromRGBA(1200, 900, rgba.data()));
    const pf::Data avatar = png(pf::Image::filled({96, 96}, 1, 200, 0, 0));
    const pf::Size row{180, 0};
    const struct {
        const char* url;
        const pf::Data* source;
        PictureFit fit;
        int width, height;
    } cases[] = {
        {"http://a/p.png", &photo, row, 180, 135},
        {"http://a/p.png?k5_circle=1", &photo, row, 135, 135},
        {"http://a/p.png?k5_crop=0&k5_radius=6", &photo, row, 180, 135},
        {"http://a/p.png?k5_crop=1&k5_radius=6&resize=180x180", &photo, row, 180, 180},
        {"http://a/p.png?k5_circle=1", &photo, pf::Size{50, 50}, 50, 50},
        {"http://a/p.png", &photo, PictureFit::whole(), 1200, 900},
        {"http://a/p.png?k5_circle=1", &avatar, pf::Size{146, 146}, 146, 146},
        {"http://a/p.png?k5_crop=0&k5_radius=10", &avatar, pf::Size{150, 150}, 150, 150},
        {"http://a/p.png", &avatar, pf::Size{146, 146}, 96, 96},
    };
    for (const auto& c : cases) {
        auto r = WebImageDownloader::processDownloadedData(c.url, *c.source, nullptr, c.fit);
        ASSERT_TRUE(r) << c.url;
        EXPECT_EQ(r->image->pixelWidth(), c.width) << c.url;
        EXPECT_EQ(r->image->pixelHeight(), c.height) << c.url;
        auto cached = pf::Image::fromData(r->data);
        ASSERT_TRUE(cached) << c.url;
        EXPECT_EQ(cached->pixelWidth(), c.width) << c.url;
    }
}

// A GIF whose frame claims far more than its 1 x 1 screen (8192 x 8192 in 46 KB) is judged by
// every picture's pixel limit and refused before any of its pixels is made, as it arrives and
// as the image cache's folder holds it.
TEST(ImagePostProcessing, AGifFrameLargerThanItsScreenIsRefusedUnmade) {
    const pf::Data gif = pftest::handmadeGIF({1, 1}, {0, 0, 8192, 8192});
    for (const PictureFit& fit : {PictureFit::whole(), PictureFit(pf::Size{180, 0})}) {
        const int64_t before = pf::detail::decodeBufferBytes();
        pf::Error error;
        EXPECT_FALSE(WebImageDownloader::processDownloadedData("http://a/p.gif", gif, &error, fit));
        EXPECT_EQ(error.code(), WebImageDownloader::TooLarge);
        EXPECT_EQ(pf::detail::decodeBufferBytes(), before) << "no buffer was made for it";
    }
    // Just past the limit, and within the decoders' own ceiling.
    const pf::Data pastTheLimit = pftest::handmadeGIF({1, 1}, {0, 0, 4096, 4097});
    EXPECT_FALSE(WebImageCache::decodeStored(pastTheLimit));
    EXPECT_TRUE(WebImageCache::decodeStored(pftest::handmadeGIF({1, 1}, {0, 0, 4096, 4096})));
}

// Pictures of extreme proportions, well within the pixel limit, through every shape at list and
// page sizes, at the screen's (no size named) and whole: each shape cuts its part from the
// picture before drawing it at the pixels it is shown with, so a result is of the order of those
// pixels (the whole picture's own; a composed one, of the screen's width and at most four
// screens of picture), whatever the picture's length or the crop its address asks for.
// The circle of a 1 x 3200 picture at 146 pixels, or of 1 x 20000 at 73, drew the whole picture
// up past the limit first and used the nothing that gave.
TEST(ImagePostProcessing, PicturesOfExtremeProportionsCostWhatTheirShapeShows) {
    const pf::Size pictures[] = {{1, 20000}, {20000, 1}, {1, 3200}, {3, 1}};
    enum Shape { Circle, Rounded, Cropped, Composed };
    const struct {
        Shape shape;
        const char* url;
    } shapes[] = {
        {Circle, "https://a/p.png?k5_circle=1"},
        {Rounded, "https://a/p.png?k5_crop=0&k5_radius=6"},
        {Cropped, "https://a/p.png?k5_crop=1&k5_radius=6&resize=146y146"},
        {Cropped, "https://a/p.png?k5_crop=1&k5_radius=6&resize=8192x8192"},
        {Composed, "https://a/p.png?k5_qr=qr"},
    };
    const PictureFit fits[] = {pf::Size{100, 100}, pf::Size{146, 146}, pf::Size{640, 320},
                               pf::Size{180, 0},   PictureFit(),       PictureFit::whole()};
    const double screenWidth = pf::Screen::main().bounds().size.width;
    const double screenHeight = pf::Screen::main().bounds().size.height;
    for (pf::Size picture : pictures) {
        std::vector<uint8_t> rgba(size_t(picture.width * picture.height) * 4, 255);
        const pf::Data bytes = png(pf::Image::fromRGBA(int(picture.width), int(picture.height), rgba.data()));
        for (const auto& s : shapes) {
            for (const PictureFit& fit : fits) {
                // A composed picture takes the screen's width whatever the fit: two of them do.
                if (s.shape == Composed && !fit.isWhole() && fit.pixels() != pf::Size{146, 146}) continue;
                const pf::Size shown = fit.pixels();
                const std::string what =
                    pf::format("%s of %.0f x %.0f at %.0f x %.0f%s", s.url, picture.width, picture.height, shown.width,
                               shown.height, fit.isWhole() ? " (whole)" : "");
                pf::Error error;
                auto r = WebImageDownloader::processDownloadedData(s.url, bytes, &error, fit);
                ASSERT_TRUE(r) << what << ": " << error.localizedDescription();
                const double w = r->image->pixelWidth(), h = r->image->pixelHeight();
                const double side = std::max(shown.width, shown.height);
                const double own = std::max(4.0, double(picture.width) * picture.height);
                double most = 4 * (fit.isWhole() ? own : side * side);
                if (s.shape == Composed) most = 8 * screenWidth * screenHeight;
                EXPECT_LE(w * h, most) << what << ": " << w << " x " << h;
                if (s.shape == Circle) {
                    EXPECT_EQ(w, h) << what;
                    if (!fit.isWhole()) {
                        EXPECT_LE(w, side) << what;
                    }
                }
                if (s.shape == Cropped) {
                    if (shown.width > 0) {
                        EXPECT_LE(w, shown.width) << what;
                    }
                    if (shown.height > 0) {
                        EXPECT_LE(h, shown.height) << what;
                    }
                }
                if (s.shape == Composed) {
                    EXPECT_EQ(w, screenWidth) << what;
                }
                if (w >= 8 && h >= 8) {
                    EXPECT_EQ(r->image->pixelAt(int(w) / 2, int(h) / 2).a, 255) << what << ": the picture is drawn";
                }
            }
        }
    }
}

TEST(ImagePostProcessing, FinishRunsOffTheMainThreadAndReportsOnIt) {
    pf::Ref<pf::Image> got;
    bool called = false;
    WebImageDownloader::finishDownload(
        "http://a/p.png?k5_circle=1", png(twoTone()),
        [&](pf::Ref<pf::Image> image, pf::Data data, std::optional<pf::Error> error) {
            EXPECT_FALSE(error);
            called = true;
            got = image;
            EXPECT_GT(data.size(), 0u);
        },
        PictureFit::whole());
    pf::RunLoop::main().runUntil([&] { return called; }, 10.0);
    ASSERT_TRUE(called);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), pf::Size(20, 20));
}
