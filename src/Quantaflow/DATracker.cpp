/*
 * Records usage statistics on one serial dispatch queue. Public calls capture their arguments and
 * queue a job, and the *Task and *Session methods run on that queue, where the session, user and
 * upload fields and the database are used. Opening a session writes an "s" record at once, while
 * closing parks a "c" record that the next open moves into the events, so a quick return to the
 * foreground can continue the same session. An upload puts the unmarked records under a new header
 * in a savepoint, sends the whole queue gzipped and encrypted, and deletes it only on a confirmed
 * reply. Jobs that must finish before suspension join a dispatch group that background handling
 * and waitUntilIdle wait on.
 */
#include "Quantaflow/DATracker.h"

#include <cxxabi.h>
#include <zlib.h>

#include <cstdlib>
#include <typeinfo>

#include "Quantaflow/DAConfiguration.h"
#include "Quantaflow/DAConsole.h"
#include "Quantaflow/DADatabase.h"
#include "Quantaflow/DADeviceInfo.h"
#include "Quantaflow/DAJsonFormatter.h"
#include "Quantaflow/DA_Base64.h"
#include "Quantaflow/DA_NSCEncryption.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"

// The attribute names for up to kMaxCategories category values, filled in order by
// trackEventWithMultipleCategories.
const char* const DATracker::kCategoryKeys[DATracker::kMaxCategories] = {
    "primeId",    "primeLabel", "subId",       "subLabel", "thirdId",
    "thirdLabel", "fourthId",   "fourthLabel", "fifthId",  "fifthLabel",
};

namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

// The slot is allocated on the heap and never freed, so no static destructor releases the tracker
// at exit.
pf::Ref<DATracker>& sharedSlot() {
    static pf::Ref<DATracker>& instance = *new pf::Ref<DATracker>();  // its queue may run while the process ends
    return instance;
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    // Demangles so that logs and da_except events carry a readable type name. If demangling fails
    // the raw mangled name is used; free(nullptr) does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return name;
}

// Absent and empty both count as missing; this test is used for the app key and the campaign key.
bool present(const DATracker::OptString& s) { return s && !s->empty(); }

// The attribute dictionary of the exception, search and share events: values in their order,
// ending at the first missing one.
pf::Dictionary attributesUntilMissing(std::initializer_list<std::pair<const char*, const DATracker::OptString*>> kv) {
    pf::Dictionary d;
    for (const auto& [key, value] : kv) {
        // Stops at the first absent value even when later ones are present: name set, reason
        // absent and callstack set give only name. An empty string counts as present and is kept.
        if (!*value) break;
        d.set(key, **value);
    }
    return d;
}

}  // namespace

pf::Ref<DATracker> DATracker::sharedTracker() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        // Registration comes after make_shared because shared_from_this needs an owning
        // shared_ptr, which does not yet exist inside the constructor.
        slot = std::make_shared<DATracker>();
        slot->registerSystemEvents();
    }
    return slot;
}

void DATracker::selfDestroy() {
    std::lock_guard lock(sharedMutex());
    // Only the slot's reference is dropped. Queued jobs hold their own reference, so the tracker
    // lives until they have run, and a later sharedTracker call makes a new one.
    sharedSlot().reset();
}

DATracker::DATracker() : dispatchQueue_(pf::DispatchQueue::serial("com.quantaflow.tracker")) {}

DATracker::~DATracker() = default;

double DATracker::now() const { return pf::Clock::current().now().secondsSince1970; }

void DATracker::registerSystemEvents() {
    auto& center = pf::NotificationCenter::defaultCenter();
    // The observers hold a weak reference so they do not keep the tracker alive; once it is gone,
    // a notification does nothing.
    std::weak_ptr<DATracker> weak = std::static_pointer_cast<DATracker>(shared_from_this());
    observers_.push_back(
        center.addObserverForName(pf::ApplicationDidEnterBackgroundNotification, {}, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->applicationDidEnterBackground();
        }));
    observers_.push_back(
        center.addObserverForName(pf::ApplicationWillEnterForegroundNotification, {}, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->resume();
        }));
    observers_.push_back(
        center.addObserverForName(pf::ApplicationWillTerminateNotification, {}, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->close();
        }));
}

void DATracker::setBackgroundTaskHandlers(BackgroundTaskHandlers handlers) {
    std::lock_guard lock(backgroundMutex_);
    backgroundHandlers_ = std::move(handlers);
}

bool DATracker::hasBackgroundTaskHandlers() {
    std::lock_guard lock(backgroundMutex_);
    // Both handlers are needed; having only one counts as having none.
    return backgroundHandlers_.begin && backgroundHandlers_.end;
}

void DATracker::applicationDidEnterBackground() {
    BackgroundTaskHandlers handlers;
    {
        std::lock_guard lock(backgroundMutex_);
        // A copy is taken under the lock so that begin and end run without holding it.
        handlers = backgroundHandlers_;
    }
    // With no begin handler the task id is 0, and that 0 is still passed to end.
    uint64_t task = handlers.begin ? handlers.begin() : 0;
    close();
    if (isAutoUpload_) upload();
    // The close, the upload and the request the upload queues are all group jobs, so the
    // group empties only once the queue has nothing left that must finish before suspension.
    if (handlers.end) dispatchGroup_.notify(pf::DispatchQueue::main(), [end = handlers.end, task] { end(task); });
}

void DATracker::queueJob(const char* name, std::function<void()> job) {
    auto self = std::static_pointer_cast<DATracker>(shared_from_this());
    // The job captures self, which keeps the tracker alive until the job has run even if
    // selfDestroy drops the shared slot. An exception is logged with its demangled type and ends
    // only this job; later jobs still run.
    dispatchQueue_->async([self, name, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            DAConsole::log(__FILE__, __LINE__, name,
                           pf::format("Exception occurs, name: %s, reason: %s", typeName(typeid(e)).c_str(), e.what()));
        } catch (...) {
            DAConsole::log(__FILE__, __LINE__, name, "Exception occurs, name: unknown, reason: unknown");
        }
    });
}

void DATracker::queueGroupJob(const char* name, std::function<void()> job) {
    auto self = std::static_pointer_cast<DATracker>(shared_from_this());
    // Works like queueJob, but the job is also entered in dispatchGroup_, which background
    // handling and waitUntilIdle wait on.
    dispatchQueue_->async(dispatchGroup_, [self, name, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            DAConsole::log(__FILE__, __LINE__, name,
                           pf::format("Exception occurs, name: %s, reason: %s", typeName(typeid(e)).c_str(), e.what()));
        } catch (...) {
            DAConsole::log(__FILE__, __LINE__, name, "Exception occurs, name: unknown, reason: unknown");
        }
    });
}

void DATracker::waitUntilIdle() {
    for (;;) {
        // The empty sync returns only after every job queued before it has run, and the group wait
        // then covers group jobs. The loop repeats because a group job such as upload can queue
        // another one (sendData's request) after the drain.
        dispatchQueue_->sync([] {});
        if (dispatchGroup_.pending() == 0) return;
        dispatchGroup_.wait();
    }
}

// ---- start

void DATracker::startTrackerWithAppKey(const OptString& appKey, const OptString& appVersion,
                                       const OptString& appChannel, bool autoUpload, bool sendOnWifi,
                                       const OptString& customUDID) {
    // An absent or empty key stops the start here. No job is queued, so no open or upload is
    // queued either.
    if (!present(appKey)) {
        DA_LOG("App key is invalid, abort");
        return;
    }
    // The store is opened and checked on the tracker's queue, not on the thread starting the
    // program. The fields belong to the queue too; the session opened and the upload asked for
    // below are queued after this job, so they find the store (or nothing, on failure).
    queueJob("start", [this, appKey = *appKey, appVersion, appChannel, autoUpload, sendOnWifi, customUDID] {
        auto database = DADatabase::sharedDatabase();
        if (!database || !database->isUsable()) {
            DAConsole::log(__FILE__, __LINE__, "startTrackerWithAppKey", "Failed to initialize database, abort");
            return;
        }
        auto stored = database->appKey();
        // A different stored key clears the store, so the records kept for the old key are dropped
        // before this key is stored. When no key is stored yet, this one is simply recorded.
        if (stored && *stored != appKey && !database->resetDatabase()) {
            DAConsole::log(__FILE__, __LINE__, "startTrackerWithAppKey", "Failed to reset database, abort");
            return;
        }
        database->setAppKey(appKey);
        // database_ is set only after every check passes; until then every task sees no database
        // and returns.
        database_ = database;
        appKey_ = appKey;
        appVersion_ = appVersion.value_or("");
        appChannel_ = appChannel.value_or("");
        isAutoUpload_ = autoUpload;
        sendOnWifi_ = sendOnWifi;
        customUDID_ = customUDID;
        // The user id starts empty on each start; loginUser sets it.
        userId_ = "";
    });
    // Both run as jobs after the start job on the serial queue, so they see its outcome.
    open();
    if (autoUpload) upload();
}

void DATracker::setAutoUploadOn(bool on) { isAutoUpload_ = on; }

void DATracker::setSendOnWifiOn(bool on) { sendOnWifi_ = on; }

// Reads the keychain-based identifier directly on the caller's thread, not through the queue.
std::string DATracker::getDeviceId() { return DADeviceInfo::udid(); }

// ---- sessions

void DATracker::open() {
    queueJob("open", [this] { openSession(); });
}

void DATracker::resume() {
    queueJob("resume", [this] { resumeSession(); });
}

void DATracker::close() {
    // Closing is a group job, so backgrounding waits until the close record is parked before
    // suspension.
    queueGroupJob("close", [this] { closeSession(); });
}

void DATracker::openSession() {
    if (isSessionOpen_ || !database_) return;
    // Over the size limit no session opens. The session flag is raised only so that
    // trackEventTask, which drops events while no session is open, stores da_db_full; it is then
    // lowered again, and a later resume tries to open.
    if (database_->databaseSize() > kMaxDatabaseSize) {
        DA_LOG("Database is over size, abort open");
        isSessionOpen_ = true;
        trackEventTask("da_db_full", 0, 0, 0, std::nullopt);
        isSessionOpen_ = false;
        return;
    }
    // A close record parked by the previous session becomes an event now. If saving it fails, it
    // is parked again for the next open.
    if (auto closeRecord = database_->dequeueCloseEvent()) {
        if (!database_->saveEventWithJsonString(*closeRecord)) database_->queueCloseEvent(closeRecord);
    }

    bool began = database_->beginTransaction("open_session");
    // The previous start is read before the new one is stored, so the interval is the gap between
    // them: a previous start of 1000 and a current time of 1600 give 600. With no previous start
    // (0) the interval is 0.
    double previousStart = database_->lastSessionStartTimestamp();
    lastSessionStartTimestamp_ = now();
    bool stored = false;
    bool counted = false;
    int32_t number = 0;
    if (began) {
        stored = database_->setLastSessionStartTimestamp(lastSessionStartTimestamp_);
        if (stored) counted = database_->incrementSessionNumberByOneAsNewSessionNumber(&number);
    }
    // A failed count numbers the session 0, and the record built with it is then dropped by the
    // rollback branch.
    sessionNumber_ = counted ? number : 0;
    sessionUUID_ = pf::Crypto::uuidString();
    double interval = previousStart > 0 ? lastSessionStartTimestamp_ - previousStart : 0;
    std::string record =
        DAJsonFormatter::formatOpenEventOf(sessionUUID_, lastSessionStartTimestamp_, sessionNumber_, interval);
    // The open record is saved and the savepoint released only when both the start time and the
    // counter were stored. Otherwise both are rolled back and the session stays closed, so a later
    // resume opens again.
    if (began && stored && counted) {
        database_->saveEventWithJsonString(record);
        database_->releaseTransaction("open_session");
        isSessionOpen_ = true;
    } else {
        if (began) database_->rollbackTransaction("open_session");
        isSessionOpen_ = false;
    }
}

void DATracker::resumeSession() {
    if (isSessionOpen_ || !database_) return;
    // Only a session closed in this process can continue; without one (the open at start was
    // refused or failed) a new session is opened, which checks the database again.
    if (lastSessionCloseTime_ && now() - lastSessionCloseTime_->secondsSince1970 <= kSessionContinueSeconds) {
        // kSessionContinueSeconds is the window: a return within it reopens the same session,
        // keeping its UUID and start time.
        isSessionOpen_ = true;
        // queueCloseEvent is called with no record, since the same session goes on.
        database_->queueCloseEvent(std::nullopt);
        return;
    }
    openSession();
    // uploadTask is called inline because this already runs on the queue. It is not a group job
    // itself, though the request it queues is.
    if (isAutoUpload_) uploadTask();
}

void DATracker::closeSession() {
    if (!isSessionOpen_ || !database_) return;
    double closeTime = now();
    // The close time is kept only in memory. After a restart there is none, so resumeSession opens
    // a new session.
    lastSessionCloseTime_ = pf::Date(closeTime);
    std::string record =
        DAJsonFormatter::formatCloseEventOf(sessionUUID_, lastSessionStartTimestamp_, closeTime, userId_);
    // The record is parked, not saved as an event: the next openSession moves it into the events,
    // and a resume inside the continue window calls queueCloseEvent with no record.
    database_->queueCloseEvent(record);
    isSessionOpen_ = false;
}

// ---- users

void DATracker::loginUser(const OptString& userId) {
    std::string id = userId.value_or("");
    queueJob("loginUser", [this, id] { loginUserTask(id); });
}

void DATracker::logoutUser() {
    queueJob("logoutUser", [this] { logoutUserTask(); });
}

void DATracker::loginUserTask(const std::string& userId) {
    // The id is set before the login event so that event carries it. Logout writes its event
    // before clearing the id, so that event carries the old one.
    userId_ = userId;
    trackEventTask("da_u_login", 0, 0, 0, std::nullopt);
}

void DATracker::logoutUserTask() {
    trackEventTask("da_u_logout", 0, 0, 0, std::nullopt);
    userId_ = "";
}

// ---- events

void DATracker::trackEvent(const OptString& eventId, int32_t costTime, double latitude, double longitude,
                           const std::optional<pf::Dictionary>& attributes) {
    // An absent id is dropped at once; an empty one reaches trackEventTask and is dropped there.
    if (!eventId) return;
    queueJob("trackEvent", [this, id = *eventId, costTime, latitude, longitude, attributes] {
        trackEventTask(id, costTime, latitude, longitude, attributes);
    });
}

void DATracker::trackEventTask(const std::string& eventId, int32_t costTime, double latitude, double longitude,
                               const std::optional<pf::Dictionary>& attributes) {
    // Events are dropped, not held, while no session is open or before start has set the database.
    if (!isSessionOpen_ || eventId.empty() || !database_) return;
    // costTime is in whole seconds and is widened to double only so it can share roundedTime with
    // the other times.
    std::string record = DAJsonFormatter::formatEventWith(eventId, sessionUUID_, now(), double(costTime), userId_,
                                                          latitude, longitude, attributes);
    database_->saveEventWithJsonString(record);
}

void DATracker::trackEventWithMultipleCategories(const std::string& eventName, int32_t costTime,
                                                 const std::vector<OptString>& categories) {
    pf::Dictionary attributes;
    // The caller's event name goes in as the eventId attribute; the recorded event is always
    // da_multi_cat.
    attributes.set("eventId", eventName);
    size_t n = 0;
    for (const auto& value : categories) {
        // Categories stop at the first absent one or at kMaxCategories: {"a", none, "c"} gives
        // only primeId "a", and an eleventh value is dropped.
        if (!value || n == kMaxCategories) break;
        attributes.set(kCategoryKeys[n++], *value);
    }
    trackEvent(std::string("da_multi_cat"), costTime, attributes);
}

void DATracker::setLocation(double latitude, double longitude) {
    // The location is sent as an event. A coordinate of exactly 0 on either axis leaves both
    // coordinates out of the record.
    trackEvent(std::string("da_location"), 0, latitude, longitude, std::nullopt);
}

void DATracker::trackException(const std::exception& exception) {
    // No callstack is given, so the attributes hold only name and reason.
    trackExceptionWithName(typeName(typeid(exception)), std::string(exception.what()), std::nullopt);
}

void DATracker::trackExceptionWithCallstack(const std::exception& exception,
                                            const std::vector<std::string>& callstack) {
    std::string text;
    // Frames are joined with newlines. An empty callstack gives "", which counts as present and is
    // still written as the callstack attribute.
    for (const auto& line : callstack) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    OptString name = typeName(typeid(exception));
    OptString reason = std::string(exception.what());
    OptString stack = text;
    trackEvent(std::string("da_except"),
               attributesUntilMissing({{"name", &name}, {"reason", &reason}, {"callstack", &stack}}));
}

void DATracker::trackExceptionWithName(const OptString& name, const OptString& reason, const OptString& callstack) {
    trackEvent(std::string("da_except"),
               attributesUntilMissing({{"name", &name}, {"reason", &reason}, {"callstack", &callstack}}));
}

void DATracker::trackSearch(const OptString& keyword, const OptString& searchType) {
    trackEvent(std::string("da_search"), attributesUntilMissing({{"keyword", &keyword}, {"searchType", &searchType}}));
}

void DATracker::trackShare(const OptString& content, const OptString& from, const OptString& to) {
    trackEvent(std::string("da_share"), attributesUntilMissing({{"content", &content}, {"from", &from}, {"to", &to}}));
}

// ---- upload

void DATracker::upload() {
    queueGroupJob("upload", [this] { uploadTask(); });
}

void DATracker::uploadTask() {
    // Only one upload is prepared at a time: isUploading_ stays set from here until sendData's job
    // ends.
    if (isUploading_ || !database_) return;
    // When sendOnWifi_ is set, any other network answer, including none, skips the upload until a
    // later trigger.
    if (sendOnWifi_ && DADeviceInfo::networkType() != std::optional<std::string>("wifi")) return;
    // With nothing new to batch there is no upload, even if earlier batches were never confirmed.
    if (database_->unmarkEventCount() < 1) return;

    bool began = database_->beginTransaction("prepare_uploading");
    isUploading_ = true;
    bool prepared = false;
    if (began) {
        int32_t uploadNumber = 0;
        if (database_->incrementUploadNumberByOneAsNewUploadNumber(&uploadNumber)) {
            // The header's persisted time comes from the store and its upload time from now.
            std::string header = DAJsonFormatter::formatHeaderFor(uploadNumber, database_->persistedTimestamp(), now(),
                                                                  appKey_, appVersion_, appChannel_, customUDID_);
            int32_t metricsId = 0;
            if (database_->saveMetricsWithJsonString(header, uploadNumber, &metricsId))
                prepared = database_->markEventsForUpload(metricsId);
        }
    }
    // Sending happens only after the savepoint is released. The text holds every batch in the
    // store, so earlier unconfirmed batches are sent again with this one.
    if (prepared && database_->releaseTransaction("prepare_uploading")) {
        std::string text = database_->jsonStringForUploading();
        // When sendData refuses (empty text, or a compression or encryption failure), the flag is
        // cleared here because no job will clear it; the batch stays in the store.
        if (!sendData(pf::Data::fromString(text), DAConfiguration::receiverUrl())) isUploading_ = false;
        return;
    }
    // Any failed step undoes the upload number, the header and the marks together.
    if (began) database_->rollbackTransaction("prepare_uploading");
    isUploading_ = false;
}

std::optional<pf::Data> DATracker::gzipDeflateData(const pf::Data& data) {
    // Empty input is returned as it is, without a gzip wrapper.
    if (data.empty()) return data;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.bytes());
    stream.avail_in = uInt(data.size());
    // Window bits 31: a gzip wrapper around the deflate stream.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    constexpr size_t kChunk = 16384;
    pf::Data out;
    out.resize(kChunk);
    int status;
    do {
        // The buffer grows by 16 KiB whenever the output has filled it, and next_out resumes at
        // total_out. For example, 40 KiB of output grows the buffer from 16 to 48 KiB, and it is
        // then trimmed to 40.
        if (stream.total_out >= out.size()) out.resize(out.size() + kChunk);
        stream.next_out = out.mutableBytes() + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0));
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(stream.total_out);
    return out;
}

std::optional<pf::Data> DATracker::encryptData(const pf::Data& data) {
    // The bytes of the upload key string serve as the AES-128 key; campaign records use the
    // activation key instead.
    return DA_NSCEncryption::encryptAES128Data(data, pf::Data::fromString(DAConfiguration::uploadKey()));
}

std::optional<pf::Data> DATracker::encryptCampaignInfo(const pf::Data& data) {
    return DA_NSCEncryption::encryptAES128Data(data, pf::Data::fromString(DAConfiguration::activationKey()));
}

std::string DATracker::SHA1(const std::string& text) { return pf::Crypto::sha1Hex(text); }

bool DATracker::sendData(const pf::Data& data, const std::string& url) {
    // A false result means nothing was queued. A true result means only that the request was
    // queued, not that it was sent.
    if (url.empty() || data.empty()) return false;
    auto compressed = gzipDeflateData(data);
    if (!compressed) return false;
    auto body = encryptData(*compressed);
    if (!body) return false;

    pf::HttpRequest request(url, kUploadTimeout);
    request.setMethod("POST");
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    request.setHandlesCookies(false);
    // The headers describe the encrypted body: Content-Length is its size after compression and
    // encryption.
    request.setHeader("x-upload-time", pf::format("%ld", long(DAJsonFormatter::roundedTime(now()))));
    request.setHeader("Content-Type", "application/x-gzip");
    request.setHeader("Content-Encoding", "gzip");
    request.setHeader("Content-Length", pf::format("%d", int(body->size())));
    request.setHeader("SDK-Ver", DADeviceInfo::sdkVersion());
    // The server receives only the SHA-1 hex of the app key, never the key itself.
    request.setHeader("Hashed-APPKEY", SHA1(appKey_));
    request.setBody(std::move(*body));

    // The request is sent synchronously on the tracker queue as a group job, so later jobs wait
    // for the reply and backgrounding waits for it too.
    queueGroupJob("sendData", [this, request] {
        // Whatever happens, the next upload may prepare again.
        struct ClearUploading {
            bool& flag;
            ~ClearUploading() { flag = false; }
        } clear{isUploading_};
        pf::HttpResult result = pf::HttpConnection::sendSynchronousRequest(request);
        // Anything other than a successful HTTP 200 whose body is a JSON object with code 200
        // keeps the data for a later upload.
        if (!result.succeeded() || result.statusCode() != 200) return;
        auto reply = pf::Json::parse(result.body);
        if (!reply || !reply->isDictionary()) return;
        const pf::Value& code = (*reply)["code"];
        // The code may be parsed as an integer or as a double; either must equal 200.
        bool confirmed = (code.isInteger() && code.longLongValue() == 200) ||
                         (code.type() == pf::Value::Type::Double && code.doubleValue() == 200.0);
        if (confirmed) database_->deleteUploadedData();
    });
    return true;
}

// ---- campaign

void DATracker::enableCampaign() {
    // The campaign key is the stored app key, read on the queue after start has set it.
    queueGroupJob("enableCampaign", [this] { enableCampaignWithKey(appKey_, appVersion_, appChannel_); });
}

void DATracker::enableCampaignWithKey(const OptString& campaignKey, const OptString& appVersion,
                                      const OptString& appChannel) {
    // Activation happens once: after markAppAsActivated, no further request is made.
    if (!database_ || database_->hasAppActivated()) return;
    if (!present(campaignKey)) {
        DA_LOG("Campaign key is invalid, abort");
        return;
    }
    std::string record = DAJsonFormatter::formatCampaignInfo(campaignKey, appVersion, appChannel);
    auto cipher = encryptCampaignInfo(pf::Data::fromString(record));
    if (!cipher) return;
    auto text = DA_Base64::base64EncodedString(*cipher);
    if (!text) return;
    std::string escaped;
    // The '/' and '+' that Base64 produces are percent-encoded so they survive in the query
    // string.
    for (char c : *text) {
        if (c == '/') escaped += "%2F";
        else if (c == '+') escaped += "%2B";
        else escaped += c;
    }
    pf::HttpRequest request(
        pf::format("%s/?action=activate&data=%s", DAConfiguration::activationUrl().c_str(), escaped.c_str()),
        kUploadTimeout);
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    request.setHandlesCookies(false);
    queueGroupJob("enableCampaign", [this, request] {
        pf::HttpResult result = pf::HttpConnection::sendSynchronousRequest(request);
        // Only the HTTP status counts here; the reply body is not read.
        if (result.succeeded() && result.statusCode() == 200) database_->markAppAsActivated();
    });
}
