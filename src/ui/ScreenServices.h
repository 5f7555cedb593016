// What a screen reaches beyond itself: the request hub (DataEngine), the session (RunInfo) and
// the theme (ThemeManager). Screens, their list handlers and their cells reach these three only
// through the accessors below, never through sharedInstance(), so a test replaces them for every
// screen in one place. JovaBaseViewController inherits it; a screen that derives from
// ZVViewController (or pf::ViewController) directly inherits it too. The hub and the session are
// ApiServices' (the same replacement reaches the stores and managers below the screens):
//
//   class JVFeedbackViewController : public ZVViewController, protected ScreenServices { ... };
//   facade_ = dataEngine().requestUserWithUserId(runInfo().user()->userId(), ...);
//
// The one way a test puts services in place: a scoped replacement of any of the shared services
// below, which puts back what it found when it ends (ApiServices::Replacement and
// pf::PlatformServices::Replacement are its parts, for tests that see only those layers):
//
//   ScreenServices::Replacement services({.dataEngine = DataEngine::create(), .router = router});
#pragma once

#include <memory>

#include "api/ApiServices.h"
#include "pf/foundation/Object.h"
#include "pf/runtime/ScopedReplacement.h"
#include "pf/ui/PlatformServices.h"

class AlertPresenter;
class DataEngine;
class JVRouter;
class JVSoundPlayer;
class RunInfo;
class ShareLibraryServices;
class ThemeManager;
class WebImageManager;

namespace pf {
class UrlCache;
class WebViewCookieJar;
}  // namespace pf

class ScreenServices {
public:
    // The shared services; a null member in a Replacement keeps the one in place. In the order
    // of declaration, as designated initializers want them.
    struct Set {
        pf::Ref<DataEngine> dataEngine;
        RunInfo* runInfo = nullptr;
        ThemeManager* themeManager = nullptr;
        std::shared_ptr<JVRouter> router;                        // JVRouter::shared()
        std::shared_ptr<JVSoundPlayer> soundPlayer;              // JVSoundPlayer::shared()
        pf::Ref<WebImageManager> webImageManager;                // WebImageManager::sharedManager()
        std::shared_ptr<AlertPresenter> alertPresenter;          // AlertPresenter::shared()
        std::shared_ptr<ShareLibraryServices> shareLibrary;      // ShareLibraryServices::shared()
        pf::Ref<pf::UrlCache> urlCache;                          // pf::UrlCache::shared()
        std::shared_ptr<pf::WebViewCookieJar> webViewCookieJar;  // pf::WebViewCookieJar::shared()
    };

    // Puts the given services in place for every screen until destroyed (on the main thread;
    // replacements nest and end in reverse order).
    class [[nodiscard]] Replacement : pf::ReplacementScope {
    public:
        [[nodiscard]] explicit Replacement(Set services);

    private:
        pf::PlatformServices::Replacement platform_;
        ApiServices::Replacement api_;
        pf::ScopedInstall<ThemeManager*> theme_;
        pf::ScopedInstall<std::shared_ptr<JVRouter>> router_;
        pf::ScopedInstall<std::shared_ptr<JVSoundPlayer>> soundPlayer_;
        pf::ScopedInstall<pf::Ref<WebImageManager>> webImageManager_;
    };

    // The services in place now: the shared instances unless a test replaced them.
    static DataEngine& currentDataEngine();
    static RunInfo& currentRunInfo();
    static ThemeManager& currentThemeManager();

protected:
    DataEngine& dataEngine() const { return currentDataEngine(); }
    RunInfo& runInfo() const { return currentRunInfo(); }
    ThemeManager& themeManager() const { return currentThemeManager(); }
};
