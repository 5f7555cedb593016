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
//   ScreenServices::Replacement services({.dataEngine = DataEngine::create()});   // in a test
#pragma once

#include "api/ApiServices.h"
#include "pf/foundation/Object.h"

class DataEngine;
class RunInfo;
class ThemeManager;

class ScreenServices {
public:
    // The three services; a null member in a Replacement keeps the current one.
    struct Set {
        pf::Ref<DataEngine> dataEngine;
        RunInfo* runInfo = nullptr;
        ThemeManager* themeManager = nullptr;
    };

    // Puts the given services in place for every screen until destroyed (on the main thread;
    // replacements nest and restore in reverse order).
    class Replacement {
    public:
        explicit Replacement(Set services);
        ~Replacement();
        Replacement(const Replacement&) = delete;
        Replacement& operator=(const Replacement&) = delete;

    private:
        ApiServices::Replacement api_;
        ThemeManager* previousTheme_;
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
