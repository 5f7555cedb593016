/*
 * Keeps the test-installed data engine and run info in function-local statics. A Replacement hands
 * each of its four services to a ScopedInstall together with an install function that returns the
 * value it displaced. The current accessors fall back to the shared instances when nothing is
 * installed.
 */
#include "api/ApiServices.h"

#include <utility>

#include "api/AlertPresenter.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "api/ShareLibraryServices.h"

namespace {

// Replaced and read on the main thread only, as screens and their stores are; null while the
// shared instance serves.
pf::Ref<DataEngine>& replacedEngine() {
    static pf::Ref<DataEngine> engine;
    return engine;
}
RunInfo*& replacedRunInfo() {
    // The pointer is stored without ownership; nothing here deletes it, so the test keeps its
    // RunInfo alive while the Replacement lasts.
    static RunInfo* info = nullptr;
    return info;
}

pf::Ref<DataEngine> installEngine(pf::Ref<DataEngine> engine) {
    // std::exchange hands back the previous engine, which the ScopedInstall keeps so it can be put
    // back.
    return std::exchange(replacedEngine(), std::move(engine));
}
RunInfo* installRunInfo(RunInfo* info) { return std::exchange(replacedRunInfo(), info); }

}  // namespace

ApiServices::Replacement::Replacement(Set services)
    : dataEngine_(std::move(services.dataEngine), &installEngine),
      runInfo_(services.runInfo, &installRunInfo),
      alertPresenter_(std::move(services.alertPresenter), &AlertPresenter::setShared),
      shareLibrary_(std::move(services.shareLibrary), &ShareLibraryServices::setShared) {}

DataEngine& ApiServices::currentDataEngine() {
    const auto& engine = replacedEngine();
    // A null engine means no replacement is in place.
    return engine ? *engine : DataEngine::sharedInstance();
}

RunInfo& ApiServices::currentRunInfo() {
    RunInfo* info = replacedRunInfo();
    return info ? *info : RunInfo::sharedInstance();
}
