/*
 * Keeps the write screen's one voice clip (path and length, recorded or restored) and drives the
 * shared sound player and the play button's animation for it; togglePlay subscribes once to the
 * player's state notification, and playStateChanged then stops the animation when this file is no
 * longer playing.
 */
#include "compose/screens/JVWriteVoiceClip.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "compose/input/CustomBoard.h"
#include "media/SoundPlayerManager.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "ui/JVSoundPlayer.h"
#include "ui/UiNotifications.h"

void JVWriteVoiceClip::restore(const std::string& path, double duration) {
    // An empty path leaves any current clip and its duration untouched.
    if (path.empty()) return;
    path_ = path;
    duration_ = duration;
}

void JVWriteVoiceClip::recorded(const std::optional<std::string>& path, double duration) {
    // The old path is dropped before the check, so a rejected recording leaves no clip, while
    // duration_ keeps its old value until resetDuration or discard.
    path_.reset();
    // One rule with the board: only a clip longer than the minimum is kept; the board has
    // already deleted a shorter one.
    if (path && duration > CustomBoard::kMinimumClipSeconds) {
        path_ = path;
        // Capped at the maximum, e.g. 95.3 s is kept as 90 s.
        duration_ = std::min(duration, kMaxClipSeconds);
    } else if (path) {
        pf::FileManager::remove(*path);
    }
}

void JVWriteVoiceClip::togglePlay() {
    if (!path_ || !playButton_) return;
    auto player = SoundPlayerManager::sharedInstance();
    // The running animation stands for "playing", so a second tap pauses instead of restarting.
    if (playButton_->imageView() && playButton_->imageView()->isAnimating()) {
        playButton_->stopAnimation();
        player->pausePlay();
        return;
    }
    auto identifier = pf::make<SoundIdentifier>();
    identifier->setUrl(*path_);
    identifier->setIsLoacalFile(true);
    player->setPlayerSource("");
    observePlayer();
    player->startPlaySoundWithIdentifier(identifier, 0);
    playButton_->startAnimation();
}

void JVWriteVoiceClip::observePlayer() {
    // The flag keeps the subscription to one, however often the clip is played.
    if (observing_) return;
    observing_ = true;
    lifetime_.observe(pf::Action(self<JVWriteVoiceClip>(), &JVWriteVoiceClip::playStateChanged),
                      kKeyOfPlayStateChangeNotification);
}

void JVWriteVoiceClip::playStateChanged(const pf::Notification&) {
    auto player = SoundPlayerManager::sharedInstance();
    // The animation stays only while the player reports state 1 for this very file; any other
    // state or file stops it.
    if (path_ && player->getPlayerState() == 1 && player->getPlayingUrl() == *path_) return;
    if (playButton_) playButton_->stopAnimation();
}

void JVWriteVoiceClip::stopIfPlaying() {
    auto player = SoundPlayerManager::sharedInstance();
    if (path_ && player->getPlayingUrl() == *path_) player->stopPlay();
}

void JVWriteVoiceClip::discard(const char* failureLog) {
    if (playButton_) playButton_->stopAnimation();
    stopIfPlaying();
    if (path_) {
        pf::Error error;
        // A missing file is not an error; only a failed removal of an existing file is logged.
        if (pf::FileManager::exists(*path_) && !pf::FileManager::remove(*path_, &error))
            ZVLogInfo("%s: %s", failureLog, error.localizedDescription().c_str());
    }
    path_.reset();
    duration_ = 0;
}

// "%.f" rounds to whole seconds, e.g. 12.6 s gives 13".
std::string JVWriteVoiceClip::durationText() const { return pf::format("%.f\"", std::min(duration_, kMaxClipSeconds)); }
