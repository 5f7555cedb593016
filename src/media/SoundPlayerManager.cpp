/*
 * Drives the application's one sound player. A request lands in startPlaySoundWithIdentifier,
 * which plays local files and chat clips at once and sends everything else through checkPlay's
 * cellular prompt before doPlay. doPlay chooses the audio path, a new StreamingAudioEngine per
 * URL, or the radio path, a reused MoviePlayerController, and stops the other path first. Both
 * paths turn their players' reports into customState_, the idle-timer switch and a
 * kKeyOfPlayStateChangeNotification carrying playingUrl_. identifier_, type_, playingUrl_ and the
 * title are the shared state that the public controls read and reset.
 */
#include "media/SoundPlayerManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "media/MediaAddress.h"
#include "pf/foundation/FileManager.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "ui/Escaped.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Fills the single %s in pattern with value through a 512-byte buffer, so a result longer than 511
// bytes comes back cut short.
std::string format(const char* pattern, const std::string& value) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, value.c_str());
    return text;
}

// Two absent values do not count as equal: both must be present and the same, so identifiers
// without a URL or info id never match on this test.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }

}  // namespace

// The instance is made once, even under concurrent first calls, and is subscribed right away to
// the engines' stream-state notification, so every engine's reports reach audioStreamStateChange,
// which filters them.
pf::Ref<SoundPlayerManager> SoundPlayerManager::sharedInstance() {
    static std::once_flag once;
    static pf::Ref<SoundPlayerManager> instance;
    std::call_once(once, [] {
        instance = pf::make<SoundPlayerManager>();
        pf::NotificationCenter::defaultCenter().addObserver(instance, &SoundPlayerManager::audioStreamStateChange,
                                                            kStreamStatusChangedNotification);
    });
    return instance;
}

SoundPlayerManager::SoundPlayerManager() = default;

SoundPlayerManager::~SoundPlayerManager() {
    pf::NotificationCenter::defaultCenter().removeObserver(this);
    if (audioPlayer_) audioPlayer_->stop();
    if (radioPlayer_) radioPlayer_->stop();
}

// Builds appSupportPath/kTempAudioFolder, adding a slash only when the base lacks one, and creates
// the folder when it is not a directory yet; clearTempAudioFile builds the same path to delete it.
std::string SoundPlayerManager::getTempAudioDir() {
    std::string dir = ZVSandbox::appSupportPath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    dir += kTempAudioFolder;
    if (!pf::FileManager::isDirectory(dir)) pf::FileManager::createDirectory(dir, true);
    return dir;
}

// The request is stored before the path is chosen, because doPlay and checkPlay read identifier_
// and type_ rather than arguments; local files and chat clips skip the network prompt.
void SoundPlayerManager::startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>& identifier, int32_t playType) {
    identifier_ = identifier;
    type_ = playType;
    if (identifier && (identifier->isLoacalFile() || identifier->isChat())) doPlay();
    else checkPlay();
}

void SoundPlayerManager::checkPlay() {
    RunInfo& info = ApiServices::currentRunInfo();
    // Off the cellular network nothing is asked and the sound starts at once.
    if (!info.inCellularNetwork()) {
        doPlay();
        return;
    }
    pf::Ref<pf::AlertView> alert;
    // When cellular playback is allowed, the alert has this manager as delegate and a play button,
    // whose tap returns through alertViewClickedButtonAtIndex. Otherwise the alert has no
    // delegate, so dismissing it never starts playback.
    if (info.cellularNetworkPlayAllowed()) {
        alert = pf::make<pf::AlertView>("", "使用2G/3G网络会产生流量费，确定播放？",
                                        std::static_pointer_cast<pf::AlertViewDelegate>(self<SoundPlayerManager>()),
                                        "取消", std::vector<std::string>{"播放"});
    } else {
        alert = pf::make<pf::AlertView>("", "2G/3G网络会导致播放不流畅，请使用WiFi网络",
                                        pf::Weak<pf::AlertViewDelegate>(), "确定");
    }
    alert->show();
}

void SoundPlayerManager::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Any button other than cancel starts playback; only the allowed-on-cellular alert names a
    // delegate, so only its buttons arrive here.
    if (index != alert.cancelButtonIndex()) doPlay();
}

void SoundPlayerManager::doPlay() {
    // An identifier without a URL plays the empty string, which the audio check below refuses
    // unless the clip is the player's own.
    const std::string url = identifier_ && identifier_->url() ? *identifier_->url() : std::string();
    // Only the write screen's recording and a clip this player wrote itself play from a file;
    // an address that came with a post or a message plays over the network or not at all.
    const bool ownClip = identifier_ && (identifier_->isLoacalFile() || identifier_->soundData());
    // The refusal still stops audio and posts a state change, so views that wait on this sound see
    // it stopped.
    if (type_ == Audio && !ownClip && !MediaAddress::networkUrl(url)) {
        ZVLogWarning("audio address refused: not an http(s) address");
        stopPlayAudio();
        postStateChange();
        return;
    }
    // Audio and radio never play together: each path stops the other first. A type_ that is
    // neither value plays nothing.
    if (type_ == Audio) {
        stopPlayRadio();
        playAudioWithUrl(url);
    } else if (type_ == Radio) {
        stopPlayAudio();
        playRadioWithUrl(url);
    }
}

void SoundPlayerManager::startPlayAudioWithData(const pf::Data& data) {
    if (data.empty()) return;
    // One file per clip, even for two clips within the same microsecond.
    const std::string dir = getTempAudioDir();
    char name[64];
    // The name is the current time in seconds with six decimals, e.g. 12.5 s gives 12.500000.amr.
    // While that file exists, the time is read again with -1, -2 and so on appended until a free
    // name turns up.
    std::snprintf(name, sizeof name, "%f.amr", pf::Clock::current().now().secondsSince1970);
    std::string path = dir + "/" + name;
    for (int n = 1; pf::FileManager::exists(path); ++n) {
        std::snprintf(name, sizeof name, "%f-%d.amr", pf::Clock::current().now().secondsSince1970, n);
        path = dir + "/" + name;
    }
    // The clip is the user's own data: private to the user.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the open fail rather than reuse a file that appeared after the exists check;
    // fdopen takes over the descriptor, so close is called here only when fdopen failed.
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file && fd >= 0) ::close(fd);
    // A short write counts as failure, and a failing fclose is folded into file, so the check
    // below also catches a write that fails on close.
    const bool written = file && std::fwrite(data.bytes(), 1, data.length(), file) == data.length();
    if (file && std::fclose(file) != 0) file = nullptr;
    if (!written || !file) {
        // A clip that cannot be written cannot be played: say so, and leave what plays alone.
        ZVLogWarning("could not write the clip to play");
        pf::FileManager::remove(path);
        showMessage("播放失败");
        return;
    }
    // The clip plays through its file path, and the data is attached too, so doPlay counts it as
    // the player's own clip and isEqualWithSoundIdentifer can match it by content.
    auto identifier = SoundIdentifier::identifierWithInfoId(std::nullopt, path);
    identifier->setSoundData(data);
    identifier_ = identifier;
    type_ = Audio;
    doPlay();
}

void SoundPlayerManager::stopPlay() {
    // Clears everything that a later title, equality test or state post would read, so afterwards
    // the player reports no URL, no source and no identifier.
    playerSource_ = "";
    stopPlayRadio();
    stopPlayAudio();
    playingUrl_.reset();
    identifier_ = nullptr;
}

void SoundPlayerManager::pausePlay() {
    stopPlayRadio();
    // Pausing always ends radio; audio is paused only while playing, and the title switches to the
    // paused wording first.
    if (audioPlayer_ && customState_ == Playing) {
        setAudioTitle(false);
        audioPlayer_->pause();
    }
}

void SoundPlayerManager::resumePlay() {
    // Only a paused engine resumes; StreamingAudioEngine::start on a paused engine calls pause(),
    // which restarts its queue.
    if (customState_ != Paused) return;
    setAudioTitle(true);
    if (audioPlayer_) audioPlayer_->start();
}

bool SoundPlayerManager::isEqualWithSoundIdentifer(const pf::Ref<SoundIdentifier>& other) const {
    // Matches when URL and info id are present and equal on both sides; failing that, when both
    // carry sound data with equal bytes.
    if (!other || !identifier_) return false;
    if (sameText(other->url(), identifier_->url()) && sameText(other->infoId(), identifier_->infoId())) return true;
    return other->soundData() && identifier_->soundData() && *other->soundData() == *identifier_->soundData();
}

void SoundPlayerManager::clearTempAudioFile() {
    std::string dir = ZVSandbox::appSupportPath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    dir += kTempAudioFolder;
    if (pf::FileManager::exists(dir)) pf::FileManager::remove(dir);
}

void SoundPlayerManager::forbidCloseScreen() { pf::Application::sharedApplication().setIdleTimerDisabled(true); }

void SoundPlayerManager::openCloseScreen() { pf::Application::sharedApplication().setIdleTimerDisabled(false); }

// With no source the generic wording is used; otherwise the source's name is put into the title
// through format.
void SoundPlayerManager::setAudioTitle(bool playing) {
    if (playerSource_.empty()) playerTitle_ = playing ? "正在播放语音" : "暂停播放语音";
    else playerTitle_ = format(playing ? "正在播放来自 %s 的语音" : "暂停播放来自 %s 的语音", playerSource_);
}

// ---- Radio ---------------------------------------------------------------------------------------

void SoundPlayerManager::playRadioWithUrl(const std::string& url) {
    type_ = Radio;
    auto network = MediaAddress::networkUrl(url);
    if (!network) {
        // A radio address from content that is no http(s) address is never handed to the player.
        ZVLogWarning("radio address refused: not an http(s) address");
        stopPlayRadio();
        playingUrl_.reset();
        customState_ = Stopped;
        postStateChange();
        return;
    }
    // playingUrl_ is set only after the check, so a refused address leaves the notifications
    // without a URL.
    playingUrl_ = url;
    const pf::Url contentUrl = *network;
    // An existing radio player keeps its observers and is only pointed at the new address. A first
    // player gets the three observers, with the load-state one limited to this player object.
    if (radioPlayer_) {
        radioPlayer_->stop();
        radioPlayer_->setContentURL(contentUrl);
        radioPlayer_->prepareToPlay();
    } else {
        radioPlayer_ = pf::MoviePlayerController::create(contentUrl);
        radioPlayer_->setAudioOnly(true);
        auto& center = pf::NotificationCenter::defaultCenter();
        auto me = self<SoundPlayerManager>();
        center.addObserver(me, &SoundPlayerManager::loadStateDidChange, pf::MoviePlayerLoadStateDidChangeNotification,
                           pf::Value(radioPlayer_));
        center.addObserver(me, &SoundPlayerManager::moviePlayBackDidFinish,
                           pf::MoviePlayerPlaybackDidFinishNotification);
        center.addObserver(me, &SoundPlayerManager::moviePlayerPlayStatechanged,
                           pf::MoviePlayerPlaybackStateDidChangeNotification);
        radioPlayer_->setControlStyle(pf::MoviePlayerController::ControlStyleEmbedded);
        radioPlayer_->setFullscreen(true);
        radioPlayer_->prepareToPlay();
    }
    // Without a source the title stays as it was.
    if (!playerSource_.empty()) playerTitle_ = format("正在播放来自 %s 的电台", playerSource_);
}

void SoundPlayerManager::stopPlayRadio() {
    if (!radioPlayer_) return;
    // Its stopped report arrives while it is still ours; then it is forgotten, observers too, so
    // the next radio player is not heard twice.
    radioPlayer_->stop();
    auto& center = pf::NotificationCenter::defaultCenter();
    center.removeObserver(this, pf::MoviePlayerLoadStateDidChangeNotification, pf::Value(radioPlayer_));
    center.removeObserver(this, pf::MoviePlayerPlaybackDidFinishNotification);
    center.removeObserver(this, pf::MoviePlayerPlaybackStateDidChangeNotification);
    radioPlayer_ = nullptr;
}

void SoundPlayerManager::loadStateDidChange(pf::Ref<pf::Notification>) {
    if (!radioPlayer_) return;
    // Any known load state counts as playing and keeps the screen awake; the unknown state counts
    // as stopped.
    if (radioPlayer_->loadState() != pf::MoviePlayerController::LoadStateUnknown) {
        ZVLogInfo("正常播放");
        customState_ = Playing;
        forbidCloseScreen();
    } else {
        customState_ = Stopped;
        openCloseScreen();
    }
    postStateChange();
}

void SoundPlayerManager::moviePlayerPlayStatechanged(pf::Ref<pf::Notification>) {
    // Only a stop, or a missing player, changes state here; other playback states leave
    // customState_ as it is and post nothing.
    if (!radioPlayer_ || radioPlayer_->playbackState() == pf::MoviePlayerController::PlaybackStateStopped) {
        openCloseScreen();
        customState_ = Stopped;
        postStateChange();
    }
}

// The end of radio playback releases the screen and logs a playback error, but posts no state
// change.
void SoundPlayerManager::moviePlayBackDidFinish(pf::Ref<pf::Notification> notification) {
    const int64_t reason = notification->userInfo()[pf::MoviePlayerPlaybackDidFinishReasonUserInfoKey].longLongValue();
    if (reason == pf::MoviePlayerController::FinishReasonPlaybackError) ZVLogInfo("视频播放失败");
    openCloseScreen();
}

// ---- Audio ---------------------------------------------------------------------------------------

void SoundPlayerManager::playAudioWithUrl(const std::string& url) {
    // Resuming is chosen only when the paused sound has the same URL; any other URL, or the same
    // one not paused, gets a new engine.
    type_ = Audio;
    setAudioTitle(true);
    if (customState_ == Paused && playingUrl_ && *playingUrl_ == url) {
        resumePlay();
        return;
    }
    playingUrl_ = url;
    if (audioPlayer_) {
        // The old engine is moved out before stop(), which waits up to kStopWaitBound for its
        // cleanup. Its reports are posted to the main queue later, after the new engine is in
        // audioPlayer_, so they are dropped as a replaced engine's.
        auto old = std::move(audioPlayer_);
        old->stop();
    }
    // The delegate is set before start, so a failure on opening already reaches
    // streamingAudioEngineError.
    audioPlayer_ = StreamingAudioEngine::initWithURLString(url);
    audioPlayer_->setDelegate(std::static_pointer_cast<StreamingAudioEngineDelegate>(self<SoundPlayerManager>()));
    audioPlayer_->start();
}

void SoundPlayerManager::stopPlayAudio() {
    // The state becomes stopped even when there is no engine, so a refused address reads as
    // stopped.
    customState_ = Stopped;
    if (!audioPlayer_) return;
    auto old = std::move(audioPlayer_);
    // Kept weakly: while audioPlayer_ is empty, this engine's closing reports still pass the
    // filter in audioStreamStateChange; once a new engine plays, they are ignored.
    stoppedPlayer_ = old;
    old->stop();
}

void SoundPlayerManager::audioStreamStateChange(pf::Ref<pf::Notification> notification) {
    auto engine = notification->object().as<StreamingAudioEngine>();
    // A replaced engine that finishes late must not stop the sound that followed it; one that
    // was stopped with nothing after it still reports its end. Another's engine (a voice clip
    // played elsewhere) is never this player's.
    if (!engine || engine != (audioPlayer_ ? audioPlayer_ : stoppedPlayer_.lock())) return;
    // The state each report announces, in order: by the time a report arrives the engine may
    // have moved on (a short clip is already stopping when its "playing" arrives).
    const pf::Value* announced = notification->userInfo().find(kStreamStatusStateKey);
    // Falls back to the engine's present state only when a report lacks the state key.
    const int32_t state = announced ? int32_t(announced->intValue()) : engine->state();
    ZVLogInfo("player state:%d", state);
    switch (state) {
        case StreamingAudioEngine::Initialized:
        case StreamingAudioEngine::Stopped:
            customState_ = Stopped;
            openCloseScreen();
            break;
        case StreamingAudioEngine::Playing:
            customState_ = Playing;
            forbidCloseScreen();
            break;
        case StreamingAudioEngine::Paused:
            customState_ = Paused;
            openCloseScreen();
            break;
        // Other engine states, such as waiting or buffering, leave customState_ and the screen
        // alone and post nothing.
        default: return;
    }
    postStateChange();
}

void SoundPlayerManager::postStateChange() {
    // The object is the playing URL, or an empty value when none is set.
    pf::NotificationCenter::defaultCenter().post(kKeyOfPlayStateChangeNotification,
                                                 playingUrl_ ? pf::Value(*playingUrl_) : pf::Value());
}

void SoundPlayerManager::showMessage(const std::string& message) { ZVSimpleHUD::showWithTitle("", message); }

void SoundPlayerManager::streamingAudioEngineError(int32_t code, const std::string&) {
    // Only -1, the code presentAlertWithTitle passes, shows the failure message; other codes are
    // ignored.
    if (code != -1) return;
    // From whatever thread failed; the HUD is shown on the main thread, without waiting.
    std::weak_ptr<SoundPlayerManager> weak = weakSelf<SoundPlayerManager>();
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->showMessage("播放失败");
    });
}
