/*
 * Keeps the process's one audio player. Until another is installed, a local player class answers
 * Stopped, Audio and empty URL and title, and ignores every command; only a start request logs.
 * shared and setShared read and swap the player under a mutex, and hasPlayer tells by a type test
 * whether the installed one is something else.
 */
#include "ui/JVSoundPlayer.h"

#include <mutex>
#include <utility>

#include "ZVKits/ZVFoundation/ZVLog.h"

namespace {

// Until the media subsystem installs the player, nothing plays and nothing is ever playing.
class SilentPlayer : public JVSoundPlayer {
public:
    int32_t getPlayerState() const override { return Stopped; }
    int32_t getPlayType() const override { return Audio; }
    std::string getPlayingUrl() const override { return {}; }
    std::string playerTitle() const override { return {}; }
    void setPlayerSource(const std::string&) override {}
    void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>&, int32_t) override {
        ZVLogInfo("no audio player installed");
    }
    void resumePlay() override {}
    void pausePlay() override {}
    void stopPlay() override {}
};

std::mutex playerLock;
std::shared_ptr<JVSoundPlayer>& current() {
    static std::shared_ptr<JVSoundPlayer> player = std::make_shared<SilentPlayer>();
    return player;
}

}  // namespace

// Only infoId and url are set; soundData stays empty and both flags stay false.
pf::Ref<SoundIdentifier> SoundIdentifier::identifierWithInfoId(std::optional<std::string> infoId,
                                                               std::optional<std::string> url) {
    auto identifier = pf::make<SoundIdentifier>();
    identifier->setInfoId(std::move(infoId));
    identifier->setUrl(std::move(url));
    return identifier;
}

std::shared_ptr<JVSoundPlayer> JVSoundPlayer::shared() {
    std::lock_guard lock(playerLock);
    return current();
}

std::shared_ptr<JVSoundPlayer> JVSoundPlayer::setShared(std::shared_ptr<JVSoundPlayer> player) {
    std::lock_guard lock(playerLock);
    // A null argument installs a fresh silent player, so shared() never answers null and hasPlayer
    // turns false again.
    return std::exchange(current(), player ? std::move(player) : std::make_shared<SilentPlayer>());
}

bool JVSoundPlayer::hasPlayer() {
    std::lock_guard lock(playerLock);
    // Any SilentPlayer instance counts as no player, whoever installed it.
    return !std::dynamic_pointer_cast<SilentPlayer>(current());
}
