// A player of one short sound file (16-bit PCM WAV): prepare, play, stop, a volume and a number
// of loops (-1: until stopped). It plays through an output queue, so without a sound device it
// "plays" on pf::Clock and a test under the manual clock sees exactly how far it has got.
//
//   auto player = pf::AudioPlayer::playerWithContentsOfFile(*bundle.pathForResource("silence", "wav"));
//   player->setNumberOfLoops(-1);
//   player->prepareToPlay();
//   player->play();           // ... player->stop();
//
// Main thread (its queue calls back on the run loop that made it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/media/AudioTypes.h"

namespace pf {

class AudioOutputQueue;
class AudioQueueBuffer;

class AudioPlayer : public Object {
public:
    // Null for a file that cannot be read or is not 16-bit PCM WAV.
    static Ref<AudioPlayer> playerWithContentsOfFile(const std::string& path);
    ~AudioPlayer() override;

    float volume() const { return volume_; }
    void setVolume(float volume);
    // Extra passes after the first; negative: loop until stopped.
    int numberOfLoops() const { return loops_; }
    void setNumberOfLoops(int loops) { loops_ = loops; }

    bool prepareToPlay();
    bool play();
    // Stops at once; the next play starts from the beginning.
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds of the sound's length.
    double duration() const;
    // Seconds into the current pass, and whole passes played since play.
    double currentTime() const;
    int64_t passesPlayed() const;

    struct Impl;

private:
    AudioPlayer() = default;
    void fill(AudioQueueBuffer* buffer);
    void finished();

    AudioStreamDescription format_;
    std::vector<uint8_t> pcm_;
    float volume_ = 1.0f;
    int loops_ = 0;
    bool playing_ = false;
    Ref<AudioOutputQueue> queue_;
    std::vector<AudioQueueBuffer*> buffers_;
    uint64_t nextByte_ = 0;  // of all passes queued so far
    bool drained_ = false;
};

}  // namespace pf
