/*
 * Parses a game block from its nested "mobileGame" object and decides whether the game is
 * installed by asking a process-wide URL query. The query is one static std::function guarded by a
 * mutex. setSchemeQuery replaces it. canOpenScheme copies it under the lock and calls the copy
 * after unlocking, so a slow query does not hold the lock, and a concurrent replacement cannot
 * destroy the function during a call.
 */
#include "model/GameInfoBlock.h"

#include <mutex>

void GameInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "mobileGame");
    gameTitle_ = JVRead::text(n, "name");
    scheme_ = JVRead::text(n, "scheme");
    gameType_ = JVRead::text(n, "type");
    size_ = JVRead::int64(n, "size");
    gradeTotal_ = JVRead::int32(n, "rating");
    gradeVoice_ = JVRead::int32(n, "soundPicRating");
    gradeOperation_ = JVRead::int32(n, "operateRating");
    gradePlayability_ = JVRead::int32(n, "playableRating");
    imageUrl_ = JVRead::text(n, "smallIconUrl");
    payType_ = JVRead::int32(n, "priceStatus");
    price_ = JVRead::int32(n, "promotionPrice");
    originalPrice_ = JVRead::int32(n, "fullPrice");
    downloadUrl_ = JVRead::text(n, "downloadUrl");
    gameID_ = JVRead::text(n, "id");
    minVersion_ = JVRead::text(n, "sysVersion");
    gameVersion_ = JVRead::text(n, "version");
    downloadCount_ = JVRead::int32(n, "downloadNum");
    updateTime_ = JVRead::int32(n, "updateTime");
    isInstalled_ = !scheme_.empty() && canOpenScheme(scheme_ + "://");
}

namespace {

std::mutex& queryLock() {
    static std::mutex lock;
    return lock;
}

std::function<bool(const std::string&)>& schemeQuery() {
    static std::function<bool(const std::string&)> query;
    return query;
}

}  // namespace

void GameInfoBlock::setSchemeQuery(std::function<bool(const std::string& url)> query) {
    std::lock_guard lock(queryLock());
    schemeQuery() = std::move(query);
}

bool GameInfoBlock::canOpenScheme(const std::string& url) {
    std::function<bool(const std::string&)> query;
    {
        std::lock_guard lock(queryLock());
        query = schemeQuery();
    }
    return query ? query(url) : false;
}
