/*
 * Filters one picture on a new thread that the task keeps referenced and cancels itself once the
 * result is posted to the main run loop.
 */
#include "compose/MCFilterRun.h"

#include "compose/MCFilter.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"

void MCFilterRun::start(const pf::Ref<pf::Image>& image, int filterIndex, float topFocus, float bottomFocus,
                        std::function<void(pf::Ref<pf::Image>)> done) {
    auto thread = pf::Thread::start("photo-filter");
    thread->perform([thread, image, filterIndex, topFocus, bottomFocus, done = std::move(done)]() mutable {
        // Only index 9 uses the caller's band, sent to tiltShiftWithImage without a line tip;
        // other indexes go through filterWithIndex with its default band.
        pf::Ref<pf::Image> result = filterIndex == 9
                                        ? MCFilter::tiltShiftWithImage(image, topFocus, bottomFocus, false)
                                        : MCFilter::filterWithIndex(image, filterIndex);
        pf::RunLoop::main().perform([result, done = std::move(done)] {
            if (done) done(result);
        });
        // The run is over: end the thread; the last reference goes with this closure.
        thread->cancel();
    });
}
