/*
 * Resolves the services screens use and builds their scoped replacement. The hub and session come
 * from ApiServices, the theme from a file-local slot that falls back to the shared theme manager,
 * and the router, sound player and image manager are set through their own shared setters.
 */
#include "ui/ScreenServices.h"

#include <utility>

#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/ThemeManager.h"
#include "ui/WebImageManager.h"

namespace {

// Replaced and read on the main thread only, as screens are; null while the shared theme serves.
ThemeManager*& replacedTheme() {
    static ThemeManager* theme = nullptr;
    return theme;
}

// Handing back the previous slot value lets the scoped install restore it when the replacement
// ends.
ThemeManager* installTheme(ThemeManager* theme) { return std::exchange(replacedTheme(), theme); }

}  // namespace

ScreenServices::Replacement::Replacement(Set services)
    : platform_({.urlCache = std::move(services.urlCache), .webViewCookieJar = std::move(services.webViewCookieJar)}),
      api_({.dataEngine = std::move(services.dataEngine),
            .runInfo = services.runInfo,
            .alertPresenter = std::move(services.alertPresenter),
            .shareLibrary = std::move(services.shareLibrary)}),
      theme_(services.themeManager, &installTheme),
      router_(std::move(services.router), &JVRouter::setShared),
      soundPlayer_(std::move(services.soundPlayer), &JVSoundPlayer::setShared),
      webImageManager_(std::move(services.webImageManager), &WebImageManager::setSharedManager) {}

DataEngine& ScreenServices::currentDataEngine() { return ApiServices::currentDataEngine(); }

RunInfo& ScreenServices::currentRunInfo() { return ApiServices::currentRunInfo(); }

ThemeManager& ScreenServices::currentThemeManager() {
    ThemeManager* theme = replacedTheme();
    // A null slot means no replacement is in place, so the shared theme manager serves.
    return theme ? *theme : ThemeManager::sharedInstance();
}
