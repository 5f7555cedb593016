/*
 * Decodes pictures on one lazily created serial queue and posts each decoded image back to the
 * main thread.
 */
#include "api/PictureDecoding.h"

#include <utility>

#include "api/PictureLimits.h"

namespace PictureDecoding {

pf::DispatchQueue& queue() {
    static const pf::Ref<pf::DispatchQueue> serial = pf::DispatchQueue::serial("ImageDecoding");
    return *serial;
}

void decodeFile(const std::string& path, pf::Action done, PictureFit fit, pf::Image::Fitting fitting) {
    queue().async([path, done = std::move(done), fitPixels = fit.pixels(), fitting] {
        // This check runs when the task reaches the front of the queue, so a callback whose target
        // has gone skips the decode entirely.
        if (!done.isValid()) return;
        auto image = pf::Image::fromFile(path, 0, nullptr, {PictureLimits::kMaxBytes, PictureLimits::kMaxPixels},
                                         fitPixels, fitting);
        // The image goes to the main thread even when null, so the caller always learns that the
        // decode ended.
        pf::DispatchQueue::main().async([done, image = std::move(image)] { done(image); });
    });
}

}  // namespace PictureDecoding
