/*
 * Decodes PNG, JPEG and GIF data into bitmaps of premultiplied native 32-bit pixels, encodes
 * bitmaps back to PNG and JPEG, and renders SVG drawings through librsvg onto cairo. The decoders
 * here judge the stored size against a pixel limit, the smaller of the caller's and
 * kMaxImagePixels, before they allocate. They take pixel storage from decodeBuffer, which keeps a
 * running byte total, and they report failure through an optional why string. decodePNG tries a
 * shrunk decode, then a fast path for plain 8-bit RGBA, then libpng; JPEG output is turned upright
 * by its EXIF orientation; renderSVG renders only drawings that drawingIsSelfContained accepts.
 */
#include "pf/graphics/detail/ImageCodecs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <cairo.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <libdeflate.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include "pf/graphics/detail/DrawingCheck.h"

namespace pf::detail {

namespace {

// Views the byte storage as one 32-bit word a pixel; the loops below assume pixels holds exactly
// width * height * 4 bytes.
uint32_t* px32(Bitmap& b) { return reinterpret_cast<uint32_t*>(b.pixels.data()); }
const uint32_t* px32(const Bitmap& b) { return reinterpret_cast<const uint32_t*>(b.pixels.data()); }

// Both sides must be positive and the area within both limits; the product is taken in int64_t so
// that 65535 x 65535 cannot wrap. For example, 4000 x 3000 gives 12,000,000, which is compared
// with the smaller limit.
bool sizeOk(int64_t w, int64_t h, int64_t maxPixels = kMaxImagePixels) {
    return w > 0 && h > 0 && w * h <= std::min(maxPixels, kMaxImagePixels);
}

// A null why means the caller wants no text, so every failure path here may call this
// unconditionally.
void fail(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// Total bytes asked of decodeBuffer by every thread. It is only a tally read by decodeBufferBytes,
// so relaxed ordering is enough.
std::atomic<int64_t> bufferBytesMade{0};

}  // namespace

// Same test as sizeOk, but it gives the reason: null when the size is acceptable, the no-size text
// for a zero or negative side, kPastTheLimit for too many pixels.
const char* sizeFault(int64_t width, int64_t height, int64_t maxPixels) {
    if (width <= 0 || height <= 0) return "picture without a size";
    return width * height > std::min(maxPixels, kMaxImagePixels) ? kPastTheLimit : nullptr;
}

// Counts the request before delegating, so the tally includes buffers whose decode later fails.
PixelBytes decodeBuffer(size_t bytes) {
    bufferBytesMade.fetch_add(int64_t(bytes), std::memory_order_relaxed);
    return decodedPixelBytes(bytes);
}

int64_t decodeBufferBytes() { return bufferBytesMade.load(std::memory_order_relaxed); }

// Returns the size that fits the box, never larger than the picture. Example: 4000 x 3000 into 800
// x 800 gives byWidth 0.2 and byHeight 0.267. With inside, width decides: 800 x lround(600) = 800
// x 600. Otherwise height decides: lround(1066.7) = 1067 x 800.
PixelSize fittedSize(int width, int height, int fitWidth, int fitHeight, bool inside) {
    if (width <= 0 || height <= 0 || (fitWidth <= 0 && fitHeight <= 0)) return {width, height};
    // The side that needs the larger share of the picture decides (inside, the smaller); the
    // other follows the aspect. A side of 0 never decides.
    const double byWidth = fitWidth > 0 ? double(fitWidth) / width : 0;
    const double byHeight = fitHeight > 0 ? double(fitHeight) / height : 0;
    const bool both = byWidth > 0 && byHeight > 0;
    // The grouping is (inside && both): with one fit side 0, its share is 0 and the larger share,
    // the non-zero side, decides even when inside is set.
    const bool widthDecides = inside && both ? byWidth <= byHeight : byWidth >= byHeight;
    // A deciding share of 1 or more means the picture already fits, so it is returned unchanged
    // rather than enlarged.
    if ((widthDecides ? byWidth : byHeight) >= 1) return {width, height};
    // Rounding may give 0 for a very thin picture, so each side is at least 1; the min below keeps
    // rounding up from passing the original side.
    auto side = [](double v) { return std::max(1, int(std::lround(v))); };
    if (widthDecides) return {fitWidth, std::min(height, side(height * byWidth))};
    return {std::min(width, side(width * byHeight)), fitHeight};
}

// Binary formats are told by their fixed leading bytes at offset 0. SVG is text: three optional
// leading bytes and any whitespace are skipped, then up to 1024 bytes are examined.
ImageFormat sniffImageFormat(const Data& data) {
    auto v = data.view();
    if (v.size() >= 8 && std::memcmp(v.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::PNG;
    if (v.size() >= 3 && std::memcmp(v.data(), "\xFF\xD8\xFF", 3) == 0) return ImageFormat::JPEG;
    if (v.size() >= 6 && (v.substr(0, 6) == "GIF87a" || v.substr(0, 6) == "GIF89a")) return ImageFormat::GIF;
    size_t i = 0;
    if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\n' || v[i] == '\r' || v[i] == '\t')) ++i;
    auto head = v.substr(i, 1024);
    // Accepted as SVG when the text opens with "<svg", or opens with an XML declaration or a
    // comment and "<svg" occurs within those 1024 bytes. A file that opens with a doctype or
    // anything else is Unknown.
    if (head.substr(0, 4) == "<svg" ||
        ((head.substr(0, 5) == "<?xml" || head.substr(0, 4) == "<!--") && head.find("<svg") != std::string_view::npos))
        return ImageFormat::SVG;
    return ImageFormat::Unknown;
}

// ---- PNG ----

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The PNG Paeth predictor: whichever neighbour is nearest to left + up - upLeft, with ties going
// to left and then up. Example: left 10, up 20, upLeft 15 gives p 15 and distances 5, 5 and 0, so
// upLeft.
uint8_t paeth(uint8_t left, uint8_t up, uint8_t upLeft) {
    const int p = int(left) + int(up) - int(upLeft);
    const int pa = std::abs(p - int(left)), pb = std::abs(p - int(up)), pc = std::abs(p - int(upLeft));
    if (pa <= pb && pa <= pc) return left;
    return pb <= pc ? up : upLeft;
}

// Ancillary chunks that change nothing in an 8-bit RGBA picture read as it is stored; any other
// (gamma, chromaticities, an ICC profile, significant bits) is libpng's to apply.
bool changesNothing(std::string_view type, const uint8_t* body, uint32_t length) {
    // A gAMA chunk passes only with a 4-byte body holding exactly this value; any other gamma
    // sends the picture to libpng.
    if (type == "gAMA") return length == 4 && bigEndian32(body) == 45455;  // the sRGB curve's
    // These types pass whatever their body holds, because the fast path never reads them.
    for (std::string_view plain : {"sRGB", "pHYs", "tEXt", "zTXt", "iTXt", "tIME", "bKGD", "eXIf"})
        if (type == plain) return true;
    return false;
}

// The pictures of the application and of its portal are 8-bit RGBA without interlacing, and for
// those libdeflate inflates the image data in one go (inflating is most of a decode, and it is two
// to three times zlib's speed) and the rows are unfiltered in place into the bitmap. Anything else,
// or anything that does not check out (a chunk's CRC, the data's checksum or length), is left to
// libpng, which then gives the same pixels or the same refusal.
std::optional<Bitmap> decodePlainRGBA(const Data& data, int64_t maxPixels) {
    // Chunks begin after the 8-byte signature. Each one is a 4-byte length, a 4-byte type, the
    // body and a 4-byte CRC, so it spans length + 12 bytes.
    const uint8_t* p = data.bytes();
    const size_t n = data.size();
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> compressed;
    bool header = false, ended = false;
    for (size_t at = 8; !ended && at + 12 <= n;) {
        const uint32_t length = bigEndian32(p + at);
        // Written as n - at - 12 so that a huge length cannot wrap at + length; the loop condition
        // keeps at + 12 <= n, so the subtraction cannot underflow.
        if (length > n - at - 12) return std::nullopt;
        const uint8_t* type = p + at + 4;
        const uint8_t* body = type + 4;
        // The CRC covers the type and the body; any mismatch leaves the picture to libpng.
        if (libdeflate_crc32(0, type, size_t(length) + 4) != bigEndian32(body + length)) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (!header) {
            // 8-bit RGBA, deflate, adaptive filters, no interlacing.
            if (name != "IHDR" || length != 13 || body[8] != 8 || body[9] != 6 || body[10] || body[11] || body[12])
                return std::nullopt;
            // The sides are read as uint32_t and judged in int64_t, so a width with its top bit
            // set is still a large positive value and is refused.
            width = bigEndian32(body);
            height = bigEndian32(body + 4);
            if (!sizeOk(width, height, maxPixels)) return std::nullopt;
            header = true;
        } else if (name == "IDAT") {
            // The first chunk must be IHDR, so IDAT always follows the header. Its pieces are
            // joined in order into one zlib stream.
            compressed.insert(compressed.end(), body, body + length);
        } else if (name == "IEND") {
            // The walk stops at IEND; any bytes after it are ignored.
            ended = true;
        } else if (!changesNothing(name, body, length)) {
            return std::nullopt;
        }
        at += size_t(length) + 12;
    }
    // A file cut off before IEND, or one with no image data, goes to libpng.
    if (!ended || compressed.empty()) return std::nullopt;

    // Each stored row is one filter-type byte followed by stride bytes. For 100 x 50 the buffer is
    // 50 * 401 = 20050 bytes, later cut to 20000.
    const size_t stride = size_t(width) * 4, rows = height;
    PixelBytes pixels = decodeBuffer(rows * (stride + 1));
    // One decompressor for each thread, made on first use and freed when the thread ends.
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    size_t inflated = 0;
    // The data must inflate to exactly the buffer's size; any other length goes to libpng.
    if (!inflater ||
        libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), pixels.data(), pixels.size(),
                                   &inflated) != LIBDEFLATE_SUCCESS ||
        inflated != pixels.size())
        return std::nullopt;

    // Row r's filtered bytes start r + 1 bytes after where its pixels go, so each row is undone
    // forwards into place; the row above is already plain.
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t filter = pixels[r * (stride + 1)];
        const uint8_t* in = pixels.data() + r * (stride + 1) + 1;
        uint8_t* out = pixels.data() + r * stride;
        const uint8_t* up = r ? out - stride : nullptr;
        switch (filter) {
            // memmove because this row's input and output overlap. In the other filters every
            // write lands below the input bytes still to be read, so nothing unread is
            // overwritten.
            case 0: std::memmove(out, in, stride); break;
            case 1:
                // With 4 bytes a pixel the left neighbour of each byte is 4 back; the first pixel
                // uses 0.
                for (size_t i = 0; i < stride; ++i) out[i] = uint8_t(in[i] + (i >= 4 ? out[i - 4] : 0));
                break;
            case 2:
                for (size_t i = 0; i < stride; ++i) out[i] = uint8_t(in[i] + (up ? up[i] : 0));
                break;
            case 3:
                for (size_t i = 0; i < stride; ++i)
                    out[i] = uint8_t(in[i] + ((i >= 4 ? out[i - 4] : 0) + (up ? up[i] : 0)) / 2);
                break;
            case 4:
                for (size_t i = 0; i < stride; ++i)
                    out[i] =
                        uint8_t(in[i] + paeth(i >= 4 ? out[i - 4] : 0, up ? up[i] : 0, i >= 4 && up ? up[i - 4] : 0));
                break;
            // A filter type above 4 is invalid; libpng then gives its refusal.
            default: return std::nullopt;
        }
    }
    // Drops the height bytes left at the end by the removed filter bytes.
    pixels.resize(rows * stride);
    Bitmap b{int(width), int(height), std::move(pixels)};
    uint8_t* rgba = b.pixels.data();
    uint32_t* px = px32(b);
    // Replaces each RGBA byte quad in place with a premultiplied native pixel; c is read before
    // the same 4 bytes are overwritten.
    for (size_t i = 0, count = size_t(width) * height; i < count; ++i) {
        const uint8_t* c = rgba + i * 4;
        px[i] = premultiply(c[0], c[1], c[2], c[3]);
    }
    return b;
}

}  // namespace

// Without a fit, or when the header is not at its usual place or the picture is interlaced, the
// full-size readers below decide instead.
std::optional<Bitmap> decodePNG(const Data& data, std::string* why, const DecodeRequest& request) {
    // The header, checked in full by the readers below: width, height and, at 28, interlacing.
    const uint8_t* p = data.bytes();
    // 33 bytes cover the signature (8), IHDR's length and type (8), its 13-byte body and its CRC
    // (4).
    if (request.fits() && data.size() >= 33 && std::memcmp(p + 12, "IHDR", 4) == 0 && p[28] == 0) {
        const uint32_t width = bigEndian32(p + 16), height = bigEndian32(p + 20);
        if (const char* fault = sizeFault(width, height, request.maxPixels)) {
            fail(why, fault);
            return std::nullopt;
        }
        const PixelSize fitted = fittedSize(int(width), int(height), request);
        // A fit smaller than the picture on either side goes to the shrinking decoder, with the
        // size already judged.
        if (fitted.width < int(width) || fitted.height < int(height))
            return decodePNGShrunk(data, fitted, request.maxPixels, why);
    }
    // The fast path sets no reason, so any refusal text comes from libpng.
    if (auto plain = decodePlainRGBA(data, request.maxPixels)) return plain;
    return decodePNGWithLibpng(data, why, request.maxPixels);
}

std::optional<Bitmap> decodePNGWithLibpng(const Data& data, std::string* why, int64_t maxPixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified libpng API reads only the header here; the size is judged before any pixel
    // memory is requested.
    if (!png_image_begin_read_from_memory(&image, data.bytes(), data.size())) {
        fail(why, image.message);
        return std::nullopt;
    }
    if (const char* fault = sizeFault(image.width, image.height, maxPixels)) {
        png_image_free(&image);
        fail(why, fault);
        return std::nullopt;
    }
    // Decoded straight into the bitmap in the byte order of a native 32-bit ARGB pixel, then
    // premultiplied in place: one buffer of fresh pages rather than two.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    image.format = PNG_FORMAT_BGRA;
#else
    image.format = PNG_FORMAT_ARGB;
#endif
    // PNG_IMAGE_SIZE is 4 bytes a pixel for the chosen format. A row stride of 0 below lets libpng
    // work out the stride itself.
    Bitmap b{int(image.width), int(image.height), decodeBuffer(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, b.pixels.data(), 0, nullptr)) {
        fail(why, image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    uint32_t* px = px32(b);
    for (size_t i = 0, n = size_t(b.width) * b.height; i < n; ++i) {
        // Pixels with alpha 255 are left exactly as decoded; only the others go through
        // premultiply.
        const uint32_t p = px[i], a = p >> 24;
        if (a != 255) px[i] = premultiply(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(a));
    }
    return b;
}

// Unpremultiplies into a separate RGBA buffer, asks libpng for the encoded size, then writes into
// a Data of that size.
std::optional<Data> encodePNG(const Bitmap& bitmap) {
    std::vector<uint8_t> rgba(bitmap.pixels.size());
    const uint32_t* in = px32(bitmap);
    for (size_t i = 0, n = size_t(bitmap.width) * bitmap.height; i < n; ++i) unpremultiply(in[i], &rgba[i * 4]);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = bitmap.width;
    image.height = bitmap.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    Data out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.mutableBytes(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    // Cuts the output to the bytes actually written.
    out.resize(size);
    return out;
}

// ---- JPEG ----

namespace {

// mgr must stay the first member: libjpeg holds a pointer to it, and jpegErrorExit casts that
// pointer back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the struct, then jumps back to the setjmp in the run function
// instead of returning, which libjpeg requires of an error exit.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}
// Warnings are dropped; only fatal errors, through jpegErrorExit, stop a decode.
void jpegSilence(j_common_ptr, int) {}

// EXIF data may be stored in either byte order; le selects little-endian.
uint16_t rd16(const uint8_t* p, bool le) { return le ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]); }
uint32_t rd32(const uint8_t* p, bool le) {
    return le ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
              : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// Everything libjpeg touches lives here, so a longjmp out of the decoder skips no destructor.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // The EXIF orientation, 1 to 8; 1 means stored upright and needs no turning.
    int orientation = 1;
};

// libjpeg decodes at M/8 of the size for M of 1 to 8, mostly by skipping work: the smallest that
// still covers the fit (judged upright, as the fit is).
void chooseJpegScale(jpeg_decompress_struct& cinfo, const DecodeRequest& request, bool turned) {
    // Orientations 5 to 8 swap the sides, so the stored sides are swapped before being compared
    // with the upright fit.
    const int width = int(turned ? cinfo.image_height : cinfo.image_width);
    const int height = int(turned ? cinfo.image_width : cinfo.image_height);
    const PixelSize fitted = fittedSize(width, height, request);
    // Example: 4000 x 3000 fitted to 800 x 600. At 1/8 it gives 500 x 375, too small; at 2/8 it
    // gives 1000 x 750, which covers the fit. When no eighth below 8 covers it, the scale stays at
    // full size.
    for (unsigned eighths = 1; eighths < 8; ++eighths) {
        auto scaled = [eighths](int side) { return (int64_t(side) * eighths + 7) / 8; };
        if (scaled(width) >= fitted.width && scaled(height) >= fitted.height) {
            cinfo.scale_num = eighths;
            cinfo.scale_denom = 8;
            return;
        }
    }
}

// A JPEG of several scans (progressive, or its components in scans of their own) is decoded from
// its coefficients, every one kept until the last scan whatever the output scale: 2 bytes a
// sample of each component at its own resolution, 96 MiB for 4096 x 4096 with full-resolution
// colour. They may cost no more than the largest picture allowed costs decoded, 4 bytes a pixel;
// one past that is refused as too large, before they are made.
int64_t coefficientBytes(const jpeg_decompress_struct& cinfo) {
    // A single scan holding every component needs no stored coefficients, so it costs nothing
    // here.
    if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
    int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        // Each component's blocks are rounded up to whole multiples of its sampling factors; the
        // coefficient arrays are sized that way.
        auto roundUp = [](int64_t v, int64_t m) { return m > 0 ? (v + m - 1) / m * m : v; };
        blocks += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor);
    }
    return blocks * int64_t(sizeof(JBLOCK));
}

bool runJpegDecode(JpegDecode& d, const Data& data, const DecodeRequest& request, Bitmap& out,
                   std::vector<uint8_t>& row) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    // setjmp returns non-zero when jpegErrorExit jumps back; the message is then already in d.err
    // and the caller destroys cinfo.
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.bytes(), data.size());
    // APP1 markers are kept in full so their EXIF orientation can be read after the header.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    for (auto* m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            int o = exifOrientation(m->data, m->data_length);
            if (o != 1) {
                d.orientation = o;
                break;
            }
        }
    // YCCK is also requested as CMYK output, so only two pixel layouts reach the loop below.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The picture's own size is what the limit judges, however small it is decoded.
    if (const char* fault = sizeFault(cinfo.image_width, cinfo.image_height, request.maxPixels)) {
        std::snprintf(d.err.message, sizeof d.err.message, "%s", fault);
        return false;
    }
    // The coefficient budget is the pixel limit times 4 bytes; kPastTheCost is reported before
    // libjpeg allocates the arrays.
    if (coefficientBytes(cinfo) > std::min(request.maxPixels, kMaxImagePixels) * 4) {
        std::snprintf(d.err.message, sizeof d.err.message, "%s", kPastTheCost);
        return false;
    }
    if (request.fits()) chooseJpegScale(cinfo, request, d.orientation >= 5);
    jpeg_start_decompress(&cinfo);
    // The output size is the scaled one that start_decompress settled, and it is what the bitmap
    // and row are sized from.
    if (const char* fault = sizeFault(cinfo.output_width, cinfo.output_height, request.maxPixels)) {
        std::snprintf(d.err.message, sizeof d.err.message, "%s", fault);
        return false;
    }
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.pixels = decodeBuffer(size_t(out.width) * out.height * 4);
    row.resize(size_t(out.width) * cinfo.output_components);
    uint32_t* dst = px32(out);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        // Taken before read_scanlines advances output_scanline.
        int y = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &r, 1);
        uint32_t* line = dst + size_t(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* s = &row[size_t(x) * cinfo.output_components];
            if (cmyk) {
                // Adobe writes inverted CMYK, which is what nearly every CMYK JPEG is.
                int c = s[0], m = s[1], yy = s[2], k = s[3];
                if (!cinfo.saw_Adobe_marker) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Components are multiplied by k and divided by 255. Example: no ink reads 255
                // everywhere, giving white; k of 0 gives black whatever c, m and y are.
                line[x] = premultiply(uint8_t(c * k / 255), uint8_t(m * k / 255), uint8_t(yy * k / 255), 255);
            } else {
                line[x] = premultiply(s[0], s[1], s[2], 255);
            }
        }
    }
    // Reached only when no error jumped back; a failure skips it, and the caller's destroy still
    // releases cinfo.
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

// The payload must begin "Exif" and two zero bytes, then a TIFF header: byte order, 42, and the
// offset of the first directory. Its 12-byte entries are scanned for the orientation tag, whose
// short value sits 8 bytes into the entry.
int exifOrientation(const uint8_t* p, size_t n) {
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* t = p + 6;
    size_t len = n - 6;
    bool le;
    if (t[0] == 'I' && t[1] == 'I') le = true;
    else if (t[0] == 'M' && t[1] == 'M') le = false;
    else return 1;
    if (rd16(t + 2, le) != 42) return 1;
    uint32_t ifd = rd32(t + 4, le);
    if (ifd + 2 > len) return 1;
    uint16_t count = rd16(t + ifd, le);
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry is checked to lie wholly inside the payload before it is read; anything
        // malformed or out of range gives 1.
        size_t e = ifd + 2 + size_t(i) * 12;
        if (e + 12 > len) return 1;
        if (rd16(t + e, le) == 0x0112) {
            int v = rd16(t + e + 8, le);
            return v >= 1 && v <= 8 ? v : 1;
        }
    }
    return 1;
}

// Fills each destination pixel from a computed source pixel. Example: orientation 6 on a 4 x 3
// picture gives 3 x 4, and destination (0,0) takes source (0,2), the bottom-left, so the picture
// turns clockwise.
Bitmap orient(Bitmap in, int o) {
    if (o <= 1 || o > 8) return in;
    int w = in.width, h = in.height;
    bool swap = o >= 5;
    // A second full buffer of the same byte count is taken; the input is released when it goes out
    // of scope.
    Bitmap out{swap ? h : w, swap ? w : h, decodeBuffer(in.pixels.size())};
    const uint32_t* s = px32(in);
    uint32_t* d = px32(out);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (o) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
            }
            d[size_t(y) * out.width + x] = s[size_t(sy) * w + sx];
        }
    return out;
}

std::optional<Bitmap> decodeJPEG(const Data& data, std::string* why, const DecodeRequest& request) {
    JpegDecode d;
    // The error manager is installed before create_decompress, so even a failure inside create
    // jumps back cleanly.
    std::memset(&d.cinfo, 0, sizeof d.cinfo);
    d.cinfo.err = jpeg_std_error(&d.err.mgr);
    d.err.mgr.error_exit = jpegErrorExit;
    d.err.mgr.emit_message = jpegSilence;
    // Emptied before any path can fail; each failure path fills it.
    d.err.message[0] = 0;
    Bitmap out;
    std::vector<uint8_t> row;
    bool ok = runJpegDecode(d, data, request, out, row);
    // Called whether or not the decode succeeded, so libjpeg's memory is released on every path.
    jpeg_destroy_decompress(&d.cinfo);
    if (!ok) {
        fail(why, d.err.message);
        return std::nullopt;
    }
    return orient(std::move(out), d.orientation);
}

namespace {
// buffer and size are filled by jpeg_mem_dest and grow as output is written; the caller frees
// buffer with free.
struct JpegEncode {
    jpeg_compress_struct cinfo;
    JpegError err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool runJpegEncode(JpegEncode& e, const Bitmap& b, int quality, std::vector<uint8_t>& row) {
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
    e.cinfo.image_width = b.width;
    e.cinfo.image_height = b.height;
    // Alpha is dropped: only three colour components are written.
    e.cinfo.input_components = 3;
    e.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    row.resize(size_t(b.width) * 3);
    const uint32_t* s = px32(b);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        const uint32_t* line = s + size_t(e.cinfo.next_scanline) * b.width;
        // Premultiplied components are the colour over black.
        for (int x = 0; x < b.width; ++x) {
            row[x * 3] = uint8_t(line[x] >> 16), row[x * 3 + 1] = uint8_t(line[x] >> 8),
                    row[x * 3 + 2] = uint8_t(line[x]);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&e.cinfo, &r, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}
}  // namespace

std::optional<Data> encodeJPEG(const Bitmap& bitmap, int quality) {
    JpegEncode e;
    std::memset(&e.cinfo, 0, sizeof e.cinfo);
    e.cinfo.err = jpeg_std_error(&e.err.mgr);
    e.err.mgr.error_exit = jpegErrorExit;
    std::vector<uint8_t> row;
    // Quality is clamped to 1 through 100; 0 becomes 1 and 150 becomes 100.
    bool ok = runJpegEncode(e, bitmap, quality < 1 ? 1 : quality > 100 ? 100 : quality, row);
    jpeg_destroy_compress(&e.cinfo);
    std::optional<Data> out;
    // The output is copied into Data before the libjpeg buffer is freed; free also runs on
    // failure, where the buffer may still be null.
    if (ok) out = Data(e.buffer, e.size);
    free(e.buffer);
    return out;
}

// ---- GIF ----

namespace {
// at is the read position and never passes n.
struct GifSource {
    const uint8_t* p;
    size_t n, at;
};
// Copies at most what remains and returns the count, so a read at the end returns 0 and never
// reads past the data.
int gifRead(GifFileType* gif, GifByteType* buf, int len) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    size_t k = std::min(size_t(len), s->n - s->at);
    std::memcpy(buf, s->p + s->at, k);
    s->at += k;
    return int(k);
}
}  // namespace

namespace {

// The frame just described, on a screen-sized bitmap: its rows are read one at a time into one
// row of indexes and only what lies on the screen is kept. A frame may claim far more than its
// screen (a 1 x 1 screen with an 8192 x 8192 frame is 46 KB of LZW), so it is judged by the
// limit, and reading stops once no later row can land on the screen.
bool readGifFrame(GifFileType* gif, const ColorMapObject& map, int transparent, Bitmap& screen, std::string& message) {
    const GifImageDesc& desc = gif->Image;
    // One row of colour indexes, as wide as the frame.
    PixelBytes indexes = decodeBuffer(size_t(desc.Width));
    uint32_t* out = px32(screen);
    // Columns are clipped to the screen. Example: screen 100 wide, frame at Left 80 and 50 wide:
    // right = min(50, 20) = 20, so frame columns 0 to 19 land on screen columns 80 to 99.
    const int left = std::max(0, -desc.Left), right = std::min(desc.Width, screen.width - desc.Left);
    auto keepRow = [&](int y) {
        const int cy = desc.Top + y;
        if (cy < 0 || cy >= screen.height) return;
        for (int x = left; x < right; ++x) {
            const int index = indexes[size_t(x)];
            // The transparent index and any index past the colour map leave the screen pixel as it
            // was.
            if (index == transparent || index >= map.ColorCount) continue;
            const GifColorType& c = map.Colors[index];
            out[size_t(cy) * screen.width + desc.Left + x] = premultiply(c.Red, c.Green, c.Blue, 255);
        }
    };
    // Rows below this one never reach the screen.
    const int lastUseful = std::min(desc.Height, screen.height - desc.Top);
    // GIF interlacing stores rows 0, 8, 16 and so on, then 4, 12, then 2, 6, 10, then every odd
    // row.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = desc.Interlace ? start[pass] : 0, stride = desc.Interlace ? step[pass] : 1;
        for (int y = first; y < desc.Height; y += stride) {
            // Only the last pass may stop early: earlier passes are followed by passes holding
            // lower rows, and the LZW data must be read in order to reach them.
            if (y >= lastUseful && pass == passes - 1) return true;
            if (DGifGetLine(gif, indexes.data(), desc.Width) == GIF_ERROR) {
                message = "damaged GIF image data";
                return false;
            }
            keepRow(y);
        }
    }
    return true;
}

}  // namespace

std::optional<Bitmap> decodeGIF(const Data& data, std::string* why, const DecodeRequest& request) {
    GifSource src{data.bytes(), data.size(), 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, gifRead, &err);
    if (!gif) {
        fail(why, GifErrorString(err) ? GifErrorString(err) : "unreadable GIF");
        return std::nullopt;
    }
    std::optional<Bitmap> result;
    // Reported when the file ends before any image.
    std::string message = "GIF without an image";
    int transparent = -1;
    // The screen is judged first, because the bitmap below is screen-sized whatever the frame's
    // own size is.
    if (const char* fault = sizeFault(gif->SWidth, gif->SHeight, request.maxPixels)) {
        message = fault;
    } else {
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
                message = "damaged GIF";
                break;
            }
            if (type == TERMINATE_RECORD_TYPE) break;
            if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                    message = "damaged GIF extension";
                    break;
                }
                if (code == GRAPHICS_EXT_FUNC_CODE && ext) {
                    GraphicsControlBlock gcb;
                    // The last graphics control block before the image sets its transparent index;
                    // without one the index stays -1 and matches nothing.
                    if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
                }
                bool bad = false;
                // Every sub-block of the extension is consumed so the next record type is read
                // from the right place.
                while (ext) {
                    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                        bad = true;
                        break;
                    }
                }
                if (bad) {
                    message = "damaged GIF extension";
                    break;
                }
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE) continue;
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                message = "damaged GIF image";
                break;
            }
            const GifImageDesc& desc = gif->Image;
            // A frame's own colour map takes precedence over the global one.
            ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!map) {
                message = "GIF image without colours";
                break;
            }
            // Each of its pixels is decoded, kept or not: the frame answers to the limit too.
            if (const char* fault = sizeFault(desc.Width, desc.Height, request.maxPixels)) {
                message = fault;
                break;
            }
            Bitmap screen{gif->SWidth, gif->SHeight, decodeBuffer(size_t(gif->SWidth) * gif->SHeight * 4)};
            if (readGifFrame(gif, *map, transparent, screen, message)) result = std::move(screen);
            // Only the first image is decoded; any later frames are never read.
            break;
        }
    }
    // Closed on every path after a successful open; err is not read afterwards.
    DGifCloseFile(gif, &err);
    if (!result) fail(why, message);
    return result;
}

// ---- SVG ----

namespace {
// Counts cairo surfaces made for rendering; drawingSurfacesMade reads it.
std::atomic<int64_t> surfacesMade{0};
}  // namespace

int64_t drawingSurfacesMade() { return surfacesMade.load(std::memory_order_relaxed); }

std::optional<Bitmap> renderSVG(const Data& data, float scale, const float* size, int64_t maxPixels,
                                DrawingFault* fault, std::string* why) {
    auto failWith = [fault, why](DrawingFault f, const std::string& text) -> std::optional<Bitmap> {
        if (fault) *fault = f;
        fail(why, text);
        return std::nullopt;
    };
    std::string refused;
    bool unreadable = false;
    // The check runs before librsvg parses anything. A drawing that is not XML is Unreadable; one
    // that uses a filter or an outside reference is Unsupported.
    if (!drawingIsSelfContained(data, &refused, &unreadable))
        return failWith(unreadable ? DrawingFault::Unreadable : DrawingFault::Unsupported, refused);
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(data.bytes(), data.size(), &error);
    if (!handle) {
        std::string text = error ? error->message : "unreadable SVG";
        if (error) g_error_free(error);
        return failWith(DrawingFault::Unreadable, text);
    }
    double w = 0, h = 0;
    // When no pixel size can be resolved, the viewBox's width and height are used; with neither, w
    // and h stay 0 and the size check below refuses the drawing.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (hasViewBox) w = viewBox.width, h = viewBox.height;
    }
    // A size from the caller overrides both the intrinsic size and the viewBox.
    if (size) w = size[0], h = size[1];
    // Judged in doubles: a declared size can be far past what an int holds.
    const double pw = std::ceil(w * scale - 0.001), ph = std::ceil(h * scale - 0.001);
    // Written as a negation so that NaN also fails.
    if (!(pw >= 1 && ph >= 1)) {
        g_object_unref(handle);
        return failWith(DrawingFault::Unreadable, "SVG without a usable size");
    }
    if (pw * ph > double(std::min(maxPixels, kMaxImagePixels))) {
        g_object_unref(handle);
        return failWith(DrawingFault::TooLarge, "the drawing has more pixels than allowed");
    }
    // Taken from decodedPixelBytes directly rather than through decodeBuffer, so it is counted as
    // a surface, not in the buffer tally.
    Bitmap b{int(pw), int(ph), decodedPixelBytes(size_t(pw) * size_t(ph) * 4)};
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(b.pixels.data(), CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
    surfacesMade.fetch_add(1, std::memory_order_relaxed);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // After cairo_scale the viewport is in unscaled units, w x h, which fill the pw x ph pixels.
    RsvgRectangle viewport{0, 0, w, h};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // The context is destroyed and the surface finished before the bitmap is returned, so all
    // drawing is in its pixels by then.
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    if (!ok) {
        std::string text = error ? error->message : "SVG render failed";
        if (error) g_error_free(error);
        return failWith(DrawingFault::RenderFailed, text);
    }
    if (fault) *fault = DrawingFault::None;
    return b;
}

}  // namespace pf::detail
