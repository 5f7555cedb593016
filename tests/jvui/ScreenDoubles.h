// Stand-ins for what the base screen reaches outside the UI kit: the recording router
// (support/screens/Routers.h), an audio player whose state a test sets, and a play bar
// registered under the name the media subsystem's bar takes.
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/JVPlayBarView.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"
#include "support/screens/Routers.h"
#include "support/ui/UiDriver.h"
#include "ui/ScreenServices.h"

namespace jvuitest {

// Where a screen test leaves the picture of one state: artifacts/screens/<ClassName>-<state>.png.
inline std::string screenPNG(const std::string& className, const std::string& state) {
    return pftest::UiDriver::artifactsDir() + "/screens/" + className + "-" + state + ".png";
}

using pftest::RecordingRouter;

struct ScriptedPlayer : JVSoundPlayer {
    int32_t state = Stopped, type = Audio;
    std::string url, title;
    std::vector<std::string> calls;
    int32_t getPlayerState() const override { return state; }
    int32_t getPlayType() const override { return type; }
    std::string getPlayingUrl() const override { return url; }
    std::string playerTitle() const override { return title; }
    void setPlayerSource(const std::string&) override {}
    void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>&, int32_t) override { calls.push_back("start"); }
    void resumePlay() override { calls.push_back("resume"); }
    void pausePlay() override { calls.push_back("pause"); }
    void stopPlay() override { calls.push_back("stop"); }
    // Changes the state and tells the screens, as the real player does.
    void set(int32_t newState, int32_t newType, const std::string& newTitle) {
        state = newState;
        type = newType;
        title = newTitle;
        pf::NotificationCenter::defaultCenter().post(kKeyOfPlayStateChangeNotification, pf::Value(url));
    }
};

// A plain bar of 320 x 40 with the seven parts.
class TestPlayBar : public JVPlayBarView {
public:
    TestPlayBar();
    void configView() override { ++configured; }
    int configured = 0;
};

// Registers the test bar as "JVPlayBar" (or nothing under that name).
void registerPlayBar(bool on);

// Puts the doubles in place for one test and takes them away afterwards.
struct Doubles {
    std::shared_ptr<RecordingRouter> router = std::make_shared<RecordingRouter>();
    std::shared_ptr<ScriptedPlayer> player = std::make_shared<ScriptedPlayer>();
    ScreenServices::Replacement services{{.router = router, .soundPlayer = player}};
    explicit Doubles(bool playBar = true) { registerPlayBar(playBar); }
    ~Doubles() { registerPlayBar(false); }
    Doubles(const Doubles&) = delete;
    Doubles& operator=(const Doubles&) = delete;
};

}  // namespace jvuitest
