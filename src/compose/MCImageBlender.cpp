#include "compose/MCImageBlender.h"

#include <algorithm>

namespace {

// Results are clamped before the byte is stored: in range for every valid premultiplied input,
// and a malformed pixel (colour above its alpha) cannot wrap around.
inline uint8_t toByte(double v) {
    v *= 255.0;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}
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
        return static_cast<double>(first) + static_cast<double>(o * (1.0f - Ab)) +
               static_cast<double>(b * (1.0f - Ao));
    }
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = toByte(channel(p[c] / 255.0f, Ab, o[c], Ao));
        p[3] = toByte(channel(Ab, Ab, Ao, Ao));
    }
};

struct Multiply {
    static float channel(float b, float Ab, float o, float Ao) {
        return b * o + o * (1.0f - Ab) + b * (1.0f - Ao);
    }
    static void pixel(uint8_t* p, float o[3], float Ao) {
        const float Ab = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = toByteF(channel(p[c] / 255.0f, Ab, o[c], Ao));
        p[3] = toByteF(channel(Ab, Ab, Ao, Ao));
    }
};

struct Screen {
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
            if (2.0f * b < Ab) v = static_cast<double>(2.0f * o[c] * b) + tail;
            else v = static_cast<double>(Ao * Ab) - static_cast<double>(2.0f * (Ab - b) * (Ao - o[c])) + tail;
            p[c] = toByte(v);
        }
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
            const float od = std::clamp(o[c] / std::clamp(Ao, 0.01f, 1.0f) * s, 0.0f, 0.99f);
            const float second = b * Ao / (1.0f - od) + E;
            p[c] = toByteF(o[c] * Ab + b * Ao <= P ? second : first);
        }
        p[3] = 255;
    }
};

template <class Mode>
void blendBuffer(uint8_t* base, const uint8_t* overlay, int width, int height) {
    if (base == nullptr || overlay == nullptr || width < 1 || height < 1) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* q = overlay + i * 4;
        // Read the overlay pixel whole first: it may be the base pixel itself.
        float o[3] = {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f};
        const float Ao = q[3] / 255.0f;
        Mode::pixel(base + i * 4, o, Ao);
    }
}

template <class Mode>
void blendColor(uint8_t* base, MCImageBlender::Color c, int width, int height) {
    if (base == nullptr || width < 1 || height < 1) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        float o[3] = {c.r, c.g, c.b};
        Mode::pixel(base + i * 4, o, c.a);
    }
}

}  // namespace

void MCImageBlender::softLightBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) { blendBuffer<SoftLight>(b, o, w, h); }
void MCImageBlender::softLightBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<SoftLight>(b, o, w, h); }
void MCImageBlender::multiplyBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) { blendBuffer<Multiply>(b, o, w, h); }
void MCImageBlender::multiplyBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<Multiply>(b, o, w, h); }
void MCImageBlender::screenBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) { blendBuffer<Screen>(b, o, w, h); }
void MCImageBlender::screenBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<Screen>(b, o, w, h); }
void MCImageBlender::overlayBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) { blendBuffer<Overlay>(b, o, w, h); }
void MCImageBlender::overlayBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<Overlay>(b, o, w, h); }
void MCImageBlender::colorDodgeBlendWithBaseData(uint8_t* b, const uint8_t* o, int w, int h) { blendBuffer<ColorDodge>(b, o, w, h); }
void MCImageBlender::colorDodgeBlendWithBaseData(uint8_t* b, Color o, int w, int h) { blendColor<ColorDodge>(b, o, w, h); }
