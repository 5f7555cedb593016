/*
 * Keeps the server's record of share-platform bindings and the share library's local accounts in
 * step. Given platforms, the task uploads their accounts at once. Given none, it first downloads
 * the server's bindings and adopts the newer ones into the share library on the main thread; then,
 * back on the engine thread, it uploads whatever the server lacks or holds in an older form.
 * Freshness is judged per platform by the last sync time in seconds, kept in user defaults under
 * kLastSyncTimeKey. The caller gets a null result when the task ends, or a Fail result without an
 * error when the download fails.
 */
#include "api/SyncSNSAccountTask.h"

#include "api/Endpoints.h"
#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/ApiConfiguration.h"
#include "api/DataEngine.h"
#include "pf/runtime/RunLoop.h"
#include "api/JSON.h"
#include "api/RunInfo.h"
#include "pf/foundation/Text.h"
#include "model/JVUser.h"

namespace {

// Server platform code <-> share platform id; nothing else is synchronised.
constexpr std::pair<int32_t, int32_t> kCodes[] = {{0, 0}, {1, 2}, {2, 1}, {3, 5}, {4, 9}};

// Share platform id to server code: id 2 gives code 1, and an id missing from kCodes, such as 3,
// gives -1.
int32_t codeOfPlatform(int32_t platformId) {
    for (const auto& [code, id] : kCodes)
        if (id == platformId) return code;
    return -1;
}

// The account fields exchanged with the server in both directions; snsAccountFromBase writes the
// same keys.
constexpr const char* kInfoKeys[] = {"token", "token_secret", "nickname", "profile_url", "image_url", "uid"};

}  // namespace

SyncSNSAccountTask::SyncSNSAccountTask(std::optional<pf::Array> platforms, pf::Action observer, pf::Value context)
    : ZVTask(std::move(observer), std::move(context)), platforms_(std::move(platforms)) {}

SyncSNSAccountTask::~SyncSNSAccountTask() = default;

void SyncSNSAccountTask::run() {
    ZVTask::run();
    startSynchroinze();
}

void SyncSNSAccountTask::cancel() {
    ZVTask::cancel();
    subtask_.cancel();
}

void SyncSNSAccountTask::finish(pf::Ref<ZVTaskResult> result) { notifyWithResultInWorkThread(result, true); }

void SyncSNSAccountTask::send(const Endpoint& endpoint, pf::Dictionary parameters,
                              void (SyncSNSAccountTask::*handler)(pf::Ref<ZVTaskResult>, pf::Value)) {
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters(std::move(parameters));
    // No author session goes with these requests; handler receives the answer on this task.
    subtask_.run(connection, endpoint, pf::Action(self<SyncSNSAccountTask>(), handler));
}

void SyncSNSAccountTask::startSynchroinze() {
    // A present but empty array still takes the upload path, and it finishes at once because it
    // yields no entries.
    if (!platforms_) {
        send(Endpoints::syncDownSNSAccounts, {}, &SyncSNSAccountTask::onServerAccountReturn);
        return;
    }
    postAccountsToServer();
}

void SyncSNSAccountTask::postAccountsToServer() {
    pf::Array entries;
    // A null object, or a platform without a server code, yields no account and is left out.
    for (const pf::Value& platform : platforms_ ? *platforms_ : pf::Array()) {
        pf::Ref<SNSAccount> account = snsAccountFromBase(platform.asObject());
        if (!account) continue;
        pf::Dictionary raw = account->infoDic();
        // The OAuth version travels inside rawInfo as a decimal string under ver.
        raw.set("ver", pf::Value(pf::format("%d", account->ver())));
        // type holds the decimal code that snsAccountFromBase wrote, so stoi turns it back into
        // the integer the server receives; rawInfo and the whole list each go as JSON text.
        entries.push_back(pf::Value(pf::Dictionary{{"type", pf::Value(int64_t(std::stoi(account->type())))},
                                                   {"rawInfo", pf::Value(JSON::JSONString(pf::Value(raw)))}}));
    }
    if (entries.empty()) {
        finish(nullptr);
        return;
    }
    // Kept only to compare with the number of accounts in the server's answer.
    uploadedCount_ = entries.size();
    pf::Dictionary parameters{{"accountlist", pf::Value(JSON::JSONString(pf::Value(std::move(entries))))}};
    send(Endpoints::syncUpSNSAccounts, std::move(parameters), &SyncSNSAccountTask::onUploadReturn);
}

void SyncSNSAccountTask::onUploadReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    subtask_.clear();
    // A failed upload leaves the sync times as they were; success or not, the task finishes with a
    // null result.
    if (result && result->isSuccess()) {
        auto accounts = SnsAccountFrom(result->data());
        if (accounts.size() != uploadedCount_) ZVConsole::write("上传和返回的不一致");
        for (const auto& account : accounts) {
            int32_t platform = platTypeOfSNSAccount(*account);
            // Server times are milliseconds, cut to whole seconds before storing: 12345 gives 12.
            if (platform >= 0) setSNSAccSyncTime(double(account->ts() / 1000), platform);
        }
    }
    finish(nullptr);
}

void SyncSNSAccountTask::onServerAccountReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    subtask_.clear();
    if (!result || !result->isSuccess()) {
        // What failed is the download of the server's bindings; nothing was uploaded.
        ZVConsole::write("download fail");
        auto failure = pf::make<ZVTaskResult>();
        failure->setType(ZVTaskResult::Fail);
        finish(failure);
        return;
    }
    // The share library's platform objects and factory live on the main thread: what changes
    // them runs there. The task then goes on on the engine thread; it never waits for the main
    // thread, which stops turning when the process ends.
    auto self = this->self<SyncSNSAccountTask>();
    pf::RunLoop::main().perform([self, data = result->data()] {
        // The task may have finished while this step waited its turn; if so, nothing is changed.
        if (self->isFinished()) return;
        pf::Array uploads = self->takeOverServerAccounts(data);
        ZVTaskEngine::sharedInstance().thread()->perform([self, uploads = std::move(uploads)]() mutable {
            if (self->isFinished()) return;
            // There is nothing for the server to learn, so the sync ends here.
            if (uploads.empty()) return self->finish(nullptr);
            // The uploads replace the caller's platform list, which postAccountsToServer reads.
            self->platforms_ = std::move(uploads);
            self->postAccountsToServer();
        });
    });
}

pf::Array SyncSNSAccountTask::takeOverServerAccounts(const pf::Value& entries) {
    pf::Array uploads;
    auto services = ShareLibraryServices::shared();
    // Starts with every local platform that might need uploading; those the server also knows are
    // struck off below.
    pf::Array candidates = getLocalModifiedBaseArray();
    for (const auto& account : SnsAccountFrom(entries)) {
        int32_t p = platTypeOfSNSAccount(*account);
        if (p < 0) continue;
        // The server knows this platform: it is no longer a candidate of its own.
        for (size_t i = candidates.size(); i-- > 0;)
            if (services->platformIdOf(candidates[i].asObject()) == p) candidates.erase(i);
        // Compared in whole seconds, the unit setSNSAccSyncTime stores.
        double server = double(account->ts() / 1000);
        std::optional<double> local = lastSyncTime(p);
        // The local sync is newer than the server's, so the local account wins and is queued for
        // upload, provided the library has the platform.
        if (local && server < *local) {
            if (auto platform = services->getOpenPlatformInstance(p)) uploads.push_back(pf::Value(platform));
        } else if (!local || server > *local) {
            setSNSAccSyncTime(server, p);
            // An empty binding from the server removes the current user's local authorisation for
            // the platform; with no user, the id passed is empty.
            if (account->infoDic().empty()) {
                auto user = RunInfo::sharedInstance().user();
                services->deleteAuthInfo(p, user ? user->userId() : std::string());
            } else {
                pf::Ref<pf::Object> platform = services->getOpenPlatformInstance(p);
                // The server's account is taken only when the library knows the platform and the
                // account's ver matches the platform kind: 1 for OAuth 1.0a, 2 otherwise.
                int32_t flavour = platform && services->isOAuth1Platform(platform) ? 1 : 2;
                if (platform && account->ver() == flavour) {
                    services->setUserAcountInfo(opBaseAccountFromSNSAccount(*account), account->ver(),
                                                services->getUid(), p);
                    // The platform is reloaded with its row of the parameter table, which is
                    // indexed by share platform id.
                    services->loadSinglePlatform(p, DataEngine::openPlatformParamsTable()[size_t(p)]);
                }
            }
        }
    }
    // Platforms the server has no entry for are always uploaded.
    for (const pf::Value& candidate : candidates) uploads.push_back(candidate);
    return uploads;
}

std::vector<pf::Ref<SNSAccount>> SyncSNSAccountTask::SnsAccountFrom(const pf::Value& entries) {
    std::vector<pf::Ref<SNSAccount>> out;
    // Anything but an array yields no accounts, and entries that are not dictionaries are skipped.
    const pf::Array* list = entries.asArray();
    if (!list) return out;
    for (const pf::Value& entry : *list) {
        if (!entry.isDictionary()) continue;
        auto account = pf::make<SNSAccount>();
        account->setTs(JsonAddition::safeObjectForKey(entry, "timeDiff").longLongValue());
        // An entry without a platform code names no platform (rather than code 0).
        const pf::Value& type = JsonAddition::safeObjectForKey(entry, "type");
        account->setType(type.isNull() ? std::string() : pf::format("%d", type.intValue()));
        const pf::Value& rawValue = JsonAddition::safeObjectForKey(entry, "rawInfo");
        // rawInfo may arrive as JSON text or as an object already; text that does not parse leaves
        // the account without info.
        std::optional<pf::Value> raw =
            rawValue.isString() ? JSON::objectFromJSONData(pf::Data::fromString(rawValue.stringValue())) : rawValue;
        pf::Dictionary info;
        if (raw && raw->isDictionary()) {
            account->setVer(JsonAddition::safeObjectForKey(*raw, "ver").intValue());
            for (const char* key : kInfoKeys) {
                const pf::Value& v = JsonAddition::safeObjectForKey(*raw, key);
                // Each present field is stored as a string, whatever its JSON type.
                if (!v.isNull()) info.set(key, pf::Value(v.stringValue()));
            }
        }
        account->setInfoDic(std::move(info));
        out.push_back(account);
    }
    return out;
}

pf::Array SyncSNSAccountTask::getLocalModifiedBaseArray() {
    auto services = ShareLibraryServices::shared();
    // Platforms the library reports as authorised (1) always count.
    pf::Array out = services->getOpenPlatforms(1);
    // Unbound since an earlier sync: the server must hear of the unbinding.
    for (const pf::Value& platform : services->getOpenPlatforms(2))
        if (lastSyncTime(services->platformIdOf(platform.asObject()))) out.push_back(platform);
    return out;
}

std::optional<double> SyncSNSAccountTask::lastSyncTime(int32_t platformId) {
    // The stored dictionary is a temporary: keep the value itself, not a reference into it.
    pf::Value time = getSNSAccSyncTime()[pf::format("%d", platformId)];
    // No entry, or a stored value that is not a number, reads as never synced.
    if (!time.isNumber()) return std::nullopt;
    return time.doubleValue();
}

int32_t SyncSNSAccountTask::platTypeOfSNSAccount(const SNSAccount& account) {
    for (const auto& [code, id] : kCodes)
        if (account.type() == pf::format("%d", code)) return id;
    return -1;
}

pf::Ref<SNSAccount> SyncSNSAccountTask::snsAccountFromBase(const pf::Ref<pf::Object>& platform) {
    auto services = ShareLibraryServices::shared();
    int32_t id = services->platformIdOf(platform);
    int32_t code = codeOfPlatform(id);
    // A null object, or one whose id has no server code, gives no account.
    if (!platform || code < 0) return nullptr;
    auto account = pf::make<SNSAccount>();
    account->setType(pf::format("%d", code));
    // ver records the platform's OAuth version, which takeOverServerAccounts later checks against
    // the platform kind.
    account->setVer(services->getOAuthVersionOfPlatform(id));
    pf::Dictionary info;
    if (auto record = services->getUserAcountInfo(services->getUid(), id)) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"token", &record->accessToken},   {"token_secret", &record->tokenSecret}, {"nickname", &record->nickname},
            {"profile_url", &record->userUrl}, {"image_url", &record->imageUrl},       {"uid", &record->uid},
        };
        for (const auto& [key, value] : fields)
            if (!value->empty()) info.set(key, pf::Value(*value));
    }
    account->setInfoDic(std::move(info));
    return account;
}

ShareLibraryServices::PlatformAccountInfo SyncSNSAccountTask::opBaseAccountFromSNSAccount(const SNSAccount& account) {
    const pf::Dictionary& d = account.infoDic();
    ShareLibraryServices::PlatformAccountInfo info;
    info.accessToken = d["token"].stringValue();
    info.nickname = d["nickname"].stringValue();
    info.userUrl = d["profile_url"].stringValue();
    info.imageUrl = d["image_url"].stringValue();
    info.uid = d["uid"].stringValue();
    info.tokenSecret = d["token_secret"].stringValue();
    // The consumer key and secret come from the local parameter table, not from the server.
    int32_t platform = platTypeOfSNSAccount(account);
    if (platform >= 0) {
        // The table is built afresh for each call: keep the row itself, not a reference into it.
        ShareLibraryServices::OpenPlatformParams row = DataEngine::openPlatformParamsTable()[size_t(platform)];
        info.consumerKey = std::move(row.appKey);
        info.consumerSecret = std::move(row.appSecret);
    }
    return info;
}

void SyncSNSAccountTask::setSNSAccSyncTime(double seconds, int32_t platformId) {
    // The whole dictionary is read, changed in one entry and written back; entries are keyed by
    // the decimal platform id.
    pf::Dictionary times = getSNSAccSyncTime();
    times.set(pf::format("%d", platformId), pf::Value(seconds));
    ZVUserDefaults::sharedInstance().setDictionary(times, kLastSyncTimeKey);
}

pf::Dictionary SyncSNSAccountTask::getSNSAccSyncTime() {
    // No stored dictionary reads as an empty one.
    return ZVUserDefaults::sharedInstance().dictionaryForKey(kLastSyncTimeKey).value_or(pf::Dictionary());
}
