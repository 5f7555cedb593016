// Asks the user, at most every five days and only after five counted launches and an article
// opened in the same run, to rate the application in the store; remembers the answer per
// application version in "jovaScoreInviteInfo.plist" of the "appInfo" folder. Events: 0 a launch
// (the home screen is made), 1 an article was opened (the detail screen), 2 a moment to ask (the
// home screen appears). The prompt goes through the installed alert presenter. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"

class AppStoreScoreInvitor : public pf::Object {
public:
    static constexpr const char* kFileName = "jovaScoreInviteInfo.plist";
    static constexpr int32_t kLaunchesBeforeAsking = 5;
    static constexpr int64_t kSecondsBetweenAsking = 432000;  // five days
    enum Event : int32_t { Launch = 0, EnterArticle = 1, ShowTips = 2 };
    enum Status : int32_t { NotAsked = 0, Postponed = 1, Refused = 2, Rated = 3 };

    static AppStoreScoreInvitor& sharedInstance();
    // Drops the shared invitor: the next sharedInstance() is a new run, read from the file (tests
    // that run several starts in one process).
    static void resetSharedInstance();

    AppStoreScoreInvitor();  // reads the file; each one is a run of its own

    void triggerEvent(int32_t event);
    void setShowAppDetailsTarget(pf::Weak<pf::Object> target) { target_ = std::move(target); }
    void resetData();
    void saveToLocalFile() const;
    void showInviteMessage();
    void alertViewClickedButtonAtIndex(int index);

    static std::string localFilePath();

    bool hasEnterArticle() const { return hasEnterArticle_; }
    const std::string& lastVersion() const { return lastVersion_; }
    int32_t launchCount() const { return launchCount_; }
    int32_t status() const { return status_; }
    int64_t lastShowTipsTimestamp() const { return lastShowTipsTimestamp_; }

private:
    bool hasEnterArticle_ = false;
    std::string currentAppVersion_;
    pf::Weak<pf::Object> target_;  // kept for the store sheet; the prompt does not use it
    std::string lastVersion_;
    int32_t launchCount_ = 0;
    int32_t status_ = NotAsked;
    int64_t lastShowTipsTimestamp_ = 0;
};
