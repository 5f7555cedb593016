#include "compose/MCImageProcesser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const float kContrastTable[101] = {
    0.0f,  0.01f, 0.02f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.1f,  0.11f, 0.12f, 0.14f, 0.15f, 0.16f, 0.17f,
    0.18f, 0.2f,  0.21f, 0.22f, 0.24f, 0.25f, 0.27f, 0.28f, 0.3f,  0.32f, 0.34f, 0.36f, 0.38f, 0.4f,  0.42f,
    0.44f, 0.46f, 0.48f, 0.5f,  0.53f, 0.56f, 0.59f, 0.62f, 0.65f, 0.68f, 0.71f, 0.74f, 0.77f, 0.8f,  0.83f,
    0.86f, 0.89f, 0.92f, 0.95f, 0.98f, 1.0f,  1.06f, 1.12f, 1.18f, 1.24f, 1.3f,  1.36f, 1.42f, 1.48f, 1.54f,
    1.6f,  1.66f, 1.72f, 1.78f, 1.84f, 1.9f,  1.96f, 2.0f,  2.12f, 2.25f, 2.37f, 2.5f,  2.62f, 2.75f, 2.87f,
    3.0f,  3.2f,  3.4f,  3.6f,  3.8f,  4.0f,  4.3f,  4.7f,  4.9f,  5.0f,  5.5f,  6.0f,  6.5f,  6.8f,  7.0f,
    7.3f,  7.5f,  7.8f,  8.0f,  8.4f,  8.7f,  9.0f,  9.4f,  9.6f,  9.8f,  10.0f};

struct Layout {
    int bytes;  // bytes a pixel
    int r, g, b;
};

// Pixel format codes of the kernels; 1 (and anything unknown above 5) is R, G, B, A.
Layout pixelLayout(int format) {
    switch (format) {
        case 0: return {3, 0, 1, 2};
        case 2: return {4, 1, 2, 3};
        case 3: return {3, 2, 1, 0};
        case 4: return {4, 3, 2, 1};
        case 5: return {4, 2, 1, 0};
        default: return {4, 0, 1, 2};
    }
}

inline uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A double to a byte by truncation toward zero; NaN and out-of-range values are clamped
// first so a bad input can never become undefined behaviour.
inline uint8_t truncByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

inline bool empty(const uint8_t* data, int width, int height) { return data == nullptr || width < 1 || height < 1; }

inline size_t pixelCount(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

inline float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

inline float smoothstep(float e0, float e1, float x) {
    // A zero-width ramp is a hard edge: 0 before it, 1 from it on (never 0/0).
    if (!(e1 != e0)) return x < e0 ? 0.0f : 1.0f;
    float u = clampf((x - e0) / (e1 - e0), 0.0f, 1.0f);
    float u2 = u * u;
    return static_cast<float>(static_cast<double>(u2) * (3.0f - 2.0f * u));
}

inline float mix(float a, float b, float t) { return b * t + (1.0f - t) * a; }

}  // namespace

void MCImageProcesser::grayScaleWithData(uint8_t* data, int width, int height) {
    if (empty(data, width, height)) return;
    const size_t n = pixelCount(width, height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = data + i * 4;
        float g = static_cast<float>(0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]);
        uint8_t v = static_cast<uint8_t>(static_cast<int>(g));
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    }
}

void MCImageProcesser::invertWithData(uint8_t* data, int width, int height) {
    if (empty(data, width, height)) return;
    const size_t n = pixelCount(width, height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = data + i * 4;
        p[0] = 255 - p[0];
        p[1] = 255 - p[1];
        p[2] = 255 - p[2];
    }
}

void MCImageProcesser::contrastWithData(uint8_t* data, int width, int height, int contrast) {
    contrastKernel(data, width, height, contrast, 1);
}

void MCImageProcesser::contrastKernel(uint8_t* data, int width, int height, int contrast, int format) {
    if (empty(data, width, height)) return;
    const int c = std::clamp(contrast, -100, 100);
    const float f = c >= 0 ? kContrastTable[c] : static_cast<float>(c) / 100.0f;
    const float k = 127.0f * f + 127.0f;
    const double o = (127.0 - static_cast<double>(k)) * 0.5;
    // Every byte value maps the same way: one table, one pass.
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = truncByte(o + static_cast<double>((k * static_cast<float>(v)) / 127.0f));
    const Layout l = pixelLayout(format);
    const size_t n = pixelCount(width, height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = data + i * l.bytes;
        p[l.r] = table[p[l.r]];
        p[l.g] = table[p[l.g]];
        p[l.b] = table[p[l.b]];
    }
}

void MCImageProcesser::saturationWithData(uint8_t* data, int width, int height, int saturation) {
    saturationKernel(data, width, height, saturation, 1);
}

void MCImageProcesser::saturationKernel(uint8_t* data, int width, int height, int saturation, int format) {
    if (empty(data, width, height)) return;
    const float factor = static_cast<float>(saturation + 100) / 100.0f;
    const Layout l = pixelLayout(format);
    const size_t n = pixelCount(width, height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* px = data + i * l.bytes;
        const float R = px[l.r], G = px[l.g], B = px[l.b];
        const float mx = std::max(R, std::max(G, B));
        const float mn = std::min(R, std::min(G, B));
        const float V = mx / 255.0f;
        float H = 0.0f, S = 0.0f;
        if (mx != mn) {
            const float delta = mx - mn;
            S = delta / mx;
            if (mx == R) H = (G - B) / delta;
            else if (mx == G) H = (B - R) / delta + 2.0f;
            else H = (R - G) / delta + 4.0f;
            H *= 60.0f;
            if (H < 0.0f) H += 360.0f;
        }
        S *= factor;
        const float W = V * 255.0f;
        int r, g, b;
        if (S == 0.0f) {
            r = g = b = static_cast<int>(W);
        } else {
            const float h = H / 60.0f;
            const int seg = static_cast<int>(h) % 6;
            const float f = h - static_cast<float>(seg);
            const int p = static_cast<int>(W * (1.0f - S));
            const int q = static_cast<int>(W * (1.0f - f * S));
            const int t = static_cast<int>(W * (1.0f - (1.0f - f) * S));
            const int w = static_cast<int>(W);
            switch (seg) {
                case 0:
                    r = w;
                    g = t;
                    b = p;
                    break;
                case 1:
                    r = q;
                    g = w;
                    b = p;
                    break;
                case 2:
                    r = p;
                    g = w;
                    b = t;
                    break;
                case 3:
                    r = p;
                    g = q;
                    b = w;
                    break;
                case 4:
                    r = t;
                    g = p;
                    b = w;
                    break;
                default:
                    r = w;
                    g = p;
                    b = q;
                    break;
            }
        }
        px[l.r] = clampByte(r);
        px[l.g] = clampByte(g);
        px[l.b] = clampByte(b);
    }
}

bool MCImageProcesser::curveTable(const CurvePoint* points, int n, int table[256]) {
    if (points == nullptr || n < 2) return false;
    std::vector<double> x(n), y(n), M(n, 0.0);
    for (int i = 0; i < n; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
    // Natural cubic spline: tridiagonal system for the inner second derivatives (Thomas).
    const int m = n - 2;
    if (m > 0) {
        std::vector<double> a(m), b(m), c(m), d(m);
        for (int r = 0; r < m; ++r) {
            const int i = r + 1;
            a[r] = (x[i] - x[i - 1]) / 6.0;
            b[r] = (x[i + 1] - x[i - 1]) / 3.0;
            c[r] = (x[i + 1] - x[i]) / 6.0;
            d[r] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        }
        for (int r = 1; r < m; ++r) {
            const double w = a[r] / b[r - 1];
            b[r] -= w * c[r - 1];
            d[r] -= w * d[r - 1];
        }
        M[m] = d[m - 1] / b[m - 1];
        for (int r = m - 2; r >= 0; --r) M[r + 1] = (d[r] - c[r] * M[r + 2]) / b[r];
    }
    const int first = std::clamp(points[0].x, 0, 256);
    for (int v = 0; v < first; ++v) table[v] = points[0].y;
    for (int i = 0; i + 1 < n; ++i) {
        const int x0 = points[i].x, x1 = points[i + 1].x;
        if (x1 <= x0) continue;
        const int dd = x1 - x0;
        const double d = dd;
        for (int j = 0; j < dd; ++j) {
            const int idx = x0 + j;
            if (idx < 0 || idx > 255) continue;  // points outside 0-255 never write outside the table
            const double aa = j / d;
            const double bb = 1.0 - aa;
            const double v =
                y[i + 1] * aa + y[i] * bb + d * d / 6.0 * ((aa * aa * aa - aa) * M[i + 1] + (bb * bb * bb - bb) * M[i]);
            // A hair above zero so that a value that is a whole number in exact arithmetic
            // (a flat curve, a straight line) does not truncate one below through rounding.
            table[idx] = truncByte(v + 1e-9);
        }
    }
    const int last = std::clamp(points[n - 1].x, 0, 256);
    const int lastY = std::clamp(points[n - 1].y, 0, 255);
    for (int v = last; v < 256; ++v) table[v] = lastY;
    for (int v = 0; v < 256; ++v) table[v] = std::clamp(table[v], 0, 255);
    return true;
}

void MCImageProcesser::curveWithData(uint8_t* data, int width, int height, const CurvePoint* points, int pointsCount,
                                     int curveChannel) {
    curveKernel(data, width, height, points, pointsCount, curveChannel, 1);
}

void MCImageProcesser::curveKernel(uint8_t* data, int width, int height, const CurvePoint* points, int pointsCount,
                                   int curveChannel, int format) {
    if (empty(data, width, height) || curveChannel < 0 || curveChannel > 3) return;
    int t[256];
    // Entries a falling curve never reaches keep 0 rather than stack garbage.
    std::fill(t, t + 256, 0);
    if (!curveTable(points, pointsCount, t)) return;
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(t[v]);
    const Layout l = pixelLayout(format);
    const size_t n = pixelCount(width, height);
    if (curveChannel == 3) {
        for (size_t i = 0; i < n; ++i) {
            uint8_t* p = data + i * l.bytes;
            p[l.r] = table[p[l.r]];
            p[l.g] = table[p[l.g]];
            p[l.b] = table[p[l.b]];
        }
        return;
    }
    const int off = curveChannel == 0 ? l.r : (curveChannel == 1 ? l.g : l.b);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = data + i * l.bytes + off;
        *p = table[*p];
    }
}

void MCImageProcesser::brightnessWithData(uint8_t*, int, int, int) {}
void MCImageProcesser::hueWithData(uint8_t*, int, int, int) {}
void MCImageProcesser::colorizeWithData(uint8_t*, int, int, int, int, int) {}

namespace {

// Edge scale of a tap range: 1 inside, else the inverse of the single-precision sum of the
// weights that fall inside the line.
double edgeScale(int x, int count, int r, const double* w) {
    if (r <= x && x + r <= count - 1) return 1.0;
    const int kmin = std::max(-x, -r);
    const int kmax = std::min(count - 1 - x, r);
    float S = 0.0f;
    for (int k = kmin; k <= kmax; ++k) S = static_cast<float>(S + w[k + r]);
    return 1.0f / S;
}

// One output pixel of a blur pass, taps `step` bytes apart (used near the edges).
void blurPixel(const uint8_t* src, uint8_t* dst, int x, int count, size_t step, int r, const double* w) {
    const int kmin = std::max(-x, -r);
    const int kmax = std::min(count - 1 - x, r);
    const double scale = edgeScale(x, count, r, w);
    int ar = 0, ag = 0, ab = 0;
    for (int k = kmin; k <= kmax; ++k) {
        const float c = static_cast<float>(scale * w[k + r]);
        const uint8_t* p = src + static_cast<size_t>(x + k) * step;
        ar = static_cast<int>(static_cast<float>(ar) + c * static_cast<float>(p[0]));
        ag = static_cast<int>(static_cast<float>(ag) + c * static_cast<float>(p[1]));
        ab = static_cast<int>(static_cast<float>(ab) + c * static_cast<float>(p[2]));
    }
    uint8_t* q = dst + static_cast<size_t>(x) * step;
    q[0] = clampByte(ar);
    q[1] = clampByte(ag);
    q[2] = clampByte(ab);
    q[3] = src[static_cast<size_t>(x) * step + 3];
}

// Tap-major accumulation over a run of `n` pixels whose taps all lie inside: for each tap in
// order, every accumulator takes one truncating step. Same arithmetic as blurPixel, but the
// inner loop runs over contiguous bytes and vectorises. `acc` holds 4 ints a pixel.
// Built twice, for wide (AVX2) vectors and for any x86-64; the same float operations in the same
// order either way, so both give the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PF_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define PF_WIDE_VECTORS
#endif

PF_WIDE_VECTORS
void accumulate(const uint8_t* first, size_t tapStep, int n, int r, const float* c, int* acc) {
    std::fill(acc, acc + static_cast<size_t>(n) * 4, 0);
    for (int k = -r; k <= r; ++k) {
        const float ck = c[k + r];
        const uint8_t* src = first + static_cast<std::ptrdiff_t>(k) * static_cast<std::ptrdiff_t>(tapStep);
        const int m = n * 4;
        for (int i = 0; i < m; ++i)
            acc[i] = static_cast<int>(static_cast<float>(acc[i]) + ck * static_cast<float>(src[i]));
    }
}

// One tap of the vertical pass over a whole row: each accumulator takes one truncating step.
PF_WIDE_VECTORS
void accumulateRow(const uint8_t* src, int m, float ck, int* a) {
    for (int i = 0; i < m; ++i) a[i] = static_cast<int>(static_cast<float>(a[i]) + ck * static_cast<float>(src[i]));
}

}  // namespace

void MCImageProcesser::gaussianBlurWithData(uint8_t* data, int width, int height, int radius) {
    if (empty(data, width, height) || radius < 1) return;
    const int r = radius;
    const float sigma = static_cast<float>(r + 1);
    const float twoSigma2 = 2.0f * sigma * sigma;
    std::vector<double> w(2 * r + 1);
    double sum = 0.0;
    for (int k = -r; k <= r; ++k) {
        w[k + r] = std::exp(-static_cast<double>(k * k) / static_cast<double>(twoSigma2));
        sum += w[k + r];
    }
    for (double& v : w) v /= sum;
    std::vector<float> inner(2 * r + 1);  // tap weights where the scale is 1
    for (int k = 0; k <= 2 * r; ++k) inner[k] = static_cast<float>(1.0 * w[k]);

    std::vector<uint8_t> tmp(pixelCount(width, height) * 4);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<int> acc(static_cast<size_t>(std::max(width, 1)) * 4);

    auto store = [](const int* a, const uint8_t* alphaSrc, uint8_t* dst, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i * 4] = clampByte(a[i * 4]);
            dst[i * 4 + 1] = clampByte(a[i * 4 + 1]);
            dst[i * 4 + 2] = clampByte(a[i * 4 + 2]);
            dst[i * 4 + 3] = alphaSrc[i * 4 + 3];
        }
    };

    // Horizontal pass: edges pixel by pixel, the interior tap-major.
    const int lo = r, hi = width - 1 - r;  // interior columns
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = data + y * rowBytes;
        uint8_t* dst = tmp.data() + y * rowBytes;
        if (hi >= lo) {
            const int n = hi - lo + 1;
            accumulate(src + static_cast<size_t>(lo) * 4, 4, n, r, inner.data(), acc.data());
            store(acc.data(), src + static_cast<size_t>(lo) * 4, dst + static_cast<size_t>(lo) * 4, n);
            for (int x = 0; x < lo; ++x) blurPixel(src, dst, x, width, 4, r, w.data());
            for (int x = hi + 1; x < width; ++x) blurPixel(src, dst, x, width, 4, r, w.data());
        } else {
            for (int x = 0; x < width; ++x) blurPixel(src, dst, x, width, 4, r, w.data());
        }
    }

    // Vertical pass: every row's taps share one scale, so whole rows accumulate at once.
    for (int y = 0; y < height; ++y) {
        const int kmin = std::max(-y, -r);
        const int kmax = std::min(height - 1 - y, r);
        const double scale = edgeScale(y, height, r, w.data());
        std::fill(acc.begin(), acc.end(), 0);
        const int m = width * 4;
        for (int k = kmin; k <= kmax; ++k)
            accumulateRow(tmp.data() + static_cast<size_t>(y + k) * rowBytes, m, static_cast<float>(scale * w[k + r]),
                          acc.data());
        store(acc.data(), tmp.data() + y * rowBytes, data + y * rowBytes, width);
    }
}

namespace {

// A float strength as m / 2^k with a whole m, when 0 <= k <= 40: then every value of the
// sharpen step, centre + strength * L with |L| <= 2040, is a whole number over 2^k below 2^53,
// so the double arithmetic is exact and whole-number arithmetic gives the same bytes.
bool exactFraction(float strength, int64_t* m, int* k) {
    if (!std::isfinite(strength)) return false;
    int e = 0;
    const double f = std::frexp(static_cast<double>(strength), &e);  // strength = f * 2^e, 0.5 <= |f| < 1
    const int64_t whole = static_cast<int64_t>(std::ldexp(f, 24));   // a float has 24 significant bits
    const int shift = 24 - e;
    if (shift < 0 || shift > 40) return false;
    *m = whole;
    *k = shift;
    return true;
}

}  // namespace

void MCImageProcesser::sharpenWithData(uint8_t* data, int width, int height, float sharpness) {
    if (empty(data, width, height) || width < 3 || height < 3) return;
    const size_t row = static_cast<size_t>(width) * 4;
    const double s = sharpness;
    int64_t m = 0;
    int k = 0;
    if (!exactFraction(sharpness, &m, &k)) {
        for (int y = 1; y <= height - 2; ++y) {
            for (int x = 1; x <= width - 2; ++x) {
                uint8_t* c = data + y * row + static_cast<size_t>(x) * 4;
                for (int ch = 0; ch < 3; ++ch) {
                    const int centre = c[ch];
                    const int around = c[ch - row - 4] + c[ch - row] + c[ch - row + 4] + c[ch - 4] + c[ch + 4] +
                                       c[ch + row - 4] + c[ch + row] + c[ch + row + 4];
                    const int L = 8 * centre - around;
                    c[ch] = truncByte(std::trunc(centre + s * L));
                }
            }
        }
        return;
    }
    // The pixels are changed in place from the top left, so each one sees its upper and left
    // neighbours already sharpened. All but the left neighbour are known before a row starts:
    // their part of L is summed for the whole row at once, and only the left one is taken in
    // pixel by pixel.
    std::vector<int32_t> partial(row);
    for (int y = 1; y <= height - 2; ++y) {
        uint8_t* cur = data + y * row;
        const uint8_t* above = cur - row;
        const uint8_t* below = cur + row;
        for (size_t i = 4; i < row - 4; ++i)
            partial[i] = 8 * cur[i] -
                         (above[i - 4] + above[i] + above[i + 4] + below[i - 4] + below[i] + below[i + 4] + cur[i + 4]);
        for (size_t i = 4; i < row - 4; i += 4) {
            for (size_t ch = 0; ch < 3; ++ch) {
                const int64_t L = partial[i + ch] - cur[i + ch - 4];
                const int64_t v = (static_cast<int64_t>(cur[i + ch]) << k) + m * L;
                cur[i + ch] = v <= 0 ? 0 : static_cast<uint8_t>(std::min<int64_t>(v >> k, 255));
            }
        }
    }
}

void MCImageProcesser::darkenCornerWithData(uint8_t* data, int width, int height, float radiusRatio) {
    if (empty(data, width, height)) return;
    const int cx = width / 2, cy = height / 2;
    const int R = std::max(cx, cy);
    const float ri = static_cast<float>(R) * radiusRatio;
    const double D = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
    const float fall = static_cast<float>((D - ri) * 0.8);
    for (int y = 0; y < height; ++y) {
        const float dy = static_cast<float>(cy - y);
        uint8_t* p = data + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, p += 4) {
            const float dx = static_cast<float>(cx - x);
            const float d = std::sqrt(dy * dy + dx * dx);
            if (d <= ri) continue;
            const float k = 1.0f - (d - ri) / fall;
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = static_cast<uint8_t>(static_cast<int>(clampf(p[ch] * k, 0.0f, 255.0f)));
        }
    }
}

void MCImageProcesser::tiltShiftWithData(uint8_t* data, int width, int height, float topFocusLevel,
                                         float bottomFocusLevel, float focusFallOffRate, float radius) {
    if (empty(data, width, height)) return;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> blurred(data, data + row * height);
    gaussianBlurWithData(blurred.data(), width, height, static_cast<int>(radius));
    const float T = topFocusLevel, B = bottomFocusLevel, F = focusFallOffRate;
    for (int y = 0; y < height; ++y) {
        const float p = static_cast<float>(static_cast<double>(y) / height);
        const float a = smoothstep(T - F, T, p);
        const float b = smoothstep(B, B + F, p);
        const float t = (1.0f - a) + b;
        uint8_t* d = data + y * row;
        const uint8_t* s = blurred.data() + y * row;
        if (t == 0.0f) continue;  // the sharp band: mix gives the value itself
        for (size_t i = 0; i < row; ++i) d[i] = truncByte(mix(static_cast<float>(d[i]), static_cast<float>(s[i]), t));
    }
}
