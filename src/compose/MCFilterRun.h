// One photo filter run off the main thread: the filter works on a new background thread and
// its result is handed to the main run loop. The caller keeps nothing; a run cannot be stopped,
// and its result arrives even when nobody waits for it any more (the callback decides).
#pragma once

#include <functional>

#include "pf/foundation/Object.h"
#include "pf/graphics/Image.h"

class MCFilterRun {
public:
    // filterIndex 0-9 as MCFilter::filterWithIndex; for 9 (tilt-shift) the band levels are
    // passed on (values below -10 keep the remembered band).
    static void start(const pf::Ref<pf::Image>& image, int filterIndex, float topFocus, float bottomFocus,
                      std::function<void(pf::Ref<pf::Image>)> done);
};
