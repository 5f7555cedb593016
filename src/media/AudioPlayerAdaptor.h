// One state model over two back ends: the streaming audio engine for audio, and the movie player
// (without showing its view) for URLs whose extension is "mp4" or "3gp". It reports its state,
// in the engine's numbers (0 idle, 5 playing, 8 stopped, 9 paused), with the engine's
// notification "StreamStatusChangedNotification" and itself as object, on the main thread.
//
//   auto player = AudioPlayerAdaptor::initWithURLString(url);
//   player->start(); ... player->pause(); ... player->stop();
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "media/StreamingAudioEngine.h"
#include "pf/runtime/Notification.h"

namespace pf {
class MoviePlayerController;
}

class AudioPlayerAdaptor : public pf::Object {
public:
    static pf::Ref<AudioPlayerAdaptor> initWithURLString(const std::string& urlString);
    AudioPlayerAdaptor();
    ~AudioPlayerAdaptor() override;

    void start();
    void pause();
    void stop();

    int32_t state() const { return state_; }
    const std::string& playingUrl() const { return playingUrl_; }
    void setPlayingUrl(const std::string& url) { playingUrl_ = url; }
    const pf::Ref<StreamingAudioEngine>& audioPlayer() const { return audioPlayer_; }
    const pf::Ref<pf::MoviePlayerController>& moviePlayer() const { return moviePlayer_; }

    void moviePlayerPlayStatechanged(pf::Ref<pf::Notification> notification);
    void moviePlayBackDidFinish(pf::Ref<pf::Notification> notification);
    void loadStateDidChange(pf::Ref<pf::Notification> notification);
    void audioStreamStateChange(pf::Ref<pf::Notification> notification);

private:
    void setState(int32_t state);

    std::atomic<int32_t> state_{StreamingAudioEngine::Initialized};
    std::mutex lock_;
    std::string playingUrl_;
    pf::Ref<StreamingAudioEngine> audioPlayer_;
    pf::Ref<pf::MoviePlayerController> moviePlayer_;
};
