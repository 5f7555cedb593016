/*
 * Tests for the image layer: decoding PNG, JPEG and GIF bytes, encoding PNG and JPEG, refusing
 * damaged, foreign or oversized input with the right error code, rendering SVG artwork under
 * limits, and transforming images by crop, scale, aspect and orientation. Most tests build their
 * input with the shared helper `halves`, a left-red, right-blue picture whose two colours make any
 * flip, crop or resample easy to see at known pixels. `near` absorbs the loss of JPEG and
 * resampling. The limit and drawing tests read `detail::drawingSurfacesMade` before and after a
 * call, so that a refusal is shown to have made no surface.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/PixelBytes.h"
#include "pf/graphics/detail/ImageCodecs.h"
#include "support/base/ExifJpeg.h"
#include "support/base/TempDir.h"

using namespace pf;

namespace {

// Two 4x4 GIFs (plain and interlaced) of a red, green, blue, transparent diagonal pattern,
// made by a few lines of LZW written for these tests.
const uint8_t kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00,
                        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00,
                        0x00, 0x03, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02, 0x0a,
                        0x44, 0xa8, 0x31, 0xe2, 0x40, 0x8d, 0x08, 0x07, 0x46, 0x05, 0x00, 0x3b};
// Both GIF arrays are 57 bytes long, so the `sizeof kGif` used for each in the GIF test covers
// either one.
const uint8_t kGifInterlaced[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x04, 0x00, 0x40, 0x02, 0x0a, 0x44, 0xa8, 0x51, 0x23, 0xc2, 0x88, 0x03, 0x07, 0x46, 0x05, 0x00, 0x3b};

const Image::Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kNone{0, 0, 0, 0};

// A width x height image: left half red, right half blue.
Ref<Image> halves(int w, int h, float scale = 1) {
    // Four bytes per pixel, in R, G, B, A order, row after row.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // For an odd width the left half is the smaller one, since `w / 2` rounds down.
            bool left = x < w / 2;
            p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = 255;
        }
    // `scale` sets pixels per point, so `halves(40, 20, 2)` is 20 x 10 points.
    return Image::fromRGBA(w, h, rgba.data(), scale);
}

// Compares channel by channel, each within `tolerance`; the default of 24 leaves room for JPEG
// loss and resampling.
bool near(Image::Pixel p, Image::Pixel q, int tolerance = 24) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance &&
           std::abs(p.a - q.a) <= tolerance;
}

}  // namespace

TEST(Image, PngRoundTripKeepsPixelsAndAlpha) {
    // Four pixels: opaque red, green at alpha 128, blue at alpha 0, and an opaque grey.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
    auto image = Image::fromRGBA(2, 2, rgba);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    Error error;
    auto back = Image::fromData(*png, 1, &error);
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_EQ(back->pixelWidth(), 2);
    EXPECT_EQ(back->pixelAt(0, 0), kRed);
    // A half-transparent pixel may come back off by rounding, hence a tolerance of 2.
    EXPECT_TRUE(near(back->pixelAt(1, 0), Image::Pixel{0, 255, 0, 128}, 2));
    // Only the alpha of the fully transparent pixel is checked, not its colour.
    EXPECT_EQ(back->pixelAt(0, 1).a, 0);
    EXPECT_EQ(back->pixelAt(1, 1), (Image::Pixel{10, 20, 30, 255}));
}

namespace {

uint32_t crc32(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // One bit at a time, with the reflected polynomial of the CRC-32 that PNG chunks carry;
        // `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The PNG with one more chunk right after its header, its CRC made right.
Data withChunk(const Data& png, const char* type, std::vector<uint8_t> body) {
    // A chunk starts with its body length as four big-endian bytes; the 4-byte body of `gAMA`
    // gives 0, 0, 0, 4.
    std::vector<uint8_t> chunk{uint8_t(body.size() >> 24), uint8_t(body.size() >> 16), uint8_t(body.size() >> 8),
                               uint8_t(body.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The CRC covers the type and the body, not the length, hence the 4-byte skip.
    const uint32_t crc = crc32(chunk.data() + 4, chunk.size() - 4);
    for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
    // 33 bytes are the 8-byte signature plus the header chunk: 4 of length, 4 of type, 13 of body
    // and 4 of CRC.
    Data out(png.bytes(), 33);  // signature and header
    out.append(chunk.data(), chunk.size());
    out.append(png.bytes() + 33, png.size() - 33);
    return out;
}

}  // namespace

// Plain 8-bit RGBA pictures take a faster road than libpng's; whatever the road, the pixels (or
// the refusal) are libpng's own.
TEST(Image, PngPixelsAreThoseLibpngReads) {
    std::vector<Data> pngs;
    for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {64, 48}, {333, 17}, {640, 300}}) {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        // The noise is reseeded for each size, so every run makes the same pictures.
        uint32_t noise = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                noise = noise * 1103515245 + 12345;
                uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                // Gradients, edges and noise, so that the encoder picks every kind of row filter.
                p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t(noise >> 24);
                // Alpha varies only where (x + y) % 5 == 0, at (0, 0) or (2, 3) for example;
                // elsewhere pixels are opaque.
                p[3] = (x + y) % 5 == 0 ? uint8_t(noise >> 16) : 255;
            }
        auto png = Image::fromRGBA(w, h, rgba.data())->pngData();
        ASSERT_TRUE(png);
        pngs.push_back(*png);
    }
    // The bundle's launch picture, when present, adds a PNG that this encoder did not write.
    if (auto launch = Bundle::main().pathForResource("Default-568h@2x", "png"))
        if (auto bytes = FileManager::readFile(*launch)) pngs.push_back(*bytes);
    // `pngs[1]` is the 7 x 3 picture; the variants below are built from it.
    const Data small = pngs[1];
    pngs.push_back(withChunk(small, "gAMA", {0, 0, 0xB1, 0x8F}));  // sRGB's gamma: nothing to do
    pngs.push_back(withChunk(small, "gAMA", {0, 1, 0x86, 0xA0}));  // gamma 1.0: libpng converts
    // A text chunk whose body is the keyword "a", a NUL byte and the text "b".
    pngs.push_back(withChunk(small, "tEXt", {'a', 0, 'b'}));
    Data badCrc = small;
    badCrc.mutableBytes()[45] ^= 1;  // inside the image data
    pngs.push_back(badCrc);
    // Dropping 20 bytes removes the 12-byte end chunk and 8 bytes before it.
    pngs.push_back(Data(small.bytes(), small.size() - 20));  // cut short

    for (size_t i = 0; i < pngs.size(); ++i) {
        SCOPED_TRACE(i);
        auto fast = detail::decodePNG(pngs[i], nullptr);
        auto reference = detail::decodePNGWithLibpng(pngs[i], nullptr);
        // The two decoders must agree on refusing, not only on pixels; a refused case then has
        // nothing more to compare.
        ASSERT_EQ(fast.has_value(), reference.has_value());
        if (!fast) continue;
        EXPECT_EQ(fast->width, reference->width);
        EXPECT_EQ(fast->height, reference->height);
        EXPECT_TRUE(fast->pixels == reference->pixels);
    }
}

TEST(Image, JpegRoundTripAtAQuality) {
    auto image = halves(32, 16);
    auto best = image->jpegData(0.95f), worst = image->jpegData(0.1f);
    ASSERT_TRUE(best && worst);
    // A lower quality must give fewer bytes, or the quality argument did nothing.
    EXPECT_LT(worst->size(), best->size());
    auto back = Image::fromData(*best);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), Size(32, 16));
    // Columns 2 and 29 lie away from the colour edge at column 16, where JPEG blurs the colours
    // together.
    EXPECT_TRUE(near(back->pixelAt(2, 8), kRed));
    EXPECT_TRUE(near(back->pixelAt(29, 8), kBlue));
}

TEST(Image, GifFirstFrameWithTransparency) {
    // Each array decays to a pointer, so the length comes from `sizeof kGif` below.
    for (const auto* bytes : {kGif, kGifInterlaced}) {
        auto image = Image::fromData(Data(bytes, sizeof kGif));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->pixelWidth(), 4);
        ASSERT_EQ(image->pixelHeight(), 4);
        const Image::Pixel palette[] = {kRed, kGreen, kBlue, kNone};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(image->pixelAt(x, y), palette[(x + y) % 4]) << x << "," << y;
    }
}

TEST(Image, DamagedOrForeignBytesFailCleanly) {
    auto png = *halves(8, 8)->pngData();
    auto jpeg = *halves(16, 16)->jpegData(0.8f);
    Data gif(kGif, sizeof kGif);
    const struct {
        const char* name;
        Data data;
        int64_t code;
    } cases[] = {
        {"empty", Data(), Image::UnknownFormat},
        {"text", Data::fromString("hello, not an image"), Image::UnknownFormat},
        {"png cut short", png.subdata(0, png.size() / 2), Image::Malformed},
        {"png header only", png.subdata(0, 8), Image::Malformed},
        {"jpeg cut short", jpeg.subdata(0, 40), Image::Malformed},
        {"jpeg soi only", Data("\xFF\xD8\xFF", 3), Image::Malformed},
        {"gif cut short", gif.subdata(0, 30), Image::Malformed},
        {"gif header only", gif.subdata(0, 6), Image::Malformed},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_EQ(Image::fromData(c.data, 1, &error), nullptr) << c.name;
        EXPECT_EQ(error.domain(), Image::kErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
    }
    // Garbage after a valid header
    Data garbage = png.subdata(0, 33);
    // 200 bytes of i * 37 wrapped to a char follow the 33 bytes of signature and header.
    for (int i = 0; i < 200; ++i) garbage.append(std::string(1, char(i * 37)));
    EXPECT_EQ(Image::fromData(garbage), nullptr);
    Error error;
    EXPECT_EQ(Image::fromFile("/nonexistent/x.png", 0, &error), nullptr);
    // A path that cannot be read has its own code, distinct from bad bytes.
    EXPECT_EQ(error.code(), Image::FileUnreadable);
}

// A picture from outside is judged before it costs anything: a file by its size before a byte
// is read (a 1.5 GiB file here, which reading would hold whole), pixels by the header before
// decoding, and a drawing of ours by the size it declares, before a surface is made.
TEST(Image, PicturesPastTheirLimitsAreRefusedBeforeTheyCost) {
    pftest::TempDir dir;
    const Data png = *halves(40, 20)->pngData();
    const std::string huge = dir.file("huge.png");
    ASSERT_TRUE(FileManager::writeFile(huge, png));
    // 3 << 29 is 1,610,612,736 bytes, 1.5 GiB, over the default file limit.
    std::filesystem::resize_file(huge, uint64_t(3) << 29);  // sparse: nothing is written
    const std::string fits = dir.file("fits.png");
    ASSERT_TRUE(FileManager::writeFile(fits, png));
    const std::string drawing = dir.file("box.svg");
    ASSERT_TRUE(FileManager::writeFile(
        drawing, std::string_view("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'/>")));
    const struct {
        const char* name;
        std::string path;
        // The first value limits the file's bytes, the second its pixels; the 40 x 20 picture has
        // 800 pixels.
        ImageLimits limits;
        bool loads;
    } cases[] = {
        {"a file past the default", huge, {}, false},
        {"a file one byte past its limit", fits, {int64_t(png.size()) - 1, 1 << 20}, false},
        {"a file at its limit", fits, {int64_t(png.size()), 800}, true},
        {"a header past the pixels", fits, {1 << 20, 799}, false},
        {"a drawing past the pixels", drawing, {1 << 20, 100 * 100 - 1}, false},
        {"a drawing within them", drawing, {1 << 20, 100 * 100}, true},
    };
    for (const auto& c : cases) {
        Error error;
        // Taken before the call, so a refusal is checked to have left the count unchanged.
        const int64_t surfaces = detail::drawingSurfacesMade();
        auto image = Image::fromArtworkFile(c.path, 1, &error, c.limits);
        EXPECT_EQ(bool(image), c.loads) << c.name;
        if (!c.loads) {
            EXPECT_EQ(error.code(), Image::TooLarge) << c.name;
            EXPECT_EQ(detail::drawingSurfacesMade(), surfaces) << c.name;
        }
    }
}

// Pictures from outside are PNG, JPEG or GIF: a drawing is refused as an unknown format before
// it is parsed, whatever it declares and whatever its file is called, while the same bytes as
// our own artwork render.
TEST(Image, DrawingsFromOutsideAreRefusedUnread) {
    pftest::TempDir dir;
    const struct {
        const char* name;
        std::string svg;
    } cases[] = {
        // 119 bytes that, rendered, are a 256 MiB surface.
        {"a huge page",
         "<svg xmlns='http://www.w3.org/2000/svg' width='8192' height='8192'>"
         "<rect width='8192' height='8192' fill='red'/></svg>"},
        {"a small one",
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='5' height='5'/></svg>"},
        {"after a declaration",
         "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"},
        {"after a mark and spaces",
         "\xEF\xBB\xBF \n\t<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"},
        {"cut short", "<svg xmlns='http://www.w3.org/2000/svg' width='10'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Data bytes = Data::fromString(c.svg);
        // Named as a PNG, so a drawing cannot pass on the strength of its file name.
        const std::string file = dir.file("picture.png");
        ASSERT_TRUE(FileManager::writeFile(file, bytes));
        const int64_t surfaces = detail::drawingSurfacesMade();
        Error fromData, fromFile;
        // Both entry points, from bytes and from a file, must refuse in the same way.
        EXPECT_EQ(Image::fromData(bytes, 2, &fromData), nullptr);
        EXPECT_EQ(Image::fromFile(file, 2, &fromFile), nullptr);
        for (const Error& error : {fromData, fromFile}) {
            EXPECT_EQ(error.domain(), Image::kErrorDomain);
            EXPECT_EQ(error.code(), Image::UnknownFormat);
        }
        // Even the 8192 x 8192 page makes no surface, since it is refused before it is parsed.
        EXPECT_EQ(detail::drawingSurfacesMade(), surfaces);
    }
    // The `@2x` in the name gives scale 2, so the 10-point-wide drawing becomes 20 pixels wide.
    const std::string small = dir.file("small@2x.png");
    ASSERT_TRUE(FileManager::writeFile(small, Data::fromString(cases[1].svg)));
    const int64_t surfaces = detail::drawingSurfacesMade();
    auto artwork = Image::fromArtworkFile(small);
    ASSERT_TRUE(artwork) << "our own artwork, a drawing in a file named as a picture";
    EXPECT_EQ(artwork->pixelWidth(), 20);
    EXPECT_EQ(artwork->scale(), 2);
    // The artwork path renders exactly one surface for this drawing.
    EXPECT_EQ(detail::drawingSurfacesMade(), surfaces + 1);
}

// A drawing of our own or of a theme package is judged before it is rendered: by the size it
// declares against the pixel limit, and by what it uses. Filters (whose time librsvg does not
// bound) and references to other documents (whose pixels no limit judges) are refused before
// librsvg reads the drawing, however they are spelled; none of them makes a surface.
TEST(Image, ArtworkDrawingsAreJudgedBeforeTheyAreRendered) {
    // Declares the xlink namespace, so the `xlink:href` case parses and reaches the reference
    // check.
    const std::string open = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' ";
    const std::string box = "width='40' height='40'>";
    const std::string blur = "<filter id='b'><feGaussianBlur stdDeviation='300'/></filter>";
    const struct {
        const char* name;
        std::string svg;
        float scale;
        int64_t maxPixels;
        // A nonzero code is the one a refusal must report.
        int64_t code;  // 0: rendered
    } cases[] = {
        {"plain", open + box + "<rect width='20' height='40' fill='red'/></svg>", 2, ImageLimits().pixels, 0},
        {"a gradient of its own",
         open + box +
             "<linearGradient id='g'><stop offset='0' stop-color='red'/>"
             "</linearGradient><rect width='40' height='40' fill='url(#g)'/></svg>",
         1, ImageLimits().pixels, 0},
        {"declared past the limit", open + "width='100' height='100'/>", 1, 100 * 100 - 1, Image::TooLarge},
        {"at the limit only at scale 1", open + "width='8192' height='8192'/>", 2, ImageLimits().pixels,
         Image::TooLarge},
        {"past what an int holds", open + "width='1e12' height='1e12'/>", 1, ImageLimits().pixels, Image::TooLarge},
        {"sized by its viewBox", open + "viewBox='0 0 100000 100000'/>", 1, ImageLimits().pixels, Image::TooLarge},
        {"no size at all", open + "width='100%'/>", 1, ImageLimits().pixels, Image::Malformed},
        {"a filter element", open + box + blur + "<rect width='40' height='40' filter='url(#b)'/></svg>", 1,
         ImageLimits().pixels, Image::Unsupported},
        {"a filter function", open + box + "<rect width='40' height='40' filter='blur(300px)'/></svg>", 1,
         ImageLimits().pixels, Image::Unsupported},
        {"a filter in a style attribute",
         open + box + "<rect width='40' height='40' style='FILTER: blur(300px)'/></svg>", 1, ImageLimits().pixels,
         Image::Unsupported},
        {"a filter in a style sheet",
         open + box +
             "<style><![CDATA[rect { filter: blur(300px) }]]></style>"
             "<rect width='40' height='40'/></svg>",
         1, ImageLimits().pixels, Image::Unsupported},
        {"a filter spelled by a CSS escape",
         open + box +
             "<style>rect { fil\\74 er: blur(300px) }</style>"
             "<rect width='40' height='40'/></svg>",
         1, ImageLimits().pixels, Image::Unsupported},
        {"a filter spelled by a character reference",
         open + box + "<rect width='40' height='40' style='fil&#116;er: blur(300px)'/></svg>", 1, ImageLimits().pixels,
         Image::Unsupported},
        {"a filter hidden in an entity",
         "<!DOCTYPE svg [<!ENTITY f \"" + blur + "\">]>" + open + box + "&f;<rect width='40' height='40'/></svg>", 1,
         ImageLimits().pixels, Image::Unsupported},
        {"a picture in a data address",
         open + box + "<image width='40' height='40' href='data:image/png;base64,AAAA'/></svg>", 1,
         ImageLimits().pixels, Image::Unsupported},
        {"a drawing in an xlink address",
         open + box + "<image width='40' height='40' xlink:href=' data:image/svg+xml;base64,AAAA'/></svg>", 1,
         ImageLimits().pixels, Image::Unsupported},
        {"a paint from another document", open + box + "<rect width='40' height='40' fill='url( \"data:x#g\")'/></svg>",
         1, ImageLimits().pixels, Image::Unsupported},
        {"a style sheet instruction",
         "<?xml-stylesheet type='text/css' href='data:text/css,rect%7Bfilter:blur(9px)%7D'?>" + open + box + "</svg>",
         1, ImageLimits().pixels, Image::Unsupported},
        {"an imported style sheet", open + box + "<style>@import 'x.css';</style></svg>", 1, ImageLimits().pixels,
         Image::Unsupported},
        {"not XML", "<svg xmlns='http://www.w3.org/2000/svg' width='10'", 1, ImageLimits().pixels, Image::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t surfaces = detail::drawingSurfacesMade();
        Error error;
        // No target size is given, so the drawing's declared size times `scale` sets the pixels,
        // judged against `maxPixels`.
        auto image = Image::fromSVG(Data::fromString(c.svg), c.scale, std::nullopt, &error, c.maxPixels);
        // One surface for a rendered case, none for any refusal.
        EXPECT_EQ(detail::drawingSurfacesMade(), surfaces + (c.code == 0 ? 1 : 0));
        if (c.code == 0) {
            ASSERT_TRUE(image) << error.localizedDescription();
            // 40 points by the scale: 80 pixels for "plain" at scale 2, 40 for the gradient at
            // scale 1.
            EXPECT_EQ(image->pixelWidth(), int(40 * c.scale));
            // The red rectangle of "plain" covers (5, 5), and a gradient with a single red stop is
            // red everywhere.
            EXPECT_EQ(image->pixelAt(5, 5).r, 255);
        } else {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(error.code(), c.code) << error.localizedDescription();
        }
    }
}

// Every drawing of our own resources passes what a drawing may use and renders.
TEST(Image, EveryDrawingOfOurResourcesRenders) {
    const std::string root = Bundle::main().resourcePath();
    int drawings = 0;
    // Walks every file under the resource root, subfolders included.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".svg") continue;
        ++drawings;
        Error error;
        EXPECT_TRUE(Image::fromArtworkFile(entry.path().string(), 2, &error))
            << entry.path() << ": " << error.localizedDescription();
    }
    // Without this, a wrong or empty root would pass with no drawing checked.
    EXPECT_GT(drawings, 0) << root;
}

// A large decoded picture has pages of its own, aligned for huge pages, and keeps them
// through copies and moves.
TEST(Image, LargeDecodedPicturesHavePagesOfTheirOwn) {
    // 2 << 20 is 2,097,152 bytes, 2 MiB.
    const auto aligned = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % (uintptr_t(2) << 20) == 0; };
    // 3 MiB, larger than one 2 MiB page.
    PixelBytes bytes = decodedPixelBytes(3 << 20);
    // Marks the last byte, so the copy and the move below are checked to carry the whole buffer.
    bytes[(3 << 20) - 1] = 2;
    EXPECT_TRUE(aligned(bytes.data()));
    PixelBytes copy = bytes;
    EXPECT_TRUE(aligned(copy.data()));
    EXPECT_EQ(copy, bytes);
    PixelBytes moved;
    moved = std::move(copy);
    // The allocator's `ownPages` flag must survive move assignment, not only the bytes.
    EXPECT_TRUE(moved.get_allocator().ownPages);
    EXPECT_EQ(moved[(3 << 20) - 1], 2);
    // After shrinking, the buffer must still hold the first 100 bytes unchanged.
    moved.resize(100);
    moved.shrink_to_fit();
    EXPECT_EQ(moved, PixelBytes(bytes.begin(), bytes.begin() + 100));

    // A full-screen picture, and one of 1.8 MiB (the home's background).
    for (int height : {1136, 742}) {
        auto drawn = halves(640, height);
        auto png = drawn->pngData();
        ASSERT_TRUE(png);
        // The same picture decoded from PNG and from JPEG; both results must be aligned.
        for (const auto& data : {*png, *drawn->jpegData(0.9f)}) {
            auto image = Image::fromData(data);
            ASSERT_TRUE(image);
            EXPECT_TRUE(aligned(image->premultipliedBytes())) << height;
            EXPECT_TRUE(near(image->pixelAt(0, 0), kRed));
            EXPECT_TRUE(near(image->pixelAt(639, height - 1), kBlue));
        }
    }
}

TEST(Image, JpegTurnsUprightByExifOrientation) {
    auto jpeg = *halves(16, 8)->jpegData(0.95f);
    // Where the red half ends up: 'L'eft, 'R'ight, 'T'op, 'B'ottom.
    const struct {
        int orientation;
        int w, h;
        char red;
    } cases[] = {
        {1, 16, 8, 'L'}, {2, 16, 8, 'R'}, {3, 16, 8, 'R'}, {4, 16, 8, 'L'},
        {5, 8, 16, 'T'}, {6, 8, 16, 'T'}, {7, 8, 16, 'B'}, {8, 8, 16, 'B'},
    };
    for (const auto& c : cases) {
        auto image = Image::fromData(pftest::withExifOrientation(jpeg, c.orientation));
        ASSERT_TRUE(image) << c.orientation;
        ASSERT_EQ(image->pixelWidth(), c.w) << c.orientation;
        ASSERT_EQ(image->pixelHeight(), c.h) << c.orientation;
        // In a landscape result, row 4 is sampled at x = 1 and x = 14; in a portrait result,
        // column 4 at y = 1 and y = 14.
        Image::Pixel first = c.w > c.h ? image->pixelAt(1, 4) : image->pixelAt(4, 1);
        Image::Pixel second = c.w > c.h ? image->pixelAt(14, 4) : image->pixelAt(4, 14);
        // Orientation 6, for example, turns 16 x 8 into 8 x 16 with red on top, so (4, 1) is red
        // and (4, 14) is blue.
        bool redFirst = c.red == 'L' || c.red == 'T';
        EXPECT_TRUE(near(first, redFirst ? kRed : kBlue)) << c.orientation;
        EXPECT_TRUE(near(second, redFirst ? kBlue : kRed)) << c.orientation;
    }
}

TEST(Image, ScaleComesFromTheFileName) {
    pftest::TempDir dir;
    auto png = *halves(40, 20)->pngData();
    for (const char* name : {"bubble@2x.png", "bubble.png", "icon@3x.png"}) {
        std::ofstream(dir.file(name), std::ios::binary).write(png.view().data(), std::streamsize(png.size()));
    }
    // 40 x 20 pixels at the name's scale 2 gives 20 x 10 points.
    EXPECT_EQ(Image::fromFile(dir.file("bubble@2x.png"))->size(), Size(20, 10));
    EXPECT_EQ(Image::fromFile(dir.file("bubble.png"))->scale(), 1);
    EXPECT_EQ(Image::fromFile(dir.file("icon@3x.png"))->scale(), 3);
    // A scale passed in wins over the name's, which for this name is 1.
    EXPECT_EQ(Image::fromFile(dir.file("bubble.png"), 2)->scale(), 2);
}

TEST(Image, SvgRendersAtTheScaleAsked) {
    auto svg = Data::fromString(
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
        "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/>"
        "<rect x='10' y='0' width='10' height='10' fill='#0000ff'/></svg>");
    // At scale 2 the 20 x 10 drawing becomes 40 x 20 pixels, while its point size stays 20 x 10.
    auto two = Image::fromSVG(svg, 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->pixelWidth(), 40);
    EXPECT_EQ(two->size(), Size(20, 10));
    // Row 10 is the middle of 20; column 5 lies in the red half, column 35 in the blue one.
    EXPECT_EQ(two->pixelAt(5, 10), kRed);
    EXPECT_EQ(two->pixelAt(35, 10), kBlue);
    // A target of 40 x 20 at scale 1 doubles the drawing, so blue starts at pixel 20 and covers
    // 30.
    auto sized = Image::fromSVG(svg, 1, Size(40, 20));
    EXPECT_EQ(sized->pixelWidth(), 40);
    EXPECT_EQ(sized->pixelAt(30, 10), kBlue);
}

TEST(Image, CropScaleAndAspect) {
    auto image = halves(40, 20, 2);  // 20 x 10 points
    // Points 5 to 15 are pixels 10 to 30 of 40, 20 wide; red ends at pixel 20, so crop pixel 0 is
    // red and 19 is blue.
    auto crop = image->cropped(Rect(5, 0, 10, 10));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 20);
    EXPECT_EQ(crop->pixelAt(0, 0), kRed);
    EXPECT_EQ(crop->pixelAt(19, 0), kBlue);
    // A rectangle wholly outside the 20 x 10 points gives no image.
    EXPECT_EQ(image->cropped(Rect(100, 100, 5, 5)), nullptr);

    auto scaled = image->scaledToSize({10, 10});
    // 10 x 10 points at the source's scale 2 gives 20 x 20 pixels.
    EXPECT_EQ(scaled->pixelWidth(), 20);
    EXPECT_EQ(scaled->pixelHeight(), 20);
    EXPECT_TRUE(near(scaled->pixelAt(2, 10), kRed));

    auto fit = image->aspectFit({10, 10});
    // A 20 x 10 source fitted in 10 x 10 halves to 10 x 5, keeping its 2:1 shape.
    EXPECT_EQ(fit->size(), Size(10, 5));
    auto fill = image->aspectFill({10, 10});
    EXPECT_EQ(fill->size(), Size(10, 10));
    // The overflow is cut evenly: the middle column is where red meets blue.
    EXPECT_TRUE(near(fill->pixelAt(2, 10), kRed));
    // Filling 10 x 10 scales the source to 20 x 10 and cuts 5 points from each side, leaving
    // points 5 to 15, with the edge at point 10, pixel 10 of 20.
    EXPECT_TRUE(near(fill->pixelAt(17, 10), kBlue));
}

TEST(Image, RgbaPixelsRoundTripForFilters) {
    auto image = halves(6, 3);
    auto rgba = image->rgbaPixels();
    ASSERT_EQ(rgba.size(), 6u * 3 * 4);
    // Each step of 4 starts a pixel, so index i is red and i + 2 is blue.
    for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);  // swap red and blue
    auto swapped = Image::fromRGBA(6, 3, rgba.data());
    EXPECT_EQ(swapped->pixelAt(0, 0), kBlue);
    EXPECT_EQ(swapped->pixelAt(5, 2), kRed);
    // Four insets of 1 make a resizable copy with the same pixels; the source stays not resizable.
    auto resizable = image->resizable({1, 1, 1, 1});
    EXPECT_TRUE(resizable->isResizable());
    EXPECT_FALSE(image->isResizable());
    EXPECT_EQ(resizable->pixelAt(0, 0), kRed);
}
