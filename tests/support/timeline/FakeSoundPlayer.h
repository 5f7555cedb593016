// A stand-in for the application's audio player in timeline tests: it remembers what it was told
// to play, answers the play state, and announces every change as the real player does.
#pragma once

#include "pf/runtime/NotificationCenter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/ScreenServices.h"

namespace tltest {

class FakeSoundPlayer : public JVSoundPlayer {
public:
    int32_t state = Stopped;
    int32_t type = Audio;
    pf::Ref<SoundIdentifier> current;
    std::string source;
    std::vector<std::string> calls;

    int32_t getPlayerState() const override { return state; }
    int32_t getPlayType() const override { return type; }
    std::string getPlayingUrl() const override { return current && current->url() ? *current->url() : ""; }
    std::string playerTitle() const override { return {}; }
    void setPlayerSource(const std::string& s) override { source = s; }
    void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>& identifier, int32_t playType) override {
        calls.push_back("start " + identifier->url().value_or("") + " " + std::to_string(playType));
        current = identifier;
        type = playType;
        set(Playing);
    }
    void resumePlay() override { set(Playing); }
    void pausePlay() override {
        calls.push_back("pause");
        set(Paused);
    }
    void stopPlay() override {
        calls.push_back("stop");
        set(Stopped);
    }
    bool isEqualWithSoundIdentifer(const pf::Ref<SoundIdentifier>& other) const override {
        return other && current && other->url() && other->url() == current->url() && other->infoId() &&
               other->infoId() == current->infoId();
    }
    void set(int32_t s) {
        state = s;
        pf::NotificationCenter::defaultCenter().post(kKeyOfPlayStateChangeNotification, pf::Value(getPlayingUrl()));
    }
};

// A fake player in place for the life of a test (a services replacement).
struct InstalledPlayer {
    std::shared_ptr<FakeSoundPlayer> player = std::make_shared<FakeSoundPlayer>();
    ScreenServices::Replacement services{{.soundPlayer = player}};
    FakeSoundPlayer* operator->() { return player.get(); }
};

}  // namespace tltest
