// Blend modes for colours premultiplied by alpha. Each mode changes the base buffer in place
// with an overlay buffer of the same size or with one constant colour. The base may be the
// overlay buffer itself: every pixel is read completely before it is written.
#pragma once

#include <cstdint>

class MCImageBlender {
public:
    // Components 0-1; the colour is not premultiplied (o is the component, Ao the alpha).
    struct Color {
        float r = 0, g = 0, b = 0, a = 1;
    };

    static void softLightBlendWithBaseData(uint8_t* base, const uint8_t* overlay, int width, int height);
    static void softLightBlendWithBaseData(uint8_t* base, Color overlay, int width, int height);
    static void multiplyBlendWithBaseData(uint8_t* base, const uint8_t* overlay, int width, int height);
    static void multiplyBlendWithBaseData(uint8_t* base, Color overlay, int width, int height);
    static void screenBlendWithBaseData(uint8_t* base, const uint8_t* overlay, int width, int height);
    static void screenBlendWithBaseData(uint8_t* base, Color overlay, int width, int height);
    static void overlayBlendWithBaseData(uint8_t* base, const uint8_t* overlay, int width, int height);
    static void overlayBlendWithBaseData(uint8_t* base, Color overlay, int width, int height);
    static void colorDodgeBlendWithBaseData(uint8_t* base, const uint8_t* overlay, int width, int height);
    static void colorDodgeBlendWithBaseData(uint8_t* base, Color overlay, int width, int height);
};
