/*
 * Decides when to ask for a store rating. Launches are counted up to kLaunchesBeforeAsking, and an
 * article visit is remembered for the session only. A ShowTips event shows the alert once both
 * hold and kSecondsBetweenAsking have passed since the stamp. The record of version, launch count,
 * status and stamp is loaded at construction and reset when the app version grows. It is saved
 * after counted launches and after each alert answer. A refusal or a rating ends all further
 * asking.
 */
#include "app/AppStoreScoreInvitor.h"

#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "api/AlertPresenter.h"
#include "app/AppServiceConfiguration.h"
#include "app/AppShow.h"
#include "model/AppSetting.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/MainThread.h"

namespace {

pf::Ref<AppStoreScoreInvitor>& shared() {
    static pf::Ref<AppStoreScoreInvitor> invitor;
    return invitor;
}

}  // namespace

// Main thread only; the instance is made on first use and lives until resetSharedInstance.
AppStoreScoreInvitor& AppStoreScoreInvitor::sharedInstance() {
    PF_CHECK_MAIN_THREAD();
    if (!shared()) shared() = pf::make<AppStoreScoreInvitor>();
    return *shared();
}

// The next sharedInstance builds a new invitor from the stored file.
void AppStoreScoreInvitor::resetSharedInstance() {
    PF_CHECK_MAIN_THREAD();
    shared() = nullptr;
}

std::string AppStoreScoreInvitor::localFilePath() { return pf::joinPath(AppSetting::appInfoPath(), kFileName); }

AppStoreScoreInvitor::AppStoreScoreInvitor() : currentAppVersion_(pf::Bundle::main().bundleVersion()) {
    auto stored = pf::PropertyList::readFile(localFilePath());
    if (!stored || !stored->isDictionary()) {
        resetData();
        return;
    }
    const pf::Value& file = *stored;
    lastVersion_ = file["lastVersion"].stringValue();
    launchCount_ = file["launchCount"].intValue();
    status_ = file["status"].intValue();
    lastShowTipsTimestamp_ = file["lastShowTipsTimestamp"].longLongValue();
    // Example: stored 2.0 and running 2.1 reset the count and status, so each new version is asked
    // about anew. The stamp is kept, so the wait between asks spans versions.
    if (ZVVersionUtil::compare(lastVersion_, currentAppVersion_) < 0) resetData();
}

// Only changes memory; the record reaches the file at the next counted launch or answer.
void AppStoreScoreInvitor::resetData() {
    lastVersion_ = currentAppVersion_;
    launchCount_ = 0;
    status_ = NotAsked;
}

void AppStoreScoreInvitor::saveToLocalFile() const {
    pf::Dictionary file;
    file.set("lastVersion", lastVersion_);
    file.set("launchCount", launchCount_);
    file.set("status", status_);
    // The file keeps the stamp as a 32-bit number, as earlier versions wrote it.
    file.set("lastShowTipsTimestamp", int64_t(int32_t(lastShowTipsTimestamp_)));
    // The screens ask from the main thread, which does not wait for the disk.
    pf::PropertyList::writeFileInBackground(pf::Value(std::move(file)), localFilePath(), pf::PropertyList::Format::Xml);
}

void AppStoreScoreInvitor::triggerEvent(int32_t event) {
    // After a refusal or a rating, every event is ignored, launches included.
    if (status_ == Refused || status_ == Rated) return;
    switch (event) {
        case Launch:
            // Counting stops at the threshold, so later launches no longer rewrite the file.
            if (launchCount_ < kLaunchesBeforeAsking) {
                ++launchCount_;
                saveToLocalFile();
            }
            break;
        // Not saved, so every session needs an article visit before the alert can show.
        case EnterArticle: hasEnterArticle_ = true; break;
        case ShowTips: {
            // Seconds since 1970, truncated to whole seconds.
            const int64_t now = int64_t(pf::Clock::current().now().timeIntervalSince1970());
            const int64_t since = now - lastShowTipsTimestamp_;
            // Example: a postponement at time t shows nothing before t + kSecondsBetweenAsking.
            // After that, it shows only once the launch count, reset by the postponement, has
            // reached the threshold again.
            if (launchCount_ >= kLaunchesBeforeAsking && hasEnterArticle_ && status_ != Refused &&
                since >= kSecondsBetweenAsking)
                showInviteMessage();
            break;
        }
        default: break;
    }
}

void AppStoreScoreInvitor::showInviteMessage() {
    // The callback holds the invitor, so it lives until the alert is answered, even across
    // resetSharedInstance.
    auto me = self<AppStoreScoreInvitor>();
    AlertPresenter::shared()->showAlert("喜欢就去评价一下吧", "因你的鼓励，我们会加倍努力！", "残忍拒绝",
                                        {"立即评分", "下次再说"},
                                        [me](int index) { me->alertViewClickedButtonAtIndex(index); });
}

void AppStoreScoreInvitor::alertViewClickedButtonAtIndex(int index) {
    // Index 0 is the cancel button "残忍拒绝"; 1 and 2 follow the order of the other buttons.
    switch (index) {
        case 0: status_ = Refused; break;
        case 1:
            status_ = Rated;
            // Status is Rated before the page opens, so asking ends whether or not the page opens.
            AppShow::showInAppStoreWithAppId(AppServiceConfiguration::appStoreId(), 1);
            break;
        case 2:
            // Postponing restarts both the wait and the launch count, so both conditions must be
            // met again.
            status_ = Postponed;
            lastShowTipsTimestamp_ = int64_t(pf::Clock::current().now().timeIntervalSince1970());
            launchCount_ = 0;
            break;
        default: break;
    }
    // Every answer is saved, an unknown index included.
    saveToLocalFile();
}
