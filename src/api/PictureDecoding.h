// Where the pictures downloaded from outside are decoded: one serial queue off the main thread,
// for the list pictures, the hub's picture downloads and the galleries alike. One picture at a
// time, because a picture may need more than its shown size for a moment (a progressive JPEG's
// coefficients, an interlaced PNG), and a screenful decoded side by side would need all of that
// at once.
//
//   PictureDecoding::decodeFile(path, pf::Action(self(), &Bubble::onDecoded), pf::Size{406, 200},
//                               pf::Image::Fitting::Inside);
#pragma once

#include <string>

#include "api/PictureFit.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/DispatchQueue.h"

namespace PictureDecoding {

pf::DispatchQueue& queue();

// Decodes the file on the queue within every picture's limits (PictureLimits.h), fitted to the
// pixels (see pf::Image::fromData; a size without a side is the screen's, the whole picture only
// PictureFit::whole()), and hands the picture to `done` on the main thread as its one argument (a
// Ref<pf::Image>, null for a file that holds no picture or one past the limits). Once `done`'s
// target has gone or it was detached, it is not called, and a picture still waiting for its turn
// is not decoded at all.
void decodeFile(const std::string& path, pf::Action done, PictureFit fit,
                pf::Image::Fitting fitting = pf::Image::Fitting::Cover);

}  // namespace PictureDecoding
