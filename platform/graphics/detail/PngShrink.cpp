// A PNG decoded straight to a smaller size: libpng hands the rows over one at a time and each
// is added into the output row it falls on, so a 4096 x 4096 photo shown as a thumbnail costs
// the thumbnail and one row instead of 64 MiB.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "pf/graphics/detail/ImageCodecs.h"

namespace pf::detail {

namespace {

struct PngShrinkSource {
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

// Everything libpng touches or a longjmp may skip lives here, so no destructor is skipped.
struct PngShrink {
    png_structp png = nullptr;
    png_infop info = nullptr;
    jmp_buf jump;
    char message[160] = "damaged PNG";
    PngShrinkSource source{};
    std::vector<uint8_t> row;           // one decoded row, RGBA
    std::vector<uint64_t> sums;         // premultiplied channel sums of the output row being filled
    std::vector<uint32_t> firstColumn;  // the first input column of each output column, and the end
    Bitmap out;
};

void shrinkRead(png_structp png, png_bytep into, size_t length) {
    auto* s = static_cast<PngShrinkSource*>(png_get_io_ptr(png));
    if (length > s->size - s->at) png_error(png, "PNG cut short");
    std::memcpy(into, s->bytes + s->at, length);
    s->at += length;
}

void shrinkError(png_structp png, png_const_charp text) {
    auto* d = static_cast<PngShrink*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", text ? text : "damaged PNG");
    longjmp(d->jump, 1);
}

void shrinkWarning(png_structp, png_const_charp) {}

// One decoded row added into the sums of the output row it falls on, each output column taking
// its run of input columns.
void addShrunkRow(PngShrink& d) {
    const uint8_t* p = d.row.data();
    for (size_t x = 0, w = size_t(d.out.width); x < w; ++x) {
        uint64_t r = 0, g = 0, b = 0, a = 0;
        for (const uint8_t* end = d.row.data() + size_t(d.firstColumn[x + 1]) * 4; p < end; p += 4) {
            if (p[3] == 255) {
                r += p[0], g += p[1], b += p[2], a += 255;
            } else {
                const uint32_t px = premultiply(p[0], p[1], p[2], p[3]);
                r += (px >> 16) & 0xFF, g += (px >> 8) & 0xFF, b += px & 0xFF, a += px >> 24;
            }
        }
        uint64_t* c = &d.sums[x * 4];
        c[0] += r, c[1] += g, c[2] += b, c[3] += a;
    }
}

// The averaged output row goes into the bitmap and the sums start again.
void flushShrunkRow(PngShrink& d, int y, uint32_t rows) {
    auto* line = reinterpret_cast<uint32_t*>(d.out.pixels.data()) + size_t(y) * d.out.width;
    for (size_t x = 0, w = size_t(d.out.width); x < w; ++x) {
        const uint64_t n = std::max<uint64_t>(uint64_t(d.firstColumn[x + 1] - d.firstColumn[x]) * rows, 1);
        const uint64_t* c = &d.sums[x * 4];
        auto avg = [n](uint64_t v) { return uint32_t((v + n / 2) / n); };
        line[x] = avg(c[3]) << 24 | avg(c[0]) << 16 | avg(c[1]) << 8 | avg(c[2]);
    }
    std::fill(d.sums.begin(), d.sums.end(), 0);
}

bool runPngShrink(PngShrink& d, PixelSize size, int64_t maxPixels, bool* interlaced) {
    if (setjmp(d.jump)) return false;
    png_set_read_fn(d.png, &d.source, shrinkRead);
    png_read_info(d.png, d.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (const char* fault = sizeFault(width, height, maxPixels)) {
        std::snprintf(d.message, sizeof d.message, "%s", fault);
        return false;
    }
    if (interlace != PNG_INTERLACE_NONE) {
        *interlaced = true;
        return false;
    }
    // Every colour type becomes 8-bit RGBA in sRGB, as the whole-picture reader gives it.
    png_set_alpha_mode(d.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
    if (depth == 16) png_set_strip_16(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != size_t(width) * 4) {
        std::snprintf(d.message, sizeof d.message, "unexpected PNG row layout");
        return false;
    }

    const int outWidth = std::min(size.width, int(width)), outHeight = std::min(size.height, int(height));
    d.out = Bitmap{outWidth, outHeight, decodeBuffer(size_t(outWidth) * outHeight * 4)};
    d.row.resize(size_t(width) * 4);
    d.sums.assign(size_t(outWidth) * 4, 0);
    // Input column x goes to output column x * outWidth / width: each output column takes the
    // columns from the first that maps to it to the next one's first.
    d.firstColumn.resize(size_t(outWidth) + 1);
    for (int x = 0; x <= outWidth; ++x)
        d.firstColumn[size_t(x)] = uint32_t((uint64_t(x) * width + outWidth - 1) / outWidth);

    int filling = 0;
    uint32_t rows = 0;
    for (png_uint_32 y = 0; y < height; ++y) {
        const int target = int(uint64_t(y) * outHeight / height);
        if (target != filling) {
            flushShrunkRow(d, filling, rows);
            filling = target;
            rows = 0;
        }
        png_read_row(d.png, d.row.data(), nullptr);
        addShrunkRow(d);
        ++rows;
    }
    flushShrunkRow(d, filling, rows);
    // The rest of the file (text after the image data, the end) changes no pixel.
    return true;
}

}  // namespace

std::optional<Bitmap> decodePNGShrunk(const Data& data, PixelSize size, int64_t maxPixels, std::string* why) {
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    PngShrink d;
    d.source = {data.bytes(), data.size(), 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, shrinkError, shrinkWarning);
    if (d.png) d.info = png_create_info_struct(d.png);
    bool interlaced = false;
    const bool ok = d.png && d.info && runPngShrink(d, size, maxPixels, &interlaced);
    png_destroy_read_struct(d.png ? &d.png : nullptr, d.info ? &d.info : nullptr, nullptr);
    if (ok) return std::move(d.out);
    // Rows of an interlaced picture come in seven passes over the whole of it: that one is read
    // whole and scaled after.
    if (interlaced) return decodePNGWithLibpng(data, why, maxPixels);
    if (why) *why = d.message;
    return std::nullopt;
}

}  // namespace pf::detail
