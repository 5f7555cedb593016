/*
 * Queues each request as one task on the worker's serial queue, so results reach the main queue in
 * the order asked.
 */
#include "compose/MCFilterWorker.h"

#include "compose/MCFilter.h"

MCFilterWorker::MCFilterWorker() : queue_(pf::DispatchQueue::serial("photo-filter")) {}

void MCFilterWorker::run(const pf::Ref<pf::Image>& image, int index, float topFocus, float bottomFocus,
                         std::function<void(pf::Ref<pf::Image>)> done) {
    queue_->async([image, index, topFocus, bottomFocus, done = std::move(done)] {
        // Index 0 returns the same picture unfiltered.
        pf::Ref<pf::Image> result = index == 0 ? image : MCFilter::filterWithIndex(image, index, topFocus, bottomFocus);
        pf::DispatchQueue::main().async([done, result] { done(result); });
    });
}
