/*
 * Plays one URL through either the streaming audio engine or an audio-only movie player, chosen by
 * the URL's extension on the first start(). Later start and pause calls go to whichever back end
 * exists, and stop() drops it, so the next start() builds a fresh one. Notifications from the back
 * end are filtered down to the current player and mapped onto the engine's state numbers. setState
 * publishes each change once, on the main thread, with the adaptor as the notification's object.
 */
#include "media/AudioPlayerAdaptor.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "media/MediaAddress.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Thread.h"
#include "ui/Escaped.h"

// Only stores the URL; nothing plays until start().
pf::Ref<AudioPlayerAdaptor> AudioPlayerAdaptor::initWithURLString(const std::string& urlString) {
    auto adaptor = pf::make<AudioPlayerAdaptor>();
    adaptor->playingUrl_ = urlString;
    return adaptor;
}

AudioPlayerAdaptor::AudioPlayerAdaptor() = default;

// Removes every observation registered for this adaptor before stopping either back end; no state
// is posted from here.
AudioPlayerAdaptor::~AudioPlayerAdaptor() {
    pf::NotificationCenter::defaultCenter().removeObserver(this);
    if (audioPlayer_) audioPlayer_->stop();
    if (moviePlayer_) moviePlayer_->stop();
}

void AudioPlayerAdaptor::setState(int32_t state) {
    {
        std::lock_guard lock(lock_);
        // Setting the same state again posts nothing.
        if (state_ == state) return;
        state_ = state;
    }
    // Posted without the lock: an observer may call back into the adaptor.
    pf::Ref<AudioPlayerAdaptor> self = this->self<AudioPlayerAdaptor>();
    // The lambda holds a strong reference, so the adaptor outlives the notification even when the
    // post is queued.
    auto post = [self, state] {
        pf::Dictionary info;
        info.set(kStreamStatusStateKey, pf::Value(int64_t(state)));
        pf::NotificationCenter::defaultCenter().post(kStreamStatusChangedNotification, pf::Value(self), info);
    };
    // On the main thread observers run before setState returns; elsewhere they run later on the
    // main queue.
    if (pf::Thread::isMainThread()) post();
    else pf::DispatchQueue::main().async(post);
}

void AudioPlayerAdaptor::start() {
    // An empty URL does nothing, not even a state change.
    if (playingUrl_.empty()) return;
    if (audioPlayer_) {
        audioPlayer_->start();
        setState(StreamingAudioEngine::Playing);
        return;
    }
    if (moviePlayer_) {
        moviePlayer_->play();
        setState(StreamingAudioEngine::Playing);
        return;
    }
    auto url = Escaped::URLWithUnescapedString(playingUrl_);
    // A URL that cannot be built gives an empty extension, which takes the engine path.
    std::string extension = url ? url->pathExtension() : "";
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    auto& center = pf::NotificationCenter::defaultCenter();
    auto me = self<AudioPlayerAdaptor>();
    if (extension == "mp4" || extension == "3gp") {
        // A film's sound plays over http(s), or from one of the application's own files.
        std::optional<pf::Url> movieUrl = MediaAddress::networkUrl(playingUrl_);
        // A network URL wins; a file URL is accepted only for one of the application's own clips;
        // anything else returns without a player or a state change.
        if (const pf::Url file(playingUrl_); !movieUrl && file.isFileUrl() && MediaAddress::isOwnClip(file.path()))
            movieUrl = file;
        if (!movieUrl) return;
        moviePlayer_ = pf::MoviePlayerController::create(*movieUrl);
        moviePlayer_->setAudioOnly(true);
        // The three observers filter on this player as object, so other movie players'
        // notifications do not arrive.
        const pf::Value object(moviePlayer_);
        center.addObserver(me, &AudioPlayerAdaptor::loadStateDidChange, pf::MoviePlayerLoadStateDidChangeNotification,
                           object);
        center.addObserver(me, &AudioPlayerAdaptor::moviePlayBackDidFinish,
                           pf::MoviePlayerPlaybackDidFinishNotification, object);
        center.addObserver(me, &AudioPlayerAdaptor::moviePlayerPlayStatechanged,
                           pf::MoviePlayerPlaybackStateDidChangeNotification, object);
        moviePlayer_->play();
    } else {
        // Registered before the engine exists so its first notifications are caught; with no
        // object filter, audioStreamStateChange must do the filtering.
        center.addObserver(me, &AudioPlayerAdaptor::audioStreamStateChange, kStreamStatusChangedNotification);
        audioPlayer_ = StreamingAudioEngine::initWithURLString(playingUrl_);
        audioPlayer_->start();
    }
    // Playing is reported at once, before either back end confirms it.
    setState(StreamingAudioEngine::Playing);
}

void AudioPlayerAdaptor::pause() {
    if (audioPlayer_) audioPlayer_->pause();
    else if (moviePlayer_) moviePlayer_->pause();
    // Paused is reported even when no back end exists.
    setState(StreamingAudioEngine::Paused);
}

void AudioPlayerAdaptor::stop() {
    if (audioPlayer_) {
        // The member is cleared before stop() runs, so notifications the stop triggers fail the
        // checks in audioStreamStateChange and moviePlayerPlayStatechanged.
        auto engine = std::move(audioPlayer_);
        engine->stop();
    } else if (moviePlayer_) {
        auto player = std::move(moviePlayer_);
        player->stop();
    } else {
        // With nothing playing, stop changes no state and removes no observers.
        return;
    }
    pf::NotificationCenter::defaultCenter().removeObserver(this);
    setState(StreamingAudioEngine::Stopped);
}

void AudioPlayerAdaptor::audioStreamStateChange(pf::Ref<pf::Notification> notification) {
    auto engine = notification->object().as<StreamingAudioEngine>();
    // The adaptor posts under the same notification name with itself as object; those posts fail
    // the cast and are ignored, as are an engine dropped by stop().
    if (!engine || engine != audioPlayer_) return;
    const pf::Value* announced = notification->userInfo().find(kStreamStatusStateKey);
    // The state in the notification wins; the engine's own state is used only when none is given.
    const int32_t state = announced ? int32_t(announced->intValue()) : engine->state();
    ZVLogInfo("player state:%d", state);
    setState(state);
}

void AudioPlayerAdaptor::moviePlayerPlayStatechanged(pf::Ref<pf::Notification>) {
    // Only a stopped playback state is passed on; other movie states leave the adaptor's state as
    // it is.
    if (moviePlayer_ && moviePlayer_->playbackState() == pf::MoviePlayerController::PlaybackStateStopped)
        setState(StreamingAudioEngine::Stopped);
}

// Going through stop() also removes the observers and drops the player, so a later start() builds
// a new one.
void AudioPlayerAdaptor::moviePlayBackDidFinish(pf::Ref<pf::Notification>) { stop(); }

void AudioPlayerAdaptor::loadStateDidChange(pf::Ref<pf::Notification>) {
    if (!moviePlayer_) return;
    // An unknown load state counts as stopped; any other load state as playing.
    if (moviePlayer_->loadState() == pf::MoviePlayerController::LoadStateUnknown) {
        setState(StreamingAudioEngine::Stopped);
    } else {
        ZVLogInfo("正常播放");
        setState(StreamingAudioEngine::Playing);
    }
}
