/*
 * Answers rich-text taps for its screens by opening other screens through JVRouter on
 * navigationTarget(): users, topics, subjects, the video player, the gallery and the tool screens.
 * Video taps are held in the current video fields and may wait for a cellular-network alert; the
 * alert callback then plays those stored values. Tool links take an asynchronous detail request
 * that is keyed by the link, then pass through a phased chain of checks (guest login, installed,
 * client version, unpacked files) before the tools subsystem or the tool web screen opens them. A
 * version alert parks the tool, page and params in the pending fields until the user answers.
 */
#include "ui/JVRichViewController.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/JVTool.h"
#include "model/JVToolServices.h"
#include "model/JVUser.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "ui/Escaped.h"
#include "ui/JVRouter.h"
#include "ui/JVToolOpening.h"
#include "ui/JVSoundPlayer.h"
#include "ui/JVWebViewController.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Width asked of the preview image URL; the height passed with it is 0.
constexpr float kPreviewWidth = 320;

// Empty strings become no value, so stats never receive blank ids or names.
JovaStatManager::Arg orNone(const std::string& s) { return s.empty() ? std::nullopt : JovaStatManager::Arg(s); }

}  // namespace

JVRichViewController::JVRichViewController() = default;

JVRichViewController::~JVRichViewController() = default;

pf::Ref<pf::NavigationController> JVRichViewController::navigationTarget() const {
    // The controller's own navigation controller is used first, otherwise richNC(); the result may
    // be null and is passed on as is.
    if (auto nav = navigationController()) return nav;
    return richNC();
}

void JVRichViewController::swipToPopViewController() {
    auto nav = navigationTarget();
    // Pops only when there is a screen below, so the root is never popped.
    if (nav && nav->viewControllers().size() >= 2) nav->popViewControllerAnimated(true);
}

void JVRichViewController::showAlert(const std::string& message, const std::optional<std::string>& cancel,
                                     const std::vector<std::string>& others, int64_t tag) {
    auto alert = pf::make<pf::AlertView>(
        "", message, std::static_pointer_cast<pf::AlertViewDelegate>(self<JVRichViewController>()), cancel, others);
    // The tag tells alertViewClickedButtonAtIndex which flow the answer belongs to.
    alert->setTag(tag);
    alert->show();
}

// ---- Video --------------------------------------------------------------------------------------

void JVRichViewController::playVideoWithURL(const pf::Url& url, const std::string& videoId, const pf::Ref<JVUser>& user,
                                            int32_t videoType) {
    // Stored before any alert so that playVideo, run later from the alert's answer, plays this
    // video.
    currentVideoURL_ = url;
    currentVideoUser_ = user;
    currentVideoId_ = videoId;
    currentVideoType_ = videoType;
    RunInfo& run = runInfo();
    // On a cellular network playback never starts here: when allowed the user is asked, otherwise
    // a notice with only a dismiss button is shown and nothing plays.
    if (run.inCellularNetwork()) {
        if (run.cellularNetworkPlayAllowed())
            showAlert("使用2G/3G网络会产生流量费，继续播放视频？", "取消播放", {"继续播放"}, kVideoNetworkAlertTag);
        else showAlert("2G/3G网络会导致播放不流畅，请使用WiFi网络", "确定", {}, 0);
    } else {
        playVideo();
    }
    // Recorded whatever the network, as the play was asked for.
    JovaStatManager::Arg uid = user ? orNone(user->userId()) : std::nullopt;
    JovaStatManager::Arg nick = user ? orNone(user->nickname()) : std::nullopt;
    auto& stat = JovaStatManager::sharedInstance();
    // Only the three known types are logged; any other type records nothing.
    switch (videoType) {
        case kVideo: stat.logVideoPlay(uid, nick, orNone(videoId), url.absoluteString()); break;
        case kLive: stat.logLivePlay(uid, nick, orNone(videoId), url.absoluteString()); break;
        case kRecording: stat.logRecordPlay(uid, nick, orNone(videoId), url.absoluteString()); break;
        default: break;
    }
}

void JVRichViewController::playVideo() {
    pf::Dictionary params{{"videoUrl", currentVideoURL_.absoluteString()}, {"resId", currentVideoId_}};
    // The user is passed only when one is known.
    if (currentVideoUser_) params.set("user", pf::Value(pf::Ref<pf::Object>(currentVideoUser_)));
    JVRouter::shared()->openScreen("JVPlayerViewController", params, navigationTarget(),
                                   JVRouter::Presentation::FullScreen);
}

// ---- Viewer, gallery, alerts --------------------------------------------------------------------

void JVRichViewController::originalImageButtonPressedWithUrl(const pf::Url& url) {
    pf::Dictionary params{{"previewURL", url.absoluteString()},
                          {"originURL", url.absoluteString()},
                          {"delegate", pf::Value(pf::Ref<pf::Object>(self<JVRichViewController>()))}};
    JVRouter::shared()->openScreen("ZVGalleryViewController", params, navigationTarget(),
                                   JVRouter::Presentation::FullScreen);
}

void JVRichViewController::galleryUrlDidDownload(pf::ViewController&, const std::string& url) {
    JovaStatManager::sharedInstance().logPictureSave(std::nullopt, std::nullopt, std::nullopt, url);
}

void JVRichViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // The cancel button does nothing, and any pending tool stays stored.
    if (index == alert.cancelButtonIndex()) return;
    if (alert.tag() == kClientVersionAlertTag) {
        auto tool = pendingTool_;
        // Pending state is cleared before resuming, so a later version check starts fresh.
        pendingTool_ = nullptr;
        // Phase 3 resumes past the login, installed and version checks, but the unpacked-files
        // check still runs.
        if (tool) toolLinkDidSelectWithTool(tool, pendingPage_, pendingParams_, 3);
    } else if (alert.tag() == kVideoNetworkAlertTag) {
        playVideo();
    }
}

// ---- Rich-text taps -----------------------------------------------------------------------------

void JVRichViewController::mentionDidSelectWithName(const std::string& name) {
    JVRouter::shared()->openScreen("JVUserViewController", {{"nickname", name}}, navigationTarget(),
                                   JVRouter::Presentation::Push);
}

void JVRichViewController::topicDidSelectWithName(const std::string& name) {
    JVRouter::shared()->openScreen("JVSquareHotTopic_InfoListViewController", {{"topicName", name}}, navigationTarget(),
                                   JVRouter::Presentation::Push);
}

void JVRichViewController::subjectDidSelectWithName(const std::string& name) {
    JVRouter::shared()->openScreen("JVSubjectViewController", {{"subjectName", name}}, navigationTarget(),
                                   JVRouter::Presentation::Push);
}

// A plain video tap has no id and no user, so its stats carry only the URL.
void JVRichViewController::videoDidSelectWithURL(const pf::Url& url) { playVideoWithURL(url, "", nullptr, kVideo); }

void JVRichViewController::audioDidSelectWithURL(const pf::Url& url) {
    auto player = JVSoundPlayer::shared();
    // Tapping the URL that is already playing pauses it; any other tap starts that URL from a
    // fresh identifier.
    if (player->getPlayerState() == JVSoundPlayer::Playing && player->getPlayingUrl() == url.absoluteString()) {
        player->pausePlay();
        return;
    }
    player->setPlayerSource("");
    auto sound = pf::make<SoundIdentifier>();
    sound->setUrl(url.absoluteString());
    player->startPlaySoundWithIdentifier(sound, JVSoundPlayer::Audio);
}

void JVRichViewController::imageDidSelectWithURL(const pf::Url& url) {
    auto viewer = JVFullscreenImageViewer::loadFromNib();
    viewer->setDelegate(std::static_pointer_cast<JVFullscreenImageViewerDelegate>(self<JVRichViewController>()));
    // Without a preview URL the viewer gets an empty preview string and only the original.
    auto preview = Escaped::imageURLWithUnescapedString(url.absoluteString(), {kPreviewWidth, 0});
    viewer->setPreviewImageUrl(preview ? preview->absoluteString() : std::string());
    viewer->setOriginalImageUrl(url.absoluteString());
    viewer->show();
}

void JVRichViewController::linkDidSelectWithURL(const pf::Url& url) {
    // The browser itself refuses what is not a web page.
    JVWebViewController::showWithUrl(url, navigationTarget());
}

// ---- Tool links ---------------------------------------------------------------------------------

bool JVRichViewController::isSafeToolPage(const std::string& page) {
    // Only letters, digits and "_", ".", "/" and "-" are allowed, and ".." is refused:
    // "pages/index.html" passes, while "../a" and "a?b" are dropped; an empty page passes.
    static const pf::Regex allowed = *pf::Regex::compile("^[A-Za-z0-9_./-]*$");
    return page.find("..") == std::string::npos && allowed.firstMatch(page).has_value();
}

void JVRichViewController::toolLinkDidSelectWithURLString(const std::string& link) {
    // While a detail request runs, further tool taps are ignored.
    if (isSyncMyTool_) return;
    // The id is what lies between "tools/#" and the last "/" after it: "…tools/#abc/index" gives
    // "abc".
    static const pf::Regex idPattern = *pf::Regex::compile("(?<=tools/#)(.*)(?=/)", pf::Regex::CaseInsensitive);
    auto matches = idPattern.matches(link);
    if (matches.empty()) {
        ZVLogError("解析link中工具id失败");
        ZVSimpleHUD::showWithTitle("打开链接失败", "");
        return;
    }
    isSyncMyTool_ = true;
    if (syncTask_) dataEngine().cancelTask(syncTask_);
    // The link travels as the request's context so onToolDetailReturn can read the page and query
    // from it.
    syncTask_ = lifetime().add(dataEngine().requestToolDetail(
        matches.back().group(), pf::Action(self<JVRichViewController>(), &JVRichViewController::onToolDetailReturn),
        pf::Value(link)));
}

void JVRichViewController::onToolDetailReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    // The busy flag is cleared first, so a failed request still lets the next tap through.
    isSyncMyTool_ = false;
    if (syncTask_) dataEngine().cancelTask(syncTask_);
    syncTask_ = nullptr;
    auto tool = result && result->isSuccess() ? result->data().as<JVTool>() : nullptr;
    if (!tool) {
        ZVSimpleHUD::showWithTitle("获取工具信息失败", "");
        ZVLogError("click tool url, get tool detail error");
        return;
    }
    if (!tool->toolInstalled()) {
        // A tool that is not installed gets no page and goes through the whole chain from phase 0.
        toolLinkDidSelectWithTool(tool, "", {}, 0);
        return;
    }
    // For "tools/#abc/index.html?a=1&b=2", group 2 is "index.html" and group 3 is "a=1&b=2"; a
    // link with no "?" matches nothing, leaving page and query empty.
    static const pf::Regex pagePattern =
        *pf::Regex::compile("(?<=tools/#)(.*)/(.*)\\?(.*)", pf::Regex::CaseInsensitive);
    const std::string link = context.stringValue();
    std::string page, query;
    auto matches = pagePattern.matches(link);
    if (!matches.empty()) {
        page = matches.back().group(2);
        query = matches.back().group(3);
    }
    pf::Dictionary params;
    for (const auto& piece : pf::text::componentsSeparatedBy(query, "&")) {
        auto parts = pf::text::componentsSeparatedBy(piece, "=");
        // Only pieces with exactly one "=" are kept: "a=1&b&c=2=3" gives just a=1.
        if (parts.size() == 2) params.set(parts[0], parts[1]);
    }
    toolLinkDidSelectWithTool(tool, page, params, 0);
}

// Every check in the chain that sends the user to the tool's intro ends here, which only logs.
void JVRichViewController::goToToolDetail(const pf::Ref<JVTool>&) { ZVLogInfo("Can't enter tool intro page"); }

void JVRichViewController::toolLinkDidSelectWithTool(const pf::Ref<JVTool>& tool, const std::string& page,
                                                     const pf::Dictionary& params, int32_t phase) {
    if (!tool) return;
    // The phase says which checks are already passed: 0 runs all of them, 1 skips the guest check,
    // 3 also skips the version check, and above 4 none run.
    if (phase == 0 && tool->loginType() == 1 && runInfo().isGuestUser()) {
        goToToolDetail(tool);
        return;
    }
    if (phase <= 1 && !tool->toolInstalled()) {
        goToToolDetail(tool);
        return;
    }
    // A true result means an alert is showing and the pending fields are set; the chain resumes
    // from the alert's answer.
    if (phase <= 2 && needCheckAppVer(tool, page, params)) return;
    if (phase <= 4) {
        auto services = JVToolServices::current();
        // Without tool services the files count as missing, which stops type 2 tools.
        bool unpacked = services && services->isDirExistForUrlFile(tool->actUrl(), tool->toolId());
        if (!unpacked && tool->type() == 2) {
            goToToolDetail(tool);
            return;
        }
    }
    // A page name comes from a link anyone can write: only a plain relative name is passed on.
    std::string safePage = page;
    if (!isSafeToolPage(page)) {
        ZVLogWarning("tool %s: page dropped, not a plain page name", tool->toolId().c_str());
        safePage.clear();
    }
    pf::Dictionary texts;
    // Every parameter is handed on as its string value.
    for (const auto& [key, value] : params) texts.set(key, value.stringValue());
    // The tools subsystem opens it (a native tool goes to its own screen).
    if (JVToolOpening::open(tool, safePage, texts, navigationTarget())) return;
    // Fallback when the tools subsystem did not open the tool; the page is added only when one
    // survived the check.
    pf::Dictionary route{{"tool", pf::Value(pf::Ref<pf::Object>(tool))}, {"params", pf::Value(texts)}};
    if (!safePage.empty()) route.set("page", safePage);
    JVRouter::shared()->openScreen("JVToolWebViewController", route, navigationTarget(), JVRouter::Presentation::Push);
}

bool JVRichViewController::needCheckAppVer(const pf::Ref<JVTool>& tool, const std::string& page,
                                           const pf::Dictionary& params) {
    const std::string appVersion = pf::Bundle::main().bundleVersion();
    // A bundle version equal to or above the tool's minimum needs no alert.
    if (ZVVersionUtil::compare(appVersion, tool->minClientVer()) >= 0) return false;
    // Stored so that the alert's continue button can reopen the tool at phase 3 despite the old
    // client.
    pendingTool_ = tool;
    pendingPage_ = page;
    pendingParams_ = params;
    showAlert("客户端版本过低，请升级客户端再使用。", "取消", {"继续使用"}, kClientVersionAlertTag);
    return true;
}
