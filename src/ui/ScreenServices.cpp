#include "ui/ScreenServices.h"

#include "pf/runtime/MainThread.h"
#include "ui/ThemeManager.h"

namespace {

// Replaced and read on the main thread only, as screens are.
ThemeManager*& installedTheme() {
    static ThemeManager* theme = nullptr;
    return theme;
}

}  // namespace

ScreenServices::Replacement::Replacement(Set services)
    : api_({.dataEngine = std::move(services.dataEngine), .runInfo = services.runInfo}), previousTheme_(installedTheme()) {
    PF_CHECK_MAIN_THREAD();
    if (services.themeManager) installedTheme() = services.themeManager;
}

ScreenServices::Replacement::~Replacement() { installedTheme() = previousTheme_; }

DataEngine& ScreenServices::currentDataEngine() { return ApiServices::currentDataEngine(); }

RunInfo& ScreenServices::currentRunInfo() { return ApiServices::currentRunInfo(); }

ThemeManager& ScreenServices::currentThemeManager() {
    ThemeManager* theme = installedTheme();
    return theme ? *theme : ThemeManager::sharedInstance();
}
