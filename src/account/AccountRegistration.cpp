/*
 * Registers the account module's classes with pf::ClassRegistry, each under pf::Object, so the
 * router and the platform lookups can create them by name. The app-core and share modules are
 * registered first on every call. The account classes are added inside a std::call_once block, so
 * repeated or concurrent calls add them only once.
 */
#include "account/AccountRegistration.h"

#include <mutex>

#include "account/JVAccountsViewController.h"
#include "account/JVLoginViewController.h"
#include "account/JVPGVLoginViewController.h"
#include "account/JVPassportPageViewController.h"
#include "account/JVPhoneNumInputViewController.h"
#include "account/JVPhoneNumLoginViewController.h"
#include "account/sns/JVAuthorizeWebViewController.h"
#include "account/sns/JVOpenPlatformViewController.h"
#include "account/sns/ZVOpenLoginPlatforms.h"
#include "app/AppCoreRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "share/ShareRegistration.h"

void registerAccountClasses() {
    // These dependency registrations sit outside the once block, so they run on every call, even
    // after the account classes are already registered.
    registerAppCoreClasses();
    registerShareClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVAccountsViewController, pf::Object>();
        pf::ClassRegistry::add<JVLoginViewController, pf::Object>();
        pf::ClassRegistry::add<JVPGVLoginViewController, pf::Object>();
        pf::ClassRegistry::add<JVPGVRegisterViewController, pf::Object>();
        pf::ClassRegistry::add<JVRegisterPolicyViewController, pf::Object>();
        pf::ClassRegistry::add<JVPhoneNumInputViewController, pf::Object>();
        pf::ClassRegistry::add<JVPhoneNumLoginViewController, pf::Object>();
        pf::ClassRegistry::add<JVAuthorizeWebViewController, pf::Object>();
        pf::ClassRegistry::add<JVOpenPlatformViewController, pf::Object>();
        pf::ClassRegistry::add<ZVQQLogin, pf::Object>();
        pf::ClassRegistry::add<ZVSinaWeiboLogin, pf::Object>();
        pf::ClassRegistry::add<ZVTencentWeiboLogin, pf::Object>();
        pf::ClassRegistry::add<ZVRerenLogin, pf::Object>();
    });
}
