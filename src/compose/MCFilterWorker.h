// Where the photo filter screen runs its filters: one at a time, in the order asked, on a serial
// queue of its own, each result handed to the main run loop. A run cannot be stopped; its
// callback decides whether the result still matters (the screen holds itself weakly in it).
//
//   worker_ = pf::make<MCFilterWorker>();
//   worker_->run(picture, 6, top, bottom, [weak](pf::Ref<pf::Image> result) { ... });   // on main
#pragma once

#include <functional>

#include "pf/foundation/Object.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/DispatchQueue.h"

class MCFilterWorker : public pf::Object {
public:
    MCFilterWorker();

    // Filter `index` as MCFilter::filterWithIndex (0 gives the picture back); for 9 (tilt-shift)
    // the band's edges are passed on.
    void run(const pf::Ref<pf::Image>& image, int index, float topFocus, float bottomFocus,
             std::function<void(pf::Ref<pf::Image>)> done);

private:
    pf::Ref<pf::DispatchQueue> queue_;
};
