// The version check: asks the API server for the newest client version, keeps the answer in
// "jovaAppInfo.plist" of the "appInfo" folder, decides whether a newer version exists and offers
// the update once per server version (the alert's second button opens the update address).
// The same reply carries the permission to play media over the cellular network. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/Object.h"
#include "pf/runtime/Lifetime.h"
#include "model/AppInfo.h"

class AppInfoManager;
class ZVTaskFacade;

// Every operation is optional.
class AppInfoManagerDelegate {
public:
    virtual ~AppInfoManagerDelegate() = default;
    virtual void appInfoManagerHasNewVersion(const pf::Ref<AppInfo>& info) {}
    virtual void appInfoManagerReceiveed(const pf::Ref<AppInfo>& info) {}
    virtual void appInfoManagerWorkDidFinished(AppInfoManager& manager) {}
};

class AppInfoManager : public pf::Object {
public:
    static constexpr const char* kFileName = "jovaAppInfo.plist";

    AppInfoManager();  // loads the stored answer; a running request ends with the manager

    static std::string localFilePath();
    static pf::Ref<AppInfo> getAppInfoFromLocalFile();
    static bool saveToLocalFileWithAppInfo(const pf::Ref<AppInfo>& info);
    // The running version is older than the stored server version (the "新版本" badge).
    static bool isHasNewVersion();
    // The stored notice has not been handled yet.
    static bool hasUnShowVersion();

    void requestRomteInfoWithDeviceType(int32_t deviceType, bool isShowTipsIfNeed);
    void appInfoReturn(pf::Ref<ZVTaskResult> result);
    void showUpgrateTips();
    void alertViewDidDismissWithButtonIndex(int buttonIndex);

    bool isAppVersionDataDidRequest() const { return isAppVersionDataDidRequest_; }
    pf::Ref<AppInfoManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<AppInfoManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    const pf::Ref<AppInfo>& info() const { return info_; }
    const pf::Ref<ZVTaskFacade>& task() const { return task_; }

private:
    void workDidFinish();

    bool isShowTipsIfHasNewVersion_ = false;
    bool isAppVersionDataDidRequest_ = false;
    pf::Weak<AppInfoManagerDelegate> delegate_;
    pf::Ref<AppInfo> info_;
    pf::Ref<ZVTaskFacade> task_;
    pf::Lifetime lifetime_;  // the running request; last, so it is cancelled first
};
