/*
 * Holds one process-wide maker behind a mutex; make copies it under the lock and calls it after
 * releasing it, answering null while none is installed.
 */
#include "compose/DraftsListMaker.h"

#include <mutex>

namespace {

std::mutex makerLock;

DraftsListMaker::Maker& installed() {
    static DraftsListMaker::Maker maker;
    return maker;
}

}  // namespace

void DraftsListMaker::install(Maker maker) {
    std::lock_guard lock(makerLock);
    installed() = std::move(maker);
}

pf::Ref<pf::Object> DraftsListMaker::make(const pf::Rect& frame) {
    Maker maker;
    {
        std::lock_guard lock(makerLock);
        maker = installed();
    }
    return maker ? maker(frame) : nullptr;
}
