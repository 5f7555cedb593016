// The one player of sound in the application: voice clips of infos and comments, audio items,
// recordings on the write screen, voice messages held in memory, and radio streams. Whatever
// starts a sound stops the one before it. Audio goes through a StreamingAudioEngine made for each
// sound; radio through a movie player without a view. Every change of the play state is posted
// on the main thread as "kKeyOfPlayStateChangeNotification" with the playing URL as object.
// Main thread only.
//
//   auto player = SoundPlayerManager::sharedInstance();
//   player->setPlayerSource(author.nickname());
//   player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(infoId, url), 0);
//   ...
//   player->stopPlay();
//
// The composition root installs it as the UI kit's player (JVSoundPlayer::setShared).
#pragma once

#include <optional>
#include <string>

#include "media/StreamingAudioEngine.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/AlertView.h"
#include "ui/JVSoundPlayer.h"

namespace pf {
class MoviePlayerController;
}

class SoundPlayerManager : public pf::Object,
                           public JVSoundPlayer,
                           public StreamingAudioEngineDelegate,
                           public pf::AlertViewDelegate {
public:
    static constexpr const char* kTempAudioFolder = "SendMessageFileCach/TempAudio";

    static pf::Ref<SoundPlayerManager> sharedInstance();

    static std::string getTempAudioDir();
    int32_t getPlayerState() const override { return customState_; }
    std::string getPlayingUrl() const override { return playingUrl_.value_or(""); }
    int32_t getPlayType() const override { return type_; }

    void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>& identifier, int32_t playType) override;
    void checkPlay();
    void doPlay();
    void startPlayAudioWithData(const pf::Data& data);
    void stopPlay() override;
    void pausePlay() override;
    void resumePlay() override;
    bool isEqualWithSoundIdentifer(const pf::Ref<SoundIdentifier>& other) const override;
    static void clearTempAudioFile();
    static void forbidCloseScreen();
    static void openCloseScreen();
    void playRadioWithUrl(const std::string& url);
    void stopPlayRadio();
    void playAudioWithUrl(const std::string& url);
    void stopPlayAudio();

    void moviePlayerPlayStatechanged(pf::Ref<pf::Notification> notification);
    void moviePlayBackDidFinish(pf::Ref<pf::Notification> notification);
    void loadStateDidChange(pf::Ref<pf::Notification> notification);
    void audioStreamStateChange(pf::Ref<pf::Notification> notification);
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    void showMessage(const std::string& message);
    void streamingAudioEngineError(int32_t code, const std::string& desc) override;

    std::string playerTitle() const override { return playerTitle_; }
    void setPlayerTitle(const std::string& title) { playerTitle_ = title; }
    const std::string& playerSource() const { return playerSource_; }
    void setPlayerSource(const std::string& source) override { playerSource_ = source; }
    const pf::Ref<SoundIdentifier>& identifier() const { return identifier_; }
    void setIdentifier(pf::Ref<SoundIdentifier> identifier) { identifier_ = std::move(identifier); }

    // The current engine and radio player, for tests.
    const pf::Ref<StreamingAudioEngine>& audioPlayer() const { return audioPlayer_; }
    const pf::Ref<pf::MoviePlayerController>& radioPlayer() const { return radioPlayer_; }

    SoundPlayerManager();
    ~SoundPlayerManager() override;

private:
    void postStateChange();
    void setAudioTitle(bool playing);

    pf::Ref<StreamingAudioEngine> audioPlayer_;
    pf::Weak<StreamingAudioEngine> stoppedPlayer_;  // the last one let go, whose end still counts
    pf::Ref<pf::MoviePlayerController> radioPlayer_;
    int32_t type_ = Audio;
    int32_t customState_ = Stopped;
    std::optional<std::string> playingUrl_;
    std::string playerTitle_;
    std::string playerSource_;
    pf::Ref<SoundIdentifier> identifier_;
    pf::Ref<pf::Object> engineObserver_;
};
