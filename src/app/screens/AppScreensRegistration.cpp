/*
 * Adds the application shell's screens to the class registry so they can be made by name, after
 * first registering the account and tools modules whose screens these open. The dependency calls
 * run on every call, outside the once guard, so each relies on its own guard. The shell's own
 * entries are added exactly once per process. K6HomeViewController is paired with
 * JovaBaseViewController, while the others are paired with pf::Object or pf::ViewController.
 */
#include "app/screens/AppScreensRegistration.h"

#include <mutex>

#include "account/AccountRegistration.h"
#include "app/screens/JVAboutViewController.h"
#include "app/screens/JVCoverViewController.h"
#include "app/screens/JVFeedbackViewController.h"
#include "app/screens/JVGuidesViewController.h"
#include "app/screens/JVInfoFeedbackViewController.h"
#include "app/screens/JVInfoReportViewController.h"
#include "app/screens/JVIntroViewController.h"
#include "app/screens/JVLoadingViewController.h"
#include "app/screens/JVLogViewerViewController.h"
#include "app/screens/JVMoreAppsViewController.h"
#include "app/screens/JVNotAvailableViewController.h"
#include "app/screens/JVPicSettingViewController.h"
#include "app/screens/JVPopoSettingViewController.h"
#include "app/screens/JVPushSettingViewController.h"
#include "app/screens/JVSettingsViewController.h"
#include "app/screens/K6HomeViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "tools/ToolsRegistration.h"

void registerAppScreenClasses() {
    // These go first, so the screens they supply are registered by the time any shell screen can
    // open them.
    registerAccountClasses();
    registerToolsClasses();
    // With std::call_once, a second call, or one racing on another thread, waits for the first to
    // finish and adds nothing; if the lambda throws, the flag stays unset and the next call runs
    // it again.
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVAboutViewController, pf::Object>();
        pf::ClassRegistry::add<JVCoverViewController, pf::ViewController>();
        pf::ClassRegistry::add<JVFeedbackViewController, pf::Object>();
        pf::ClassRegistry::add<JVGuidesViewController, pf::ViewController>();
        pf::ClassRegistry::add<JVInfoFeedbackViewController, pf::Object>();
        pf::ClassRegistry::add<JVInfoReportViewController, pf::Object>();
        pf::ClassRegistry::add<JVIntroViewController, pf::Object>();
        pf::ClassRegistry::add<JVLoadingViewController, pf::ViewController>();
        pf::ClassRegistry::add<JVLogViewerViewController, pf::Object>();
        pf::ClassRegistry::add<JVMoreAppsViewController, pf::Object>();
        pf::ClassRegistry::add<JVNotAvailableViewController, pf::Object>();
        pf::ClassRegistry::add<JVPicSettingViewController, pf::Object>();
        pf::ClassRegistry::add<JVPopoSettingViewController, pf::Object>();
        pf::ClassRegistry::add<JVPushSettingViewController, pf::Object>();
        pf::ClassRegistry::add<JVSettingsViewController, pf::Object>();
        pf::ClassRegistry::add<K6HomeViewController, JovaBaseViewController>();
    });
}
