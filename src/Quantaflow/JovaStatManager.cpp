/*
 * Turns the app's statistics calls into tracker events. Each method normalises its optional
 * arguments, writes one log line and passes the values through record() as ordered categories to
 * the shared DATracker, which queues the event. The single instance is built once, and its
 * constructor starts the tracker, so the first sharedInstance() call runs that start on its own
 * thread. Macros generate families of same-shaped methods that differ only in event name, log name
 * and log level.
 */
#include "Quantaflow/JovaStatManager.h"

#include "Quantaflow/DATracker.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/DispatchQueue.h"

namespace {

// A missing or empty argument becomes "0", so every category that record() sends is present and
// non-empty.
std::string norm(const JovaStatManager::Arg& a) { return (a && !a->empty()) ? *a : std::string("0"); }

const char* outcome(bool success) { return success ? "成功" : "失败"; }

// Only types 1 to 3 have a label; any other type records an empty string in that category.
std::string idTypeName(int32_t idType) {
    switch (idType) {
        case 1: return "资讯id";
        case 2: return "评论id";
        case 3: return "私信id";
        default: return "";
    }
}

// Joins with commas and no spaces, so {"a","b"} gives "a,b" and {""} gives "", which norm() then
// turns into "0".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ',';
        out += parts[i];
    }
    return out;
}

// Strips the six ASCII whitespace characters from both ends, so "  abc\n" gives "abc"; text made
// only of them gives "".
std::string trimmedWhitespace(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

void info(const std::string& line) { ZVLogInfo("%s", line.c_str()); }
// Lines naming a user (id, nickname) stay at debug level, out of the logs that feedback and
// crash reports carry away.
void aboutUser(const std::string& line) { ZVLogDebug("%s", line.c_str()); }

// "%@ - %@; %@ - %@" of four normalised values.
std::string pairs(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    return a + " - " + b + "; " + c + " - " + d;
}

}  // namespace

JovaStatManager& JovaStatManager::sharedInstance() {
    static pf::OnceFlag once;
    static pf::Ref<JovaStatManager>& instance = *new pf::Ref<JovaStatManager>();  // outlives static destruction
    // dispatchOnce guards the construction so that it runs a single time; the returned reference
    // points into the Ref that is never freed.
    pf::dispatchOnce(once, [] { instance = std::make_shared<JovaStatManager>(DATracker::sharedTracker()); });
    return *instance;
}

JovaStatManager::JovaStatManager(pf::Ref<DATracker> tracker) : tracker_(std::move(tracker)) {
    // Uses the tracker's defaults: auto upload on, Wi-Fi-only sending off and no custom device id.
    // The version comes from the main bundle, and the key and channel come from the build
    // information.
    tracker_->startTrackerWithAppKey(BuildInfo::getQuantaflowAppKey(), pf::Bundle::main().bundleVersion(),
                                     BuildInfo::getAppChannelString());
}

std::string JovaStatManager::shareMapTypeToName(int32_t shareType) {
    static const char* const names[] = {"星港微博", "新浪微博", "腾讯微博", "QQ空间",     "微信好友", "人人",
                                        "邮件",     "短信",     "QQ好友",   "微信朋友圈", "知遇好友", "知遇朋友圈"};
    // The twelve names are indexed from 0, so type 4 gives the fifth name; a negative type, or one
    // of 12 or more, gives the fallback label.
    if (shareType >= 0 && shareType < int32_t(sizeof names / sizeof names[0])) return names[shareType];
    return "其它渠道";
}

void JovaStatManager::record(const std::string& eventName, int32_t costTime, const std::vector<std::string>& values) {
    // Every string becomes an engaged optional, so the tracker's cut at the first missing category
    // never shortens the list. The longest lists built here hold six values, below kMaxCategories.
    std::vector<DATracker::OptString> categories(values.begin(), values.end());
    tracker_->trackEventWithMultipleCategories(eventName, costTime, categories);
}

void JovaStatManager::logUserLogin(const Arg& userId, const Arg& userName) {
    std::string id = norm(userId), name = norm(userName);
    aboutUser("[Stat] UserLogin: " + id + " - " + name);
    // The login job is queued before the event, and the tracker runs jobs in call order. A missing
    // id logs in the user "0".
    tracker_->loginUser(id);
    record("用户登录", 0, {id, name});
}

void JovaStatManager::logUserLogout(const Arg& userId, const Arg& userName) {
    std::string id = norm(userId), name = norm(userName);
    aboutUser("[Stat] UserLogout: " + id + " - " + name);
    // The logout job is queued before the event job, and the event still carries the departing
    // user's id and name as its categories.
    tracker_->logoutUser();
    record("用户注销", 0, {id, name});
}

void JovaStatManager::logSubjectView(const Arg& subjectId, const Arg& subjectName) {
    std::string id = norm(subjectId), name = norm(subjectName);
    info("[Stat] SubjectView: " + id + " - " + name);
    record("查看主题", 0, {id, name});
}

// Their first two values are a user's id and nickname (the source or the author of the item).
#define FOUR_VALUE_OPERATION(operation, logName, eventName, suffix)                           \
    void JovaStatManager::operation(const Arg& a, const Arg& b, const Arg& c, const Arg& d) { \
        std::string v1 = norm(a), v2 = norm(b), v3 = norm(c), v4 = norm(d);                   \
        aboutUser(std::string("[Stat] ") + logName + ": " + pairs(v1, v2, v3, v4) + suffix);  \
        record(eventName, 0, {v1, v2, v3, v4});                                               \
    }

// Each line expands to a four-argument method that logs at debug level and records the four
// normalised values. The ";" suffix on the gallery and picture-save lines changes only the log
// line, not the event.
FOUR_VALUE_OPERATION(logSourceSubscribe, "SourceSubscribe", "订阅资讯源", "")
FOUR_VALUE_OPERATION(logSourceUnsubscribe, "SourceUnUnsubscribe", "取消订阅资讯源", "")
FOUR_VALUE_OPERATION(logSourceView, "SourceView", "查看资讯源", "")
FOUR_VALUE_OPERATION(logAudioPlay, "AudioPlay", "播放音频", "")
FOUR_VALUE_OPERATION(logVideoPlay, "VideoPlay", "播放视频", "")
FOUR_VALUE_OPERATION(logVideoLoaded, "VideoLoaded", "加载视频成功", "")
FOUR_VALUE_OPERATION(logVideoProgressDrag, "VideoProgressDrag", "拖动视频进度", "")
FOUR_VALUE_OPERATION(logGalleryView, "GalleryView", "查看图集", ";")
FOUR_VALUE_OPERATION(logPictureSave, "PictureSave", "保存原图", ";")
FOUR_VALUE_OPERATION(logLivePlay, "LivePlay", "播放直播", "")
FOUR_VALUE_OPERATION(logRecordPlay, "RecordPlay", "播放录像", "")

#undef FOUR_VALUE_OPERATION

void JovaStatManager::logVideoPlayCostTime(const Arg& infoId, const Arg& infoName, const Arg& videoId,
                                           const Arg& videoUrl, int32_t seconds) {
    std::string v1 = norm(infoId), v2 = norm(infoName), v3 = norm(videoId), v4 = norm(videoUrl);
    // The seconds become the event's cost time and appear in the log line, but they are not a
    // category.
    info("[Stat] VideoPlayCostTime: " + pairs(v1, v2, v3, v4) + "; " + std::to_string(seconds));
    record("播放视频时长", seconds, {v1, v2, v3, v4});
}

// The news operations record nothing without a source id and a news id.
#define NEWS_OPERATION(operation, logName, eventName)                                                   \
    void JovaStatManager::operation(const Arg& sourceId, const Arg& sourceName, const Arg& newsId,      \
                                    const Arg& newsName) {                                              \
        if (!sourceId || !newsId) return;                                                               \
        std::string v1 = norm(sourceId), v2 = norm(sourceName), v3 = norm(newsId), v4 = norm(newsName); \
        info(std::string("[Stat] ") + logName + ": " + pairs(v1, v2, v3, v4) + ";");                    \
        record(eventName, 0, {v1, v2, v3, v4});                                                         \
    }

// The guard checks presence only, so an engaged but empty id passes and is recorded as "0".
NEWS_OPERATION(logNewsPraise, "NewsPraise", "赞新闻")
NEWS_OPERATION(logNewsUnmarkPraise, "NewsUnmarkPraise", "取消赞新闻")
NEWS_OPERATION(logNewsForward, "NewsForward", "转发新闻")
NEWS_OPERATION(logNewsComment, "NewsComment", "评论新闻")

#undef NEWS_OPERATION

void JovaStatManager::logNewsView(const Arg& sourceId, const Arg& sourceName, const Arg& newsId, const Arg& newsName,
                                  int32_t seconds) {
    if (!sourceId || !newsId) return;
    std::string v1 = norm(sourceId), v2 = norm(sourceName), v3 = norm(newsId), v4 = norm(newsName);
    info("[Stat] NewsView: " + pairs(v1, v2, v3, v4));
    // Uses the same guard as the news operations and passes the viewing seconds as cost time.
    record("查看新闻", seconds, {v1, v2, v3, v4});
}

void JovaStatManager::logNewsSNSShare(const Arg& sourceId, const Arg& sourceName, const Arg& newsId,
                                      const Arg& newsName, int32_t shareType, bool success) {
    if (!sourceId || !newsId) return;
    std::string v1 = norm(sourceId), v2 = norm(sourceName), v3 = norm(newsId), v4 = norm(newsName);
    std::string channel = shareMapTypeToName(shareType);
    info("[Stat] NewsSNSShare: " + pairs(v1, v2, v3, v4) + "; " + channel);
    // Records six categories: the four values, the channel name from shareMapTypeToName() and the
    // outcome label.
    record("分享新闻", 0, {v1, v2, v3, v4, channel, outcome(success)});
}

#define ID_TYPE_OPERATION(operation, logName, eventName)                                                               \
    void JovaStatManager::operation(const Arg& a, const Arg& b, const Arg& c, const Arg& d, int32_t idType,            \
                                    const Arg& id) {                                                                   \
        std::string v1 = norm(a), v2 = norm(b), v3 = norm(c), v4 = norm(d), v6 = norm(id);                             \
        info(std::string("[Stat] ") + logName + ": " + pairs(v1, v2, v3, v4) + "; " + std::to_string(idType) + " - " + \
             v6 + ";");                                                                                                \
        record(eventName, 0, {v1, v2, v3, v4, idTypeName(idType), v6});                                                \
    }

// Each generated method records six categories. The fifth is idTypeName()'s label, while the log
// line shows the raw idType number; v6 is the normalised id argument.
ID_TYPE_OPERATION(logSpecialView, "SpecialView", "查看专题")
ID_TYPE_OPERATION(logSpecialNewsView, "SpecialNewsView", "查看专题内资讯")
ID_TYPE_OPERATION(logPictureView, "PictureView", "查看单张图片")

#undef ID_TYPE_OPERATION

#define FLAG_OPERATION(operation, logName, eventName, logLine)                    \
    void JovaStatManager::operation(const Arg& id, int32_t flag) {                \
        std::string v1 = norm(id), v2 = std::to_string(flag);                     \
        logLine(std::string("[Stat] ") + logName + ": " + v1 + " - " + v2 + ";"); \
        record(eventName, 0, {v1, v2});                                           \
    }

FLAG_OPERATION(logRecommendInfoView, "RecommendInfoView", "查看推荐讨论", info)
FLAG_OPERATION(logRecommendInfoPraise, "RecommendInfoPraise", "称赞推荐讨论", info)
FLAG_OPERATION(logRecommendUserView, "RecommendUserView", "查看推荐用户", aboutUser)
FLAG_OPERATION(logRecommendUserFollow, "RecommendUserFollow", "关注推荐用户", aboutUser)

#undef FLAG_OPERATION

void JovaStatManager::logSearch(const Arg& keyword, const Arg& searchType) {
    // A missing keyword counts as empty, and a keyword of only whitespace records nothing. The
    // search goes to trackSearch(), not record(), with the trimmed keyword and a type that becomes
    // "0" when absent.
    std::string trimmed = trimmedWhitespace(keyword.value_or(""));
    if (trimmed.empty()) return;
    std::string type = norm(searchType);
    info("[Stat] logSearch: " + trimmed + " in " + type + ";");
    tracker_->trackSearch(trimmed, type);
}

void JovaStatManager::logEvent(const Arg& eventName) {
    if (!eventName || eventName->empty()) return;
    info("[Stat] logEvent: " + *eventName + " eventName");
    // Records an event with no categories, which the tracker still sends as "da_multi_cat"
    // carrying only the name.
    record(*eventName, 0, {});
}

void JovaStatManager::logFriendInvite(const Arg& friendId, const Arg& friendName, int32_t shareType, bool success) {
    std::string v1 = norm(friendId), v2 = norm(friendName);
    aboutUser("[Stat] FriendInvite: " + v1 + " - " + v2 + "; " + std::to_string(shareType));
    // Logged at debug level because it names the friend. The share type is logged as a number but
    // recorded as its channel name.
    record("邀请好友", 0, {v1, v2, shareMapTypeToName(shareType), outcome(success)});
}

void JovaStatManager::logShareBetWithMatchId(const Arg& matchId, const std::vector<std::string>& platforms) {
    if (platforms.empty()) return;
    // An empty list records nothing. Otherwise the match id and the joined names form the two
    // categories.
    std::string id = norm(matchId), names = norm(joined(platforms));
    info("[Stat] ShareBet: " + id + " - " + names);
    record("分享投注", 0, {id, names});
}

void JovaStatManager::logShareRankWithPlatforms(const std::vector<std::string>& platforms) {
    if (platforms.empty()) return;
    std::string names = norm(joined(platforms));
    // The log shows "*" where the bet variant shows a match id; the event's only category is the
    // joined names.
    info("[Stat] ShareRank: * - " + names);
    record("分享排行榜", 0, {names});
}

void JovaStatManager::logHomeBannerClick(const Arg& infoId, int32_t infoType, const Arg& bannerTitle,
                                         int32_t bannerSequence) {
    if (bannerSequence < 1) return;
    // Sequences below 1 returned above. Sequences 1 to 5 each get their own event name, so 3
    // yields the name ending "(3)". Sequences of 6 or more share one name and differ only in the
    // sequence recorded as the fourth category.
    std::string eventName =
        bannerSequence <= 5 ? pf::format("点击首页banner(%d)", int(bannerSequence)) : std::string("点击首页其它banner");
    std::string id = norm(infoId), title = norm(bannerTitle);
    info("[Stat] logHomeBannerClick: " + eventName + " - infoId = " + id + "; infoType = " + std::to_string(infoType) +
         "; bannerTitle = " + title);
    record(eventName, 0, {id, std::to_string(infoType), title, std::to_string(bannerSequence)});
}

#define TOOL_OPERATION(operation, logName, eventName)                          \
    void JovaStatManager::operation(const Arg& toolId, const Arg& toolName) {  \
        std::string v1 = norm(toolId), v2 = norm(toolName);                    \
        info(std::string("[Stat] ") + logName + ": " + v1 + " - " + v2 + ";"); \
        record(eventName, 0, {v1, v2});                                        \
    }

// Each line generates a two-argument method that logs at info level, under a log name equal to the
// method name, and records the id and the name.
TOOL_OPERATION(logToolInstall, "logToolInstall", "安装工具")
TOOL_OPERATION(logToolOpen, "logToolOpen", "打开工具")
TOOL_OPERATION(logToolUpgrade, "logToolUpgrade", "更新工具")
TOOL_OPERATION(logToolUninstall, "logToolUninstall", "删除工具")

#undef TOOL_OPERATION

void JovaStatManager::logDIYCardShare(int32_t shareType, bool success) {
    std::string channel = shareMapTypeToName(shareType);
    info("[Stat] DIYCardShare: " + channel + " - " + outcome(success));
    // The channel name and the outcome label are the only categories; the share type itself is not
    // recorded.
    record("DIY卡牌分享", 0, {channel, outcome(success)});
}

void JovaStatManager::logToolsPageScroll(int32_t page) {
    info("[Stat] logToolsPageScroll " + std::to_string(page));
    // The page number is recorded as decimal text, the event's only category.
    record("工具列表翻页", 0, {std::to_string(page)});
}
