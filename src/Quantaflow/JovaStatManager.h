// The application's single entry to usage statistics. It starts the event tracker once with
// the application's statistics key, version and channel, and offers one operation per tracked
// user action: each normalises its arguments (a missing or empty text is sent as "0"), writes
// a "[Stat]" line to the log at info level and records one multi-category event named by a
// fixed Chinese action name. Called on the main thread; the tracker records on its own queue.
//
//   JovaStatManager::sharedInstance().logNewsPraise(sourceId, sourceName, newsId, newsName);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"

class DATracker;

class JovaStatManager : public pf::Object {
public:
    // An argument that may be missing (nullopt) as well as empty.
    using Arg = std::optional<std::string>;

    static JovaStatManager& sharedInstance();
    // A facade over the given tracker, started now with the build's key, version and channel.
    explicit JovaStatManager(pf::Ref<DATracker> tracker);

    static std::string shareMapTypeToName(int32_t shareType);

    void logUserLogin(const Arg& userId, const Arg& userName);
    void logUserLogout(const Arg& userId, const Arg& userName);
    void logSubjectView(const Arg& subjectId, const Arg& subjectName);
    void logSourceSubscribe(const Arg& subjectId, const Arg& subjectName, const Arg& sourceId, const Arg& sourceName);
    void logSourceUnsubscribe(const Arg& subjectId, const Arg& subjectName, const Arg& sourceId, const Arg& sourceName);
    void logSourceView(const Arg& subjectId, const Arg& subjectName, const Arg& sourceId, const Arg& sourceName);
    void logAudioPlay(const Arg& sourceId, const Arg& sourceName, const Arg& audioId, const Arg& audioUrl);
    void logVideoPlay(const Arg& sourceId, const Arg& sourceName, const Arg& videoId, const Arg& videoUrl);
    void logVideoPlayCostTime(const Arg& infoId, const Arg& infoName, const Arg& videoId, const Arg& videoUrl,
                              int32_t seconds);
    void logVideoLoaded(const Arg& infoId, const Arg& infoName, const Arg& videoId, const Arg& videoUrl);
    void logVideoProgressDrag(const Arg& infoId, const Arg& infoName, const Arg& videoId, const Arg& videoUrl);
    void logNewsView(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName,
                     int32_t seconds);
    void logNewsSNSShare(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName,
                         int32_t shareType, bool success);
    void logNewsPraise(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName);
    void logNewsUnmarkPraise(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName);
    void logNewsForward(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName);
    void logNewsComment(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName);
    void logGalleryView(const Arg& sourceId, const Arg& sourceName, const Arg& galleryId, const Arg& galleryName);
    void logSpecialView(const Arg& sourceId, const Arg& sourceName, const Arg& specialId, const Arg& specialName,
                        int32_t idType, const Arg& id);
    void logSpecialNewsView(const Arg& sourceId, const Arg& sourceName, const Arg& specialId, const Arg& specialName,
                            int32_t idType, const Arg& id);
    void logPictureView(const Arg& sourceId, const Arg& sourceName, const Arg& pictureId, const Arg& pictureUrl,
                        int32_t idType, const Arg& id);
    void logPictureSave(const Arg& sourceId, const Arg& sourceName, const Arg& pictureId, const Arg& pictureUrl);
    void logRecommendInfoView(const Arg& infoId, int32_t flag);
    void logRecommendInfoPraise(const Arg& infoId, int32_t flag);
    void logRecommendUserView(const Arg& userId, int32_t flag);
    void logRecommendUserFollow(const Arg& userId, int32_t flag);
    void logSearch(const Arg& keyword, const Arg& searchType);
    void logEvent(const Arg& eventName);
    void logFriendInvite(const Arg& friendId, const Arg& friendName, int32_t shareType, bool success);
    void logLivePlay(const Arg& sourceId, const Arg& sourceName, const Arg& videoId, const Arg& videoUrl);
    void logRecordPlay(const Arg& sourceId, const Arg& sourceName, const Arg& videoId, const Arg& videoUrl);
    void logShareBetWithMatchId(const Arg& matchId, const std::vector<std::string>& platforms);
    void logShareRankWithPlatforms(const std::vector<std::string>& platforms);
    void logHomeBannerClick(const Arg& infoId, int32_t infoType, const Arg& bannerTitle, int32_t bannerSequence);
    void logToolInstall(const Arg& toolId, const Arg& toolName);
    void logToolOpen(const Arg& toolId, const Arg& toolName);
    void logToolUpgrade(const Arg& toolId, const Arg& toolName);
    void logToolUninstall(const Arg& toolId, const Arg& toolName);
    void logDIYCardShare(int32_t shareType, bool success);
    void logToolsPageScroll(int32_t page);

    const pf::Ref<DATracker>& tracker() const { return tracker_; }

private:
    void record(const std::string& eventName, int32_t costTime, const std::vector<std::string>& values);

    pf::Ref<DATracker> tracker_;
};
