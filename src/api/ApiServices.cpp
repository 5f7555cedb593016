#include "api/ApiServices.h"

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "pf/runtime/MainThread.h"

namespace {

// Replaced and read on the main thread only, as screens and their stores are.
ApiServices::Set& installed() {
    static ApiServices::Set set;
    return set;
}

}  // namespace

ApiServices::Replacement::Replacement(Set services) : previous_(installed()) {
    PF_CHECK_MAIN_THREAD();
    Set& now = installed();
    if (services.dataEngine) now.dataEngine = std::move(services.dataEngine);
    if (services.runInfo) now.runInfo = services.runInfo;
}

ApiServices::Replacement::~Replacement() { installed() = std::move(previous_); }

DataEngine& ApiServices::currentDataEngine() {
    const auto& engine = installed().dataEngine;
    return engine ? *engine : DataEngine::sharedInstance();
}

RunInfo& ApiServices::currentRunInfo() {
    RunInfo* info = installed().runInfo;
    return info ? *info : RunInfo::sharedInstance();
}
