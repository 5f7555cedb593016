// Pixel operations of the photo filters. Every operation works in place on a buffer of
// width x height pixels, 4 bytes a pixel in the order R, G, B, A (colours premultiplied by
// alpha), rows without gaps. The integer rounding of each step is part of the result, so the
// same input gives the same bytes on every machine. No state: safe on any thread.
#pragma once

#include <cstdint>

class MCImageProcesser {
public:
    struct CurvePoint {
        int32_t x = 0;
        int32_t y = 0;
    };

    // Per-pixel (tone and colour).
    static void grayScaleWithData(uint8_t* data, int width, int height);
    static void invertWithData(uint8_t* data, int width, int height);
    static void contrastWithData(uint8_t* data, int width, int height, int contrast);
    static void saturationWithData(uint8_t* data, int width, int height, int saturation);
    // channel 0 R, 1 G, 2 B, 3 all three; points in increasing x inside 0-255.
    static void curveWithData(uint8_t* data, int width, int height, const CurvePoint* points, int pointsCount,
                              int curveChannel);
    // Kept for callers that name them; they change nothing.
    static void brightnessWithData(uint8_t* data, int width, int height, int brightness);
    static void hueWithData(uint8_t* data, int width, int height, int hue);
    static void colorizeWithData(uint8_t* data, int width, int height, int hue, int saturation, int brightness);

    // Neighbourhood.
    static void gaussianBlurWithData(uint8_t* data, int width, int height, int radius);
    static void sharpenWithData(uint8_t* data, int width, int height, float sharpness);
    static void darkenCornerWithData(uint8_t* data, int width, int height, float radiusRatio);
    static void tiltShiftWithData(uint8_t* data, int width, int height, float topFocusLevel, float bottomFocusLevel,
                                  float focusFallOffRate, float radius);

    // Kernels with a pixel format code (1: R, G, B, A; see pixelLayout in the source).
    static void contrastKernel(uint8_t* data, int width, int height, int contrast, int format);
    static void saturationKernel(uint8_t* data, int width, int height, int saturation, int format);
    static void curveKernel(uint8_t* data, int width, int height, const CurvePoint* points, int pointsCount,
                            int curveChannel, int format);
    // The 256-entry lookup table of a tone curve (natural cubic spline); false when the curve
    // is unusable (fewer than two points).
    static bool curveTable(const CurvePoint* points, int pointsCount, int table[256]);
};
