// The write screen's voice clip: the recorded file and its length, its play button (animated
// while the clip plays) and the player's state. One clip at a time: a new recording replaces it,
// a clip of the minimum length or less is deleted, a clip is kept at 90 s at most. The player's
// "kKeyOfPlayStateChangeNotification" is observed once, for the clip's whole life.
//
//   clip_ = pf::make<JVWriteVoiceClip>();
//   clip_->setPlayButton(playButton);
//   clip_->recorded(path, seconds);     // from the input board
//   clip_->togglePlay();                // the play button
#pragma once

#include <optional>
#include <string>

#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "timeline/widgets/RecordButton.h"

class JVWriteVoiceClip : public pf::Object {
public:
    static constexpr double kMaxClipSeconds = 90.0;

    // The play button comes with the screen's layout; until then nothing animates.
    void setPlayButton(pf::Ref<RecordButton> button) { playButton_ = std::move(button); }

    const std::optional<std::string>& path() const { return path_; }
    double duration() const { return duration_; }
    bool hasClip() const { return path_.has_value(); }
    // A stored draft's clip, as it was.
    void restore(const std::string& path, double duration);
    // The board's recording ended: a clip longer than the minimum is kept (90 s at most),
    // a shorter file is deleted.
    void recorded(const std::optional<std::string>& path, double duration);
    void resetDuration() { duration_ = 0; }
    // Plays the clip, or stops it when it plays.
    void togglePlay();
    // Stops the player when it plays this clip.
    void stopIfPlaying();
    // Stops it and deletes the file; `failureLog` is logged when the file stays.
    void discard(const char* failureLog = "delete audio file error");
    // The duration label's text ("12\"").
    std::string durationText() const;

    void playStateChanged(const pf::Notification& notification);

private:
    void observePlayer();

    pf::Ref<RecordButton> playButton_;
    std::optional<std::string> path_;
    double duration_ = 0;
    bool observing_ = false;
    pf::Lifetime lifetime_;
};
