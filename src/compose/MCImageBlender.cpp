/*
 * Implements each blend mode as a struct whose pixel function works on one premultiplied R, G, B,
 * A pixel in 0-1 floats; two templates run it over a buffer, against a second buffer or one
 * colour. Opaque pixels are answered from a table the mode's own function built, others call it
 * directly, and every result is scaled, truncated and clamped to a byte.
 */
#include "compose/MCImageBlender.h"

#include <algorithm>

namespace {

// Results are clamped before the byte is stored: in range for every valid premultiplied input,
// and a malformed pixel (colour above its alpha) cannot wrap around.
inline uint8_t toByte(double v) {
    // 0.5 gives 127.5, truncated to 127; NaN fails the v > 0 test and gives 0.
    v *= 255.0;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}
// Used by the modes whose channel result is a float, so the scaling by 255 stays in single
// precision.
inline uint8_t toByteF(float v) {
    v *= 255.0f;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

struct SoftLight {
    static double channel(float b, float Ab, float o, float Ao) {
        // A transparent base pixel has no colour: its own term vanishes and the overlay shows.
        const float m = Ab > 0.0f ? b / Ab : 0.0f;
        const float first = b * (Ao * m + 2.0f * o * (1.0f - m));
        return static_cast<double>(first) + static_cast<double>(o * (1.0f - Ab)) + static_cast<double>(b * (1.0f - Ao));
    }
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = toByte(channel(p[c] / 255.0f, Ab, o[c], Ao));
        // Passing the alphas as colours gives Ab + Ao - Ab*Ao, as m is 1 or the term vanishes; Ab
        // 0.5 and Ao 0.5 give 0.75. Multiply and Screen get the same alpha.
        p[3] = toByte(channel(Ab, Ab, Ao, Ao));
    }
};

struct Multiply {
    // Premultiplied multiply: the product plus each layer's colour where the other is transparent.
    static float channel(float b, float Ab, float o, float Ao) { return b * o + o * (1.0f - Ab) + b * (1.0f - Ao); }
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = toByteF(channel(p[c] / 255.0f, Ab, o[c], Ao));
        p[3] = toByteF(channel(Ab, Ab, Ao, Ao));
    }
};

struct Screen {
    // On premultiplied values this is o + b - o*b, so 0.5 on 0.5 gives 0.75; no alpha terms are
    // needed.
    static double channel(float b, float o) {
        return 1.0 - static_cast<double>(1.0f - o) * static_cast<double>(1.0f - b);
    }
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = toByte(channel(p[c] / 255.0f, o[c]));
        p[3] = toByte(channel(Ab, Ao));
    }
};

struct Overlay {
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) {
            const float b = p[c] / 255.0f;
            const double tail = static_cast<double>(o[c] * (1.0f - Ab)) + static_cast<double>(b * (1.0f - Ao));
            double v;
            // A base below half its alpha takes the multiply branch, else the screen branch; with
            // both alphas 1, b 0.2 and o 0.5 give 2 * 0.5 * 0.2 = 0.2.
            if (2.0f * b < Ab) v = static_cast<double>(2.0f * o[c] * b) + tail;
            else v = static_cast<double>(Ao * Ab) - static_cast<double>(2.0f * (Ab - b) * (Ao - o[c])) + tail;
            p[c] = toByte(v);
        }
        // The stored alpha is always 255, whatever the two inputs' alphas.
        p[3] = 255;
    }
};

struct ColorDodge {
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        const float P = Ao * Ab;
        const float s = Ao < 0.0f ? 0.0f : 1.0f;
        for (int c = 0; c < 3; ++c) {
            const float b = p[c] / 255.0f;
            const float E = o[c] * (1.0f - Ab) + b * (1.0f - Ao);
            const float first = P + E;
            // od is the overlay colour divided by its alpha; Ao is held at 0.01 or more to avoid
            // dividing by zero, and od at most 0.99 keeps 1 - od from reaching zero.
            const float od = std::clamp(o[c] / std::clamp(Ao, 0.01f, 1.0f) * s, 0.0f, 0.99f);
            const float second = b * Ao / (1.0f - od) + E;
            // Where o*Ab + b*Ao exceeds P the channel saturates at P + E, otherwise the base is
            // divided by 1 - od; opaque b 0.2 and o 0.5 give 0.7 <= 1, so 0.2 / 0.5 = 0.4.
            p[c] = toByteF(o[c] * Ab + b * Ao <= P ? second : first);
        }
        p[3] = 255;
    }
};

// Every mode works channel by channel, so for opaque pixels a result depends only on the two
// bytes of a channel. Photos are opaque: a table made with the very same formula answers them
// (bit for bit the same), and any other pixel takes the formula directly.
template <class Mode>
struct OpaqueTable {
    // One byte for each base and overlay pair, 64 KiB a mode; channel 0 alone builds it because
    // the channels never mix.
    uint8_t value[256 * 256];  // [base * 256 + overlay]
    uint8_t alpha;
    OpaqueTable() {
        for (int b = 0; b < 256; ++b)
            for (int o = 0; o < 256; ++o) {
                uint8_t p[4] = {static_cast<uint8_t>(b), 0, 0, 255};
                float ov[3] = {o / 255.0f, 0, 0};
                Mode::pixel(p, ov, 255 / 255.0f);
                value[b * 256 + o] = p[0];
                alpha = p[3];
            }
    }
    static const OpaqueTable& shared() {
        static const OpaqueTable table;  // built once, thread-safe
        return table;
    }
};

template <class Mode>
void blendBuffer(uint8_t* base, const uint8_t* overlay, int width, int height) {
    if (base == nullptr || overlay == nullptr || width < 1 || height < 1) return;
    const OpaqueTable<Mode>& t = OpaqueTable<Mode>::shared();
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = base + i * 4;
        const uint8_t* q = overlay + i * 4;
        // The table holds results for both alphas at 1, so only pixels opaque in both buffers may
        // use it.
        if (p[3] == 255 && q[3] == 255) {
            // Read the overlay bytes first: the overlay may be the base itself.
            const uint8_t o0 = q[0], o1 = q[1], o2 = q[2];
            p[0] = t.value[p[0] * 256 + o0];
            p[1] = t.value[p[1] * 256 + o1];
            p[2] = t.value[p[2] * 256 + o2];
            p[3] = t.alpha;
            continue;
        }
        float o[3] = {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f};
        const float Ao = q[3] / 255.0f;
        Mode::pixel(p, o, Ao);
    }
}

template <class Mode>
void blendColor(uint8_t* base, MCImageBlender::Color c, int width, int height) {
    if (base == nullptr || width < 1 || height < 1) return;
    // One table a call for opaque base pixels: channel c of base byte b.
    uint8_t table[3][256];
    uint8_t alpha = 255;
    // A grey base of value b fills entry b of all three channel tables in one call, as each
    // channel sees only its own colour component.
    for (int b = 0; b < 256; ++b) {
        uint8_t p[4] = {static_cast<uint8_t>(b), static_cast<uint8_t>(b), static_cast<uint8_t>(b), 255};
        float o[3] = {c.r, c.g, c.b};
        Mode::pixel(p, o, c.a);
        table[0][b] = p[0];
        table[1][b] = p[1];
        table[2][b] = p[2];
        // For an opaque base the resulting alpha depends only on c.a, so one value serves every
        // entry.
        alpha = p[3];
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = base + i * 4;
        if (p[3] == 255) {
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
            p[3] = alpha;
            continue;
        }
        float o[3] = {c.r, c.g, c.b};
        Mode::pixel(p, o, c.a);
    }
}

}  // namespace

// Each public overload hands its buffer or colour to the template of its mode.
void MCImageBlender::softLightBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) {
    blendBuffer<SoftLight>(b, o, w, h);
}
void MCImageBlender::softLightBlendWithBaseData(uint8_t* b, Color o, int w, int h) {
    blendColor<SoftLight>(b, o, w, h);
}
void MCImageBlender::multiplyBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) {
    blendBuffer<Multiply>(b, o, w, h);
}
void MCImageBlender::multiplyBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<Multiply>(b, o, w, h); }
void MCImageBlender::screenBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) {
    blendBuffer<Screen>(b, o, w, h);
}
void MCImageBlender::screenBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<Screen>(b, o, w, h); }
void MCImageBlender::overlayBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) {
    blendBuffer<Overlay>(b, o, w, h);
}
void MCImageBlender::overlayBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<Overlay>(b, o, w, h); }
void MCImageBlender::colorDodgeBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) {
    blendBuffer<ColorDodge>(b, o, w, h);
}
void MCImageBlender::colorDodgeBlendWithBaseData(uint8_t* b, Color o, int w, int h) {
    blendColor<ColorDodge>(b, o, w, h);
}
