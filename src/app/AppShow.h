// Opens the application's page in the store: by the store page's address (the rating prompt and
// the settings screen's "评分" row), or in an in-application store sheet over
// pf::StoreProductViewController (which nothing in the application opens). Main thread.
#pragma once

#include <string>

#include "pf/foundation/Object.h"
#include "pf/ui/StoreProductViewController.h"

class AppShow : public pf::Object, public pf::StoreProductViewControllerDelegate {
public:
    // Page types 0 and 1 open the store page of the identifier; others open nothing. Answers
    // whether a page was opened.
    static bool showInAppStoreWithAppId(const std::string& appId, int32_t pageType);

    static pf::Ref<AppShow> shareInstance();
    // Loads the sheet and has `target` present it; a failed load opens the page by address.
    void showWithAppId(const std::string& appId, const pf::Ref<pf::ViewController>& target, int32_t pageType);
    void productViewControllerDidFinish(pf::StoreProductViewController& controller) override;

    bool isRequesting() const { return isRequesting_; }

private:
    void end();

    bool isRequesting_ = false;
    pf::Ref<pf::StoreProductViewController> sheet_;
};
