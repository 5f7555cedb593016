// The named photo filters. Each turns a picture into a filtered picture of the same upright
// pixel size: decode into a premultiplied R, G, B, A buffer, run a fixed chain of pixel
// operations and blends, encode back. Runs on whatever thread calls it (the filter screen's
// background thread, the send task's thread); the only shared state is the tilt-shift band.
#pragma once

#include "pf/foundation/Object.h"
#include "pf/graphics/Image.h"

class MCFilter {
public:
    static pf::Ref<pf::Image> lomoWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> filmWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> japanWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> whiteningWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> speiaWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> blackWhiteWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> sketchWithImage(const pf::Ref<pf::Image>& image);
    static pf::Ref<pf::Image> enhanceWithImage(const pf::Ref<pf::Image>& image);
    // The band's top and bottom as fractions of the height from the top. A value below -10
    // (or NaN) stands for "no band given": the filter screen's initial band is used for it.
    static pf::Ref<pf::Image> tiltShiftWithImage(const pf::Ref<pf::Image>& image, float topFocus, float bottomFocus,
                                                 bool lineTip);
    // The band the filter screen starts with: 0.1 of the height around the middle.
    static constexpr float kDefaultBandTop = 0.45f;
    static constexpr float kDefaultBandBottom = 0.55f;

    // The filter of a photo filter index: 0 none (the picture itself), 1 lomo ... 9 tilt-shift
    // (with the given band); an unknown index gives the picture itself.
    static pf::Ref<pf::Image> filterWithIndex(const pf::Ref<pf::Image>& image, int filterIndex,
                                              float bandTop = kDefaultBandTop, float bandBottom = kDefaultBandBottom);

    // Where the sepia noise texture comes from; empty uses the bundle's
    // "ImageResource/common/sepiaNoise.png". Lets tests and tools supply their own.
    static void setNoiseTexturePath(const std::string& path);
};
