// The HTTP library's task queue over the portal's WorkerPool, which grows with the connections
// being served (the library's own fixed pool lets idle connections stall new clients).
#pragma once

#include <functional>

#include <httplib.h>

#include "portal/WorkerPool.h"

namespace portal {

class ElasticQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { pool_.enqueue(std::move(fn)); }
    void shutdown() override { pool_.shutdown(); }

private:
    WorkerPool pool_;
};

}  // namespace portal
