#include "ui/ScreenServices.h"

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "pf/runtime/MainThread.h"
#include "ui/ThemeManager.h"

namespace {

// Replaced and read on the main thread only, as screens are.
ScreenServices::Set& installed() {
    static ScreenServices::Set set;
    return set;
}

}  // namespace

ScreenServices::Replacement::Replacement(Set services) : previous_(installed()) {
    PF_CHECK_MAIN_THREAD();
    Set& now = installed();
    if (services.dataEngine) now.dataEngine = std::move(services.dataEngine);
    if (services.runInfo) now.runInfo = services.runInfo;
    if (services.themeManager) now.themeManager = services.themeManager;
}

ScreenServices::Replacement::~Replacement() { installed() = std::move(previous_); }

DataEngine& ScreenServices::currentDataEngine() {
    const auto& engine = installed().dataEngine;
    return engine ? *engine : DataEngine::sharedInstance();
}

RunInfo& ScreenServices::currentRunInfo() {
    RunInfo* info = installed().runInfo;
    return info ? *info : RunInfo::sharedInstance();
}

ThemeManager& ScreenServices::currentThemeManager() {
    ThemeManager* theme = installed().themeManager;
    return theme ? *theme : ThemeManager::sharedInstance();
}
