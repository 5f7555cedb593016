/*
 * Keeps the client's version record. The constructor loads it from the property list, and a
 * request through the data engine refreshes it from the server. The reply handler saves the
 * record, tells the delegate, and may show the update alert. Each request reaches workDidFinish,
 * either directly or once the alert is dismissed. The static checks reread the file on each call
 * instead of using info_.
 */
#include "app/AppInfoManager.h"

#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/DataEngine.h"
#include "api/HTTPRequestTask.h"
#include "api/RunInfo.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"
#include "model/AppSetting.h"
#include "ui/ScreenServices.h"

namespace {

std::string runningVersion() { return pf::Bundle::main().bundleVersion(); }

}  // namespace

AppInfoManager::AppInfoManager() : info_(getAppInfoFromLocalFile()) {}

std::string AppInfoManager::localFilePath() { return pf::joinPath(AppSetting::appInfoPath(), kFileName); }

pf::Ref<AppInfo> AppInfoManager::getAppInfoFromLocalFile() {
    auto info = pf::make<AppInfo>();
    auto stored = pf::PropertyList::readFile(localFilePath());
    // Without a stored dictionary, the record names the running version as both current and shown,
    // so neither isHasNewVersion nor hasUnShowVersion answers true.
    if (!stored || !stored->isDictionary()) {
        info->setVersion(runningVersion());
        info->setDidShowVersion(runningVersion());
        info->setIsNewVersion(false);
        return info;
    }
    const pf::Value& file = *stored;
    info->setVersion(file["version"].stringValue());
    info->setDescription(file["description"].stringValue());
    info->setUpdateAddress(file["updateAddress"].stringValue());
    info->setIsNewVersion(file["isNewVersion"].boolValue());
    // A file without didShowVersion treats the running version as already shown.
    info->setDidShowVersion(file["didShowVersion"].isString() ? file["didShowVersion"].stringValue()
                                                              : runningVersion());
    return info;
}

// A null record answers false; otherwise the answer is the background writer's.
bool AppInfoManager::saveToLocalFileWithAppInfo(const pf::Ref<AppInfo>& info) {
    if (!info) return false;
    pf::Dictionary file;
    // isNewVersion is always written; an empty string field is left out of the file rather than
    // stored.
    file.set("isNewVersion", info->isNewVersion());
    auto put = [&file](const char* key, const std::string& value) {
        if (!value.empty()) file.set(key, value);
    };
    put("version", info->version());
    put("updateAddress", info->updateAddress());
    put("description", info->description());
    put("didShowVersion", info->didShowVersion());
    // Written by the file writer: the answer comes to the main thread, which does not wait for the disk.
    return pf::PropertyList::writeFileInBackground(pf::Value(std::move(file)), localFilePath(),
                                                   pf::PropertyList::Format::Xml);
}

// True when the comparison orders the running version before the stored server version, for
// example running 1.2 against a stored 1.3.
bool AppInfoManager::isHasNewVersion() {
    return ZVVersionUtil::compare(runningVersion(), getAppInfoFromLocalFile()->version()) < 0;
}

bool AppInfoManager::hasUnShowVersion() {
    auto info = getAppInfoFromLocalFile();
    return ZVVersionUtil::compare(info->didShowVersion(), info->version()) < 0;
}

// The flag set here decides later, in appInfoReturn, whether a new version also shows the alert.
void AppInfoManager::requestRomteInfoWithDeviceType(int32_t deviceType, bool isShowTipsIfNeed) {
    isShowTipsIfHasNewVersion_ = isShowTipsIfNeed;
    // Cancels an earlier request, so only the newest reply reaches appInfoReturn.
    if (task_) task_->cancel();
    // The hub sends the device type, this version and the channel.
    task_ = ScreenServices::currentDataEngine().requestAppInfoWithDeviceType(
        deviceType, runningVersion(), pf::Action(self<AppInfoManager>(), &AppInfoManager::appInfoReturn), pf::Value());
    // lifetime_ holds the task, so destroying the manager cancels a request still running.
    lifetime_.add(task_);
}

void AppInfoManager::appInfoReturn(pf::Ref<ZVTaskResult> result) {
    if (task_) task_->cancel();
    task_.reset();
    // On a failed or missing result the stored record stays untouched; the delegate is told only
    // that the work finished.
    if (!result || !result->isSuccess()) {
        workDidFinish();
        return;
    }
    // A reply without the client record is the server's answer too: it offers no version (so no
    // badge and no notice follow) and no cellular playback.
    const pf::Value& client = result->data()["data"]["clientInfo"];
    std::string shownBefore = info_->didShowVersion();
    info_->setVersion(client["version"].stringValue());
    info_->setDescription(client["description"].stringValue());
    info_->setUpdateAddress(client["updateAddress"].stringValue());
    info_->setAppType(client["appType"].stringValue());
    // The cellular playback permission arrives as "flag" and is saved with the version data.
    info_->setAllowCellularPlay(client["flag"].boolValue());
    saveToLocalFileWithAppInfo(info_);
    ScreenServices::currentRunInfo().setCellularNetworkPlayAllowed(info_->allowCellularPlay());
    isAppVersionDataDidRequest_ = true;
    auto keep = self<AppInfoManager>();  // a delegate may let go of the manager while it is told
    if (auto d = delegate()) d->appInfoManagerReceiveed(info_);

    // Example: shown 1.2, server 1.3, running 1.2 flags a new version, saves it and tells the
    // delegate. If the app already runs 1.3, nothing is offered. Once the alert is dismissed,
    // didShowVersion becomes 1.3, so that server version is not offered again.
    if (ZVVersionUtil::compare(shownBefore, info_->version()) < 0 && runningVersion() != info_->version()) {
        info_->setIsNewVersion(true);
        saveToLocalFileWithAppInfo(info_);
        if (auto d = delegate()) d->appInfoManagerHasNewVersion(info_);
        // With tips on, finishing waits for the alert's dismissal; the return keeps workDidFinish
        // from being reached twice.
        if (isShowTipsIfHasNewVersion_) {
            showUpgrateTips();
            return;
        }
    }
    workDidFinish();
}

void AppInfoManager::showUpgrateTips() {
    // The alert's callback holds the manager, so it lives until the alert is dismissed.
    auto me = self<AppInfoManager>();
    AlertPresenter::shared()->showAlert("", info_->description(), "取消", {"升级"},
                                        [me](int index) { me->alertViewDidDismissWithButtonIndex(index); });
}

void AppInfoManager::alertViewDidDismissWithButtonIndex(int buttonIndex) {
    auto keep = self<AppInfoManager>();
    // Every button marks the server version as shown, so each version is offered only once.
    info_->setDidShowVersion(info_->version());
    saveToLocalFileWithAppInfo(info_);
    // Only a web address leaves the application; the server's value is content.
    if (buttonIndex == 1 && HTTPRequestTask::isWebURL(info_->updateAddress()))
        AlertPresenter::shared()->openURL(pf::text::trimWhitespaceAndNewlines(info_->updateAddress()));
    workDidFinish();
}

// Nothing happens without a delegate.
void AppInfoManager::workDidFinish() {
    if (auto d = delegate()) d->appInfoManagerWorkDidFinished(*this);
}
