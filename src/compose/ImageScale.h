// Redraws and resizings that the photo filters and the upload preparation start from.
#pragma once

#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

class ImageScale {
public:
    // How a picture's pixels must be turned to show it upright (the camera's orientation).
    enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

    // The picture redrawn upright at scale 1: Up returns it unchanged; Down is a half turn,
    // Left a quarter turn counter-clockwise, Right a quarter turn clockwise (width and height
    // swap); the mirrored ones flip left to right (Up/Left/Right) or top to bottom (Down).
    static pf::Ref<pf::Image> scaleAndRotateImage(const pf::Ref<pf::Image>& image,
                                                  Orientation orientation = Orientation::Up);
    // Stretched to exactly that size (pixels, scale 1).
    static pf::Ref<pf::Image> imageByScalingToSize(const pf::Ref<pf::Image>& image, pf::Size size);
    // That size, the picture scaled by the smaller ratio and centred; uncovered strips transparent.
    static pf::Ref<pf::Image> imageByScalingProportionallyToSize(const pf::Ref<pf::Image>& image, pf::Size size);
    // That size, the picture scaled by the larger ratio and centred; the overflow cut off.
    static pf::Ref<pf::Image> imageByScalingProportionallyToMinimumSize(const pf::Ref<pf::Image>& image, pf::Size size);
};
