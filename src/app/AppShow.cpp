/*
 * Opens the store page either by address or through an in-application product sheet. The shared
 * instance exists while a sheet request runs, and end() releases it. showWithAppId falls back to
 * the address on iPad or without a target, and again when the load fails. The delegate callback
 * dismisses the sheet and clears the state.
 */
#include "app/AppShow.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "pf/foundation/Device.h"

namespace {

pf::Ref<AppShow>& shared() {
    static pf::Ref<AppShow> show;
    return show;
}

}  // namespace

bool AppShow::showInAppStoreWithAppId(const std::string& appId, int32_t pageType) {
    // Only page types 0 and 1 are accepted, and appId must be non-empty. The address opened comes
    // from ApiConfiguration, not from appId.
    if (appId.empty() || (pageType != 0 && pageType != 1)) return false;
    AlertPresenter::shared()->openURL(ApiConfiguration::appStoreURL());
    return true;
}

pf::Ref<AppShow> AppShow::shareInstance() {
    // Created lazily; once end() clears it, the next call makes a fresh instance.
    if (!shared()) shared() = pf::make<AppShow>();
    return shared();
}

void AppShow::showWithAppId(const std::string& appId, const pf::Ref<pf::ViewController>& target, int32_t pageType) {
    if (pf::Device::current().model().find("iPad") != std::string::npos || !target) {
        showInAppStoreWithAppId(appId, pageType);
        end();
        return;
    }
    // A second call while a sheet loads or shows is ignored.
    if (isRequesting_) return;
    isRequesting_ = true;
    sheet_ = pf::make<pf::StoreProductViewController>();
    sheet_->setDelegate(self<AppShow>());
    // The target is held weakly, so the pending load does not keep the presenting screen alive.
    pf::Weak<pf::ViewController> weakTarget = target;
    auto me = self<AppShow>();
    sheet_->loadProductWithParameters({{pf::StoreProductParameterITunesItemIdentifier, appId}},
                                      [me, weakTarget, appId, pageType](bool loaded, std::optional<pf::Error> error) {
                                          if (loaded) {
                                              // Presents only while both the target and the sheet
                                              // still exist.
                                              if (auto t = weakTarget.lock(); t && me->sheet_)
                                                  t->presentViewController(me->sheet_, true);
                                              return;
                                          }
                                          ZVConsole::writef("ShowInAppStore Error:%s",
                                                            error ? error->localizedDescription().c_str() : "");
                                          showInAppStoreWithAppId(appId, pageType);
                                      });
}

void AppShow::productViewControllerDidFinish(pf::StoreProductViewController& controller) {
    ZVConsole::write("productViewControllerDidFinish:");
    controller.dismissViewController(true);
    // The delegate is cleared before the sheet is released, so the controller calls back no more.
    controller.setDelegate({});
    sheet_.reset();
    end();
}

void AppShow::end() {
    isRequesting_ = false;
    // Resets the shared reference only when it is this instance, so another instance ending leaves
    // the shared one in place.
    if (shared().get() == this) shared().reset();
}
