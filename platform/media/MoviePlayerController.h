// A movie player: plays a video or an audio stream from a URL (http, https or a file) and shows
// the pictures in its view, with its own controls (play and pause, a position slider, and a done
// button in full-screen style). It tells what happens through notifications on the thread that
// made it (the main thread), with the player as object:
//   - MoviePlayerLoadStateDidChangeNotification: loadState() changed (playable once the first
//     picture and sound are ready; stalled when the stream cannot keep up);
//   - MoviePlayerPlaybackStateDidChangeNotification: playbackState() changed;
//   - MoviePlayerPlaybackDidFinishNotification: playback ended, failed or the user pressed done;
//     the reason (a number) is under MoviePlayerPlaybackDidFinishReasonUserInfoKey, a failure's
//     text under MoviePlayerPlaybackDidFinishErrorUserInfoKey.
//
//   auto player = pf::MoviePlayerController::create(pf::Url("https://portal/static/media/clip.mp4"));
//   player->view()->setFrame(screenBounds);
//   player->prepareToPlay();   // plays once loaded unless setShouldAutoplay(false)
//
// Streams are fetched through pf::HttpConnection, so TLS is verified as for every request.
// Without the system's devices (pf::MediaDevices), pictures and sound are taken from the decoder
// at the pace of pf::Clock: under a manual clock a test advances time and sees the frames of
// that moment in the view (and in screenshots), with no sound card.
#pragma once

#include <cstdint>
#include <memory>

#include "pf/foundation/Object.h"
#include "pf/foundation/Url.h"

namespace pf {

class Image;
class View;

inline constexpr char MoviePlayerLoadStateDidChangeNotification[] = "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr char MoviePlayerPlaybackStateDidChangeNotification[] =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr char MoviePlayerPlaybackDidFinishNotification[] = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr char MoviePlayerPlaybackDidFinishReasonUserInfoKey[] =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr char MoviePlayerPlaybackDidFinishErrorUserInfoKey[] = "error";

class MoviePlayerController : public Object {
public:
    enum LoadState : uint32_t {
        LoadStateUnknown = 0,
        LoadStatePlayable = 1,
        LoadStatePlaythroughOK = 2,
        LoadStateStalled = 4
    };
    enum PlaybackState : int32_t {
        PlaybackStateStopped = 0,
        PlaybackStatePlaying = 1,
        PlaybackStatePaused = 2,
        PlaybackStateInterrupted = 3,
        PlaybackStateSeekingForward = 4,
        PlaybackStateSeekingBackward = 5,
    };
    enum FinishReason : int32_t {
        FinishReasonPlaybackEnded = 0,
        FinishReasonPlaybackError = 1,
        FinishReasonUserExited = 2
    };
    enum ControlStyle : int32_t { ControlStyleNone = 0, ControlStyleEmbedded = 1, ControlStyleFullscreen = 2 };

    static Ref<MoviePlayerController> create(const Url& contentUrl = {});
    ~MoviePlayerController() override;

    const Url& contentURL() const;
    // Stops what plays and forgets it; prepareToPlay() or play() loads the new URL.
    void setContentURL(const Url& url);

    void prepareToPlay();
    bool isPreparedToPlay() const;
    void play();
    void pause();
    void stop();

    uint32_t loadState() const;
    PlaybackState playbackState() const;
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);  // a seek
    double duration() const;                      // 0 while unknown
    // How far the decoded stream reaches: up to there playback needs nothing more from the network.
    double playableDuration() const;
    // Where playback starts once loaded; 0 or less: the beginning.
    double initialPlaybackTime() const;
    void setInitialPlaybackTime(double seconds);
    bool shouldAutoplay() const;
    void setShouldAutoplay(bool autoplay);

    ControlStyle controlStyle() const;
    void setControlStyle(ControlStyle style);
    bool isFullscreen() const;
    void setFullscreen(bool fullscreen, bool animated = false);
    bool useApplicationAudioSession() const;
    void setUseApplicationAudioSession(bool use);
    // Sound only (radio): no picture is decoded.
    bool isAudioOnly() const;
    void setAudioOnly(bool audioOnly);

    // The view that shows the pictures and the controls.
    Ref<View> view();
    // The picture shown now (none before the first).
    Ref<const Image> currentFrame() const;

    struct Impl;
    MoviePlayerController();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
