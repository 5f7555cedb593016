// The HTTP library's task queue over the portal's WorkerPool, which grows with the connections
// being served (the library's own fixed pool lets idle connections stall new clients); when the
// pool is at its ceiling, a new connection asks `onSaturated` to make room.
#pragma once

#include <functional>

#include <httplib.h>

#include "portal/WorkerPool.h"

namespace portal {

class ElasticQueue : public httplib::TaskQueue {
public:
    explicit ElasticQueue(size_t maxThreads = WorkerPool::kDefaultMaxThreads, std::function<void()> onSaturated = {})
        : pool_(maxThreads, std::move(onSaturated)) {}
    void enqueue(std::function<void()> fn) override { pool_.enqueue(std::move(fn)); }
    void shutdown() override { pool_.shutdown(); }
    bool saturated() const { return pool_.saturated(); }

private:
    WorkerPool pool_;
};

}  // namespace portal
