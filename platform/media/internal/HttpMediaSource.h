// Inside pf_media: feeds a GStreamer appsrc from an http or https URL through pf::HttpConnection,
// so a movie's stream is fetched with the same TLS verification, trusted CAs and redirects as
// every other request. It runs on a thread of its own, answers the demuxer's byte seeks with
// ranged requests, holds back while the appsrc is full, and reports a failed transfer as an error
// of the appsrc (which the pipeline's bus carries to the player). An HTTP live stream (an address
// of a ".m3u8" playlist) is fed as the playlist's segments one after another, the playlist read
// again while it has not ended. A playlist is small text read whole into memory, so it is held
// to kMaxPlaylistBytes (1 MiB, far past any real one): a longer reply fails as a lost connection
// does, and so does a server silent for HttpRequest's default time-out (60 s).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct _GstElement;

namespace pf::media {

class HttpMediaSource {
public:
    static constexpr int64_t kMaxPlaylistBytes = int64_t(1) << 20;

    HttpMediaSource(_GstElement* appsrc, std::string url);
    ~HttpMediaSource();  // stop()
    HttpMediaSource(const HttpMediaSource&) = delete;
    HttpMediaSource& operator=(const HttpMediaSource&) = delete;

    // Ends the transfer; nothing is pushed after it returns.
    void stop();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace pf::media
