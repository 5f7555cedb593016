// The size a picture from outside is decoded and drawn at, as every layer that takes one reads
// it (PictureDecoding, WebImageManager, WebImageDownloader, RemoteImage): the pixels it is shown
// with, a side of 0 left free, or the picture's own size. Its own size is only ever asked for by
// name (whole(): the zooming viewers, the save to the album). A size without any side, from a
// load that named none or a view not laid out yet, is the screen's pixels, which no view shows
// more of: a caller that leaves the size out never gets a 4096 x 4096 photo whole.
//
//   PictureFit row(pf::Size{180, 0});  // 180 pixels wide, as tall as the picture's aspect makes it
//   PictureFit unknown;                // the screen's: 640 x 1136 pixels at scale 2
//   auto own = PictureFit::whole();
#pragma once

#include "pf/graphics/Geometry.h"

class PictureFit {
public:
    PictureFit();
    // A size reads as the pixels it is shown with, so sized calls pass their size as they stand.
    PictureFit(pf::Size pixels);
    static PictureFit whole();

    bool isWhole() const { return whole_; }
    // The pixels to fit, with at least one side; none only for the whole picture (what
    // pf::Image::fromData reads as no fit).
    pf::Size pixels() const { return pixels_; }

    // The main screen's size in pixels, as it is now.
    static pf::Size screenPixels();

private:
    pf::Size pixels_;
    bool whole_ = false;
};
