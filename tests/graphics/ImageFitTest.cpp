// Pictures decoded at the size they are shown: the size that comes out, the buffers the
// decoders make on the way (never one of the full size where the format lets them leave it
// out), the colours of a PNG shrunk row by row, and GIF frames that claim more than their screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "pf/graphics/Image.h"
#include "pf/graphics/detail/ImageCodecs.h"
#include "support/base/ExifJpeg.h"
#include "support/base/HandmadePictures.h"

using namespace pf;

namespace {

// Four quadrants: red, green, blue and half-transparent white.
const Image::Pixel kQuadrant[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};

int quadrantAt(int x, int y, int w, int h) { return (x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2); }

// Stored sideways (turned left), the picture a camera writes with EXIF orientation 6 for a
// w x h shot: turned upright, its quadrants are where they belong.
Ref<Image> quadrantPicture(int w, int h, bool sideways = false) {
    const int sw = sideways ? h : w, sh = sideways ? w : h;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const Image::Pixel& p = kQuadrant[sideways ? quadrantAt(w - 1 - y, x, w, h) : quadrantAt(x, y, w, h)];
            uint8_t* o = &rgba[(size_t(y) * sw + x) * 4];
            o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
        }
    return Image::fromRGBA(sw, sh, rgba.data());
}

// A w x h gradient as a JPEG: progressive or in one scan, with colour at full resolution (4:4:4)
// or at a quarter (4:2:0, what libjpeg writes by default).
Data gradientJpeg(int w, int h, bool progressive, bool fullColour) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (fullColour) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x)
            row[size_t(x) * 3] = uint8_t(x * 255 / w), row[size_t(x) * 3 + 1] = uint8_t(c.next_scanline * 255 / h),
                            row[size_t(x) * 3 + 2] = 128;
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Data out(buffer, size);
    std::free(buffer);
    return out;
}

bool closeTo(Image::Pixel p, Image::Pixel q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance &&
           std::abs(p.a - q.a) <= tolerance;
}

// Every pixel of the picture shows its quadrant's colour but along the middle lines, where a
// scaled picture may blend the two sides.
void expectQuadrantColours(const Image& image, bool opaqueOnly, int tolerance, const std::string& what) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (std::abs(2 * x + 1 - w) <= 2 || std::abs(2 * y + 1 - h) <= 2) continue;
            const int q = quadrantAt(x, y, w, h);
            if (opaqueOnly && q == 3) continue;
            if (!closeTo(image.pixelAt(x, y), kQuadrant[q], tolerance)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

// A picture comes scaled down, keeping its aspect, to the smallest size that covers the fit (a
// side of 0 left free), or, fitted inside, to the largest shown whole within it; never enlarged;
// and where the format allows it no buffer of its full size is made on the way (a PNG row by
// row, a JPEG at a reduced scale).
TEST(ImageFit, PicturesComeAtTheSizeTheyAreShownWithoutTheirFullSizeMade) {
    const auto png = *quadrantPicture(1200, 800)->pngData();
    const auto jpeg = *quadrantPicture(1200, 800)->jpegData(0.9f);
    const auto sideways = pftest::withExifOrientation(*quadrantPicture(1200, 800, true)->jpegData(0.9f), 6);
    const int64_t fullBytes = 1200 * 800 * 4;
    constexpr auto cover = Image::Fitting::Cover, inside = Image::Fitting::Inside;
    const struct {
        const char* name;
        const Data* bytes;
        Size fit;
        Image::Fitting fitting;
        int width, height;
        bool fullSizeMade;
    } cases[] = {
        {"png, a width", &png, {180, 0}, cover, 180, 120, false},
        {"png, a height", &png, {0, 100}, cover, 150, 100, false},
        {"png, a box it must cover", &png, {300, 300}, cover, 450, 300, false},
        {"png, larger than itself", &png, {2400, 0}, cover, 1200, 800, true},
        {"png, no fit", &png, {}, cover, 1200, 800, true},
        {"png, shown whole inside a box", &png, {300, 300}, inside, 300, 200, false},
        {"png, inside a box larger than itself", &png, {2400, 2400}, inside, 1200, 800, true},
        {"jpeg, a width", &jpeg, {180, 0}, cover, 180, 120, false},
        {"jpeg, a box", &jpeg, {300, 300}, cover, 450, 300, false},
        {"jpeg, inside a box", &jpeg, {300, 300}, inside, 300, 200, false},
        {"jpeg turned upright, a width", &sideways, {180, 0}, cover, 180, 120, false},
        {"jpeg turned upright, inside a tall box", &sideways, {150, 600}, inside, 150, 100, false},
    };
    for (const auto& c : cases) {
        const int64_t before = detail::decodeBufferBytes();
        Error error;
        auto image = Image::fromData(*c.bytes, 1, &error, ImageLimits().pixels, c.fit, c.fitting);
        const int64_t made = detail::decodeBufferBytes() - before;
        ASSERT_TRUE(image) << c.name << ": " << error.localizedDescription();
        EXPECT_EQ(image->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.name;
        if (c.fullSizeMade) EXPECT_GE(made, fullBytes) << c.name;
        else EXPECT_LE(made, fullBytes / 4) << c.name << ": the decoders made " << made << " bytes";
        expectQuadrantColours(*image, c.bytes != &png, c.bytes == &png ? 2 : 24, c.name);
    }
}

// A JPEG of several scans keeps every coefficient of the picture until its last scan, whatever
// size it is decoded at: 2 bytes a sample of each component, 96 MiB for a 4096 x 4096 photo with
// full-resolution colour. They may cost no more than the largest picture allowed costs decoded
// (4 bytes a pixel): past that it is refused as too large, fitted or not; one scan costs rows.
TEST(ImageFit, AJpegOfSeveralScansCostsNoMoreThanTheLimitsPictureDecoded) {
    const int64_t limit = 64 * 64;  // 16 KiB decoded; 4:4:4 coefficients of 64 x 64 are 24 KiB
    const struct {
        const char* name;
        bool progressive, fullColour;
        Size fit;
        bool decoded;
    } cases[] = {
        {"progressive, full-resolution colour", true, true, {}, false},
        {"progressive, full-resolution colour, fitted", true, true, {8, 8}, false},
        {"progressive, quarter colour (12 KiB)", true, false, {}, true},
        {"one scan, full-resolution colour", false, true, {}, true},
    };
    for (const auto& c : cases) {
        const Data bytes = gradientJpeg(64, 64, c.progressive, c.fullColour);
        Error error;
        auto image = Image::fromData(bytes, 1, &error, limit, c.fit);
        EXPECT_EQ(bool(image), c.decoded) << c.name;
        if (!c.decoded) {
            EXPECT_EQ(error.code(), Image::TooLarge) << c.name;
        }
    }
    auto whole = Image::fromData(gradientJpeg(64, 64, true, true));
    ASSERT_TRUE(whole) << "within the default limit";
    EXPECT_TRUE(closeTo(whole->pixelAt(48, 16), {191, 63, 128, 255}, 6));
}

// A PNG shrunk as its rows arrive gives every colour type's colours, transparency included, as
// the whole picture does; an interlaced one, whose rows come in seven passes, is read whole and
// scaled after.
TEST(ImageFit, ShrunkPngsKeepTheColoursOfEveryKind) {
    using pftest::PngColour;
    // Samples of each kind for the four quadrants (red, green, blue, half-transparent white).
    const std::vector<uint16_t> rgba8[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    const std::vector<uint16_t> rgb16[4] = {{65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}, {65535, 65535, 65535}};
    const std::vector<uint8_t> palette{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const struct {
        const char* name;
        pftest::PngForm form;
        std::function<std::vector<uint16_t>(int)> sample;  // by quadrant
        std::vector<uint8_t> transparency;
        bool opaqueOnly;
    } cases[] = {
        {"rgba", {64, 48, PngColour::RGBA, 8}, [&](int q) { return rgba8[q]; }, {}, false},
        {"rgba interlaced", {64, 48, PngColour::RGBA, 8, true}, [&](int q) { return rgba8[q]; }, {}, false},
        {"rgb 16-bit", {64, 48, PngColour::RGB, 16}, [&](int q) { return rgb16[q]; }, {}, true},
        {"palette with transparency",
         {64, 48, PngColour::Palette, 8},
         [](int q) { return std::vector<uint16_t>{uint16_t(q)}; },
         {255, 255, 255, 128},
         false},
        {"palette of 2 bits",
         {64, 48, PngColour::Palette, 2},
         [](int q) { return std::vector<uint16_t>{uint16_t(q)}; },
         {},
         true},
    };
    for (const auto& c : cases) {
        auto png = pftest::handmadePNG(
            c.form, [&](int x, int y) { return c.sample(quadrantAt(x, y, c.form.width, c.form.height)); }, palette,
            c.transparency);
        Error error;
        auto whole = Image::fromData(png, 1, &error);
        ASSERT_TRUE(whole) << c.name << ": " << error.localizedDescription();
        expectQuadrantColours(*whole, c.opaqueOnly, 1, std::string(c.name) + " whole");
        auto shrunk = Image::fromData(png, 1, &error, ImageLimits().pixels, {16, 0});
        ASSERT_TRUE(shrunk) << c.name << ": " << error.localizedDescription();
        EXPECT_EQ(shrunk->pixelWidth(), 16) << c.name;
        EXPECT_EQ(shrunk->pixelHeight(), 12) << c.name;
        expectQuadrantColours(*shrunk, c.opaqueOnly, c.form.interlaced ? 8 : 1, c.name);
    }
    // Grey levels stay grey: a 1-bit picture, black left and white right.
    auto bits = pftest::handmadePNG({64, 8, PngColour::Gray, 1},
                                    [](int x, int) { return std::vector<uint16_t>{uint16_t(x < 32 ? 0 : 1)}; });
    auto grey = Image::fromData(bits, 1, nullptr, ImageLimits().pixels, {8, 0});
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixelAt(1, 0), (Image::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(grey->pixelAt(6, 0), (Image::Pixel{255, 255, 255, 255}));
}

// A GIF's frame may claim far more than its screen: 46 KB describe an 8192 x 8192 frame on a
// 1 x 1 screen. Each frame answers to the caller's pixel limit, and what is decoded costs the
// screen and one row of the frame, never the frame; only what lies on the screen is kept.
TEST(ImageFit, AGifFrameCostsNoMoreThanItsScreen) {
    const Data huge = pftest::handmadeGIF({1, 1}, {0, 0, 8192, 8192});
    EXPECT_LT(huge.size(), 60000u);
    const struct {
        const char* name;
        Data gif;
        int64_t maxPixels;
        bool decodes;
        int screenSide;
        int64_t mostBytes;  // what the decoders may make
    } cases[] = {
        {"a huge frame past the caller's limit", huge, 16 << 20, false, 1, 0},
        {"a huge frame within the decoders' own", huge, ImageLimits().pixels, true, 1, 4 + 8192},
        {"an interlaced one", pftest::handmadeGIF({2, 2}, {0, 0, 4096, 4096, true}), ImageLimits().pixels, true, 2,
         16 + 4096},
    };
    for (const auto& c : cases) {
        const int64_t before = detail::decodeBufferBytes();
        Error error;
        auto image = Image::fromData(c.gif, 1, &error, c.maxPixels);
        EXPECT_LE(detail::decodeBufferBytes() - before, c.mostBytes) << c.name;
        ASSERT_EQ(bool(image), c.decodes) << c.name;
        if (!image) {
            EXPECT_EQ(error.code(), Image::TooLarge) << c.name;
            continue;
        }
        EXPECT_EQ(image->pixelWidth(), c.screenSide) << c.name;
        EXPECT_EQ(image->pixelHeight(), c.screenSide) << c.name;
        EXPECT_EQ(image->pixelAt(0, 0), (Image::Pixel{255, 0, 0, 255})) << c.name;
    }

    // Frames that reach past a 4 x 4 screen's edges keep only their part on the screen.
    const struct {
        pftest::GifFrame frame;
        int inside[4];  // x0, y0, x1, y1 (exclusive) of the red part
    } placed[] = {
        {{2, 2, 5, 5}, {2, 2, 4, 4}},
        {{3, 0, 10, 1}, {3, 0, 4, 1}},
        {{0, 1, 2, 9, true}, {0, 1, 2, 4}},
        {{9, 9, 3, 3}, {0, 0, 0, 0}},
    };
    for (const auto& p : placed) {
        auto image = Image::fromData(pftest::handmadeGIF({4, 4}, p.frame));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->pixelWidth(), 4);
        ASSERT_EQ(image->pixelHeight(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool red = x >= p.inside[0] && x < p.inside[2] && y >= p.inside[1] && y < p.inside[3];
                EXPECT_EQ(image->pixelAt(x, y).a, red ? 255 : 0)
                    << "frame at " << p.frame.left << "," << p.frame.top << ": pixel " << x << "," << y;
            }
    }
}
