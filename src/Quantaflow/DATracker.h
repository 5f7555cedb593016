// The process-wide event tracker of Quantaflow, the usage-statistics library. It keeps one
// usage session at a time (opened at start and when the application comes back after more
// than 15 s, closed when it goes to the background or ends), records named events with
// attributes inside the open session as JSON records in the local queue (DADatabase), and
// uploads the queue compressed and enciphered to the statistics receiver.
//
// Every session, user, event and upload job runs on the tracker's own serial queue, in the
// order of the calls; callers on the main thread never wait for the database or the network.
// Only the start touches the database on the caller's thread, before it queues any job.
//
//   auto tracker = DATracker::sharedTracker();
//   tracker->startTrackerWithAppKey(key, version, channel);
//   tracker->trackEventWithMultipleCategories("用户登录", 0, {userId, userName});
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/DispatchGroup.h"
#include "pf/runtime/DispatchQueue.h"

class DADatabase;

class DATracker : public pf::Object {
public:
    using OptString = std::optional<std::string>;

    // Beyond this many bytes the queue file refuses new sessions.
    static constexpr uint32_t kMaxDatabaseSize = 500000;
    // A return to the foreground within this many seconds continues the closed session.
    static constexpr double kSessionContinueSeconds = 15.0;
    static constexpr double kUploadTimeout = 60.0;
    static constexpr size_t kMaxCategories = 10;
    static const char* const kCategoryKeys[kMaxCategories];

    static pf::Ref<DATracker> sharedTracker();
    // Drops the shared instance (jobs still queued keep it alive until they have run).
    static void selfDestroy();

    DATracker();
    ~DATracker() override;

    // Start, once, on the caller's thread.
    void startTrackerWithAppKey(const OptString& appKey, const OptString& appVersion, const OptString& appChannel,
                                bool autoUpload = true, bool sendOnWifi = false,
                                const OptString& customUDID = std::nullopt);
    void setAutoUploadOn(bool on);
    void setSendOnWifiOn(bool on);
    std::string getDeviceId();

    // Sessions: each queues its job and returns.
    void open();
    void resume();
    void close();

    void loginUser(const OptString& userId);
    void logoutUser();

    void trackEvent(const OptString& eventId) { trackEvent(eventId, 0, 0, 0, std::nullopt); }
    void trackEvent(const OptString& eventId, const pf::Dictionary& attributes) {
        trackEvent(eventId, 0, 0, 0, attributes);
    }
    void trackEvent(const OptString& eventId, int32_t costTime) { trackEvent(eventId, costTime, 0, 0, std::nullopt); }
    void trackEvent(const OptString& eventId, int32_t costTime, const pf::Dictionary& attributes) {
        trackEvent(eventId, costTime, 0, 0, attributes);
    }
    void trackEvent(const OptString& eventId, int32_t costTime, double latitude, double longitude,
                    const std::optional<pf::Dictionary>& attributes);
    // "da_multi_cat" with "eventId" = the name and the values, up to the first missing one and
    // at most ten, paired with the category keys in order.
    void trackEventWithMultipleCategories(const std::string& eventName, int32_t costTime,
                                          const std::vector<OptString>& categories);
    void setLocation(double latitude, double longitude);
    void trackException(const std::exception& exception);
    void trackExceptionWithCallstack(const std::exception& exception, const std::vector<std::string>& callstack);
    void trackExceptionWithName(const OptString& name, const OptString& reason, const OptString& callstack);
    void trackSearch(const OptString& keyword, const OptString& searchType);
    void trackShare(const OptString& content, const OptString& from, const OptString& to);

    // Upload and campaign activation: group jobs on the queue.
    void upload();
    void enableCampaign();

    // Steps of the upload, exposed for the benchmark and tests.
    static std::optional<pf::Data> gzipDeflateData(const pf::Data& data);
    static std::optional<pf::Data> encryptData(const pf::Data& data);
    static std::optional<pf::Data> encryptCampaignInfo(const pf::Data& data);
    static std::string SHA1(const std::string& text);

    // The application's background execution time: `begin` asks for it and answers a task id,
    // `end` gives it back. Without handlers nothing is asked for.
    struct BackgroundTaskHandlers {
        std::function<uint64_t()> begin;
        std::function<void(uint64_t)> end;
    };
    void setBackgroundTaskHandlers(BackgroundTaskHandlers handlers);
    bool hasBackgroundTaskHandlers();

    // Blocks until every job queued so far, and every job those queued, has run. For tests,
    // benchmarks and an orderly exit; never call it on the tracker's queue.
    void waitUntilIdle();

    // State, read and written on the queue once started (read it after waitUntilIdle()).
    const std::string& appKey() const { return appKey_; }
    const std::string& appVersion() const { return appVersion_; }
    const std::string& appChannel() const { return appChannel_; }
    bool isAutoUpload() const { return isAutoUpload_.load(); }
    bool sendOnWifi() const { return sendOnWifi_.load(); }
    const OptString& customUDID() const { return customUDID_; }
    const std::string& userId() const { return userId_; }
    double lastSessionStartTimestamp() const { return lastSessionStartTimestamp_; }
    const OptString& sessionUUID() const { return sessionUUID_; }
    int32_t sessionNumber() const { return sessionNumber_; }
    const std::optional<pf::Date>& lastSessionCloseTime() const { return lastSessionCloseTime_; }
    bool isSessionOpen() const { return isSessionOpen_; }
    bool isUploading() const { return isUploading_; }
    pf::DispatchQueue& dispatchQueue() { return *dispatchQueue_; }
    pf::DispatchGroup& dispatchGroup() { return dispatchGroup_; }
    const pf::Ref<DADatabase>& database() const { return database_; }

private:
    void registerSystemEvents();
    void applicationDidEnterBackground();

    // Queue helpers: every job catches and logs what it throws.
    void queueJob(const char* name, std::function<void()> job);
    void queueGroupJob(const char* name, std::function<void()> job);

    void openSession();
    void resumeSession();
    void closeSession();
    void loginUserTask(const std::string& userId);
    void logoutUserTask();
    void trackEventTask(const std::string& eventId, int32_t costTime, double latitude, double longitude,
                        const std::optional<pf::Dictionary>& attributes);
    void uploadTask();
    bool sendData(const pf::Data& data, const std::string& url);
    void enableCampaignWithKey(const OptString& campaignKey, const OptString& appVersion, const OptString& appChannel);

    double now() const;

    std::string appKey_;
    std::string appVersion_;
    std::string appChannel_;
    std::atomic<bool> isAutoUpload_{false};
    std::atomic<bool> sendOnWifi_{false};
    OptString customUDID_;
    std::string userId_;
    double lastSessionStartTimestamp_ = 0;
    OptString sessionUUID_;
    int32_t sessionNumber_ = 0;
    std::optional<pf::Date> lastSessionCloseTime_;
    bool isSessionOpen_ = false;
    bool isUploading_ = false;
    pf::Ref<pf::DispatchQueue> dispatchQueue_;
    pf::DispatchGroup dispatchGroup_;

    pf::Ref<DADatabase> database_;
    std::vector<pf::Ref<pf::Object>> observers_;
    std::mutex backgroundMutex_;
    BackgroundTaskHandlers backgroundHandlers_;
};
