// Class operations many screens share: the picture placeholder of a size, the system-version
// test, and (further down) message times, list headers, text measuring, nickname lengths,
// query fields, highlight images, zodiac signs and voice-clip texts.
//
//   imageView->setImage(JVUI::defaultImageOfSize({290, 160}));
#pragma once

#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

class JVUI {
public:
    // The picture placeholder: the themed "photo_default_bg" over the whole size and the icon
    // "photo_default_icon" centred, at most 6 points shorter than the size, in its proportions.
    static pf::Ref<pf::Image> defaultImageOfSize(pf::Size size);
    // Every version branch takes the newest path.
    static bool isSDKAbove7() { return true; }
};
