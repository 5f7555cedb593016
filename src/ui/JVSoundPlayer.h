// What the screens need of the application's one audio player, and what names a sound. The
// player itself belongs to the media subsystem, and the composition root installs it (setShared);
// until then a stand-in answers "stopped" and plays nothing.
//
//   auto player = JVSoundPlayer::shared();
//   player->setPlayerSource("");
//   player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(infoId, url), 0);
//
// Every state change is posted on the main thread as "kKeyOfPlayStateChangeNotification" with
// the playing URL as object; screens then ask getPlayerState() and getPlayingUrl() again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "ui/UiNotifications.h"

// What to play: a clip of an info (or comment) by URL or local path, or a clip held in memory.
class SoundIdentifier : public pf::Object {
public:
    static pf::Ref<SoundIdentifier> identifierWithInfoId(std::optional<std::string> infoId,
                                                         std::optional<std::string> url);

    const std::optional<std::string>& infoId() const { return infoId_; }
    void setInfoId(std::optional<std::string> v) { infoId_ = std::move(v); }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> v) { url_ = std::move(v); }
    const std::optional<pf::Data>& soundData() const { return soundData_; }
    void setSoundData(std::optional<pf::Data> v) { soundData_ = std::move(v); }
    // Local files and chat clips play without the mobile-network prompt.
    bool isLoacalFile() const { return isLoacalFile_; }
    void setIsLoacalFile(bool v) { isLoacalFile_ = v; }
    bool isChat() const { return isChat_; }
    void setIsChat(bool v) { isChat_ = v; }

private:
    std::optional<std::string> infoId_;
    std::optional<std::string> url_;
    std::optional<pf::Data> soundData_;
    bool isLoacalFile_ = false;
    bool isChat_ = false;
};

class JVSoundPlayer {
public:
    enum State : int32_t { Stopped = 0, Playing = 1, Paused = 2 };
    enum PlayType : int32_t { Audio = 0, Radio = 1 };

    virtual ~JVSoundPlayer() = default;

    virtual int32_t getPlayerState() const = 0;
    virtual int32_t getPlayType() const = 0;
    virtual std::string getPlayingUrl() const = 0;
    // "正在播放来自 %@ 的语音" and the other titles of the play bar.
    virtual std::string playerTitle() const = 0;
    virtual void setPlayerSource(const std::string& source) = 0;
    virtual void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>& identifier, int32_t playType) = 0;
    virtual void resumePlay() = 0;
    virtual void pausePlay() = 0;
    virtual void stopPlay() = 0;
    // Whether the identifier names the sound of the moment: the same url and infoId, else the
    // same clip bytes. Nothing is the sound of the moment while nothing plays.
    virtual bool isEqualWithSoundIdentifer(const pf::Ref<SoundIdentifier>& identifier) const { return false; }

    static std::shared_ptr<JVSoundPlayer> shared();
    // Puts a player in place (null: the stopped stand-in); answers the one it replaced. The
    // composition root installs the media subsystem's; tests replace it through
    // ScreenServices::Replacement.
    static std::shared_ptr<JVSoundPlayer> setShared(std::shared_ptr<JVSoundPlayer> player);
    // Whether a player other than the stopped stand-in is in place.
    static bool hasPlayer();
};
