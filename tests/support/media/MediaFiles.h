// Audio and video files for tests and benchmarks, made on first use from GStreamer's test sources
// (a sine tone, a moving test picture) and kept for the rest of the process in a temporary folder.
// The same request answers the same file.
//
//   std::string mp3 = pftest::MediaFiles::mp3(2.0);          // 2 s of 440 Hz, 44.1 kHz stereo, 128 kbit/s
//   pf::Data bytes = pftest::MediaFiles::read(mp3);
#pragma once

#include <string>

#include "pf/foundation/Data.h"

namespace pftest {

class MediaFiles {
public:
    // Constant bit rate MP3, 44.1 kHz stereo.
    static std::string mp3(double seconds, int kbps = 128);
    // ADTS AAC (LC), 44.1 kHz stereo.
    static std::string adts(double seconds);
    // M4A (AAC in MP4, the index at the front), 44.1 kHz stereo.
    static std::string m4a(double seconds);
    // 16-bit linear PCM, mono.
    static std::string wav(double seconds, int rate = 22050);
    static std::string aiff(double seconds, int rate = 22050);
    // CAF holding 16-bit little-endian PCM, mono.
    static std::string caf(double seconds, int rate = 22050);
    // 3GP video (H.263, 176 x 144, 10 frames a second, colour bars moving sideways) with an AAC
    // sound track.
    static std::string video(double seconds);
    // An HTTP live stream in a folder of its own: the playlist "live.m3u8" (ended) and its
    // MPEG-TS segments "segment00000.ts"..., each about `segmentSeconds` long (H.264 176 x 144 at
    // 10 frames a second, a moving ball, with an AAC sound track). Answers the playlist's path.
    static std::string liveStream(double seconds, double segmentSeconds = 1.0);
    // Makes such a stream at `playlistPath` (its segments beside it); false on failure.
    static bool makeLiveStream(const std::string& playlistPath, double seconds, double segmentSeconds);
    // Writes the result of a GStreamer launch line ending in "filesink location=%s"; false on failure.
    static bool launch(const std::string& pipelineWithLocation, const std::string& path);

    static pf::Data read(const std::string& path);
    static std::string folder();
    // A copy of the file among the application's own files (its caches in the test's home), the
    // only local files the application's players open.
    static std::string asOwnClip(const std::string& path);
};

}  // namespace pftest
