/*
 * Makes each test media file on first request and remembers its path under a key built from its
 * kind and parameters, so a repeat request returns the same file without remaking it. Most formats
 * run a GStreamer launch line through launch() into a filesink. The CAF file is written byte by
 * byte, and a live stream gets a folder of its own. One mutex guards both the remembered paths and
 * the making.
 */
#include "support/media/MediaFiles.h"

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include <gst/gst.h>

#include "support/base/TempDir.h"

namespace pftest {

namespace {

// Held for the whole making of a file, so files are made one at a time across all kinds and two
// threads asking for the same file get one copy.
std::mutex mutex;
// Maps each request key to the file or playlist already made; a failed making leaves no entry, so
// the next request tries again.
std::map<std::string, std::string> made;

// Made on first use and never destroyed, so its destructor does not run while the process exits.
TempDir& dir() {
    static TempDir* d = new TempDir("pfmedia");
    return *d;
}

// Enough buffers to cover `seconds`, rounded up: 2 s at 44100 Hz in buffers of 1152 is (88200 +
// 1151) / 1152 = 77 buffers.
std::string buffers(double seconds, int samplesPerBuffer, int rate) {
    long total = std::lround(seconds * rate);
    return "num-buffers=" + std::to_string((total + samplesPerBuffer - 1) / samplesPerBuffer) +
           " samplesperbuffer=" + std::to_string(samplesPerBuffer);
}

// Seconds are kept to the millisecond: key("tone-mp3", 2.0, 128) is "tone-mp3-2.000-128", which is
// also the file's base name.
std::string key(const char* kind, double seconds, int value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s-%.3f-%d", kind, seconds, value);
    return text;
}

template <class Make>
std::string once(const std::string& name, const char* extension, Make make) {
    std::lock_guard lock(mutex);
    if (auto it = made.find(name); it != made.end()) return it->second;
    std::string path = dir().file(name + "." + extension);
    if (!make(path)) {
        std::fprintf(stderr, "could not make %s\n", path.c_str());
        return {};
    }
    made[name] = path;
    return path;
}

// Big-endian writers: put16(s, 0x1234) appends 0x12 then 0x34, and the wider ones write their high
// half first.
void put16(std::string& s, uint16_t v) {
    s.push_back(char(v >> 8));
    s.push_back(char(v));
}
void put32(std::string& s, uint32_t v) {
    put16(s, uint16_t(v >> 16));
    put16(s, uint16_t(v));
}
void put64(std::string& s, uint64_t v) {
    put32(s, uint32_t(v >> 32));
    put32(s, uint32_t(v));
}

}  // namespace

bool MediaFiles::launch(const std::string& pipeline, const std::string& path) {
    gst_init(nullptr, nullptr);
    char line[2048];
    // The pipeline text is itself the format, so its one %s takes the path and any other percent
    // sign must be written as %%.
    std::snprintf(line, sizeof line, pipeline.c_str(), path.c_str());
    GError* error = nullptr;
    GstElement* p = gst_parse_launch(line, &error);
    // A missing pipeline or any reported parse error fails the launch.
    if (!p || error) {
        if (error) {
            std::fprintf(stderr, "%s: %s\n", line, error->message);
            g_error_free(error);
        }
        return false;
    }
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    // Blocks up to 60 s for the end of the stream or an error; a timeout prints nothing and counts
    // as failure.
    GstMessage* m =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m && !ok) {
        GError* e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        std::fprintf(stderr, "%s: %s\n", line, e ? e->message : "error");
        if (e) g_error_free(e);
    }
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    return ok;
}

std::string MediaFiles::mp3(double seconds, int kbps) {
    return once(key("tone-mp3", seconds, kbps), "mp3", [&](const std::string& path) {
        return launch("audiotestsrc " + buffers(seconds, 1152, 44100) +
                          " ! audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate cbr=true bitrate=" +
                          std::to_string(kbps) + " ! filesink location=%s",
                      path);
    });
}

std::string MediaFiles::adts(double seconds) {
    return once(key("tone-adts", seconds, 0), "aac", [&](const std::string& path) {
        return launch("audiotestsrc " + buffers(seconds, 1024, 44100) +
                          " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac ! aacparse ! audio/mpeg,stream-format=adts"
                          " ! filesink location=%s",
                      path);
    });
}

std::string MediaFiles::m4a(double seconds) {
    return once(key("tone-m4a", seconds, 0), "m4a", [&](const std::string& path) {
        return launch(
            "audiotestsrc " + buffers(seconds, 1024, 44100) +
                " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac ! mp4mux faststart=true ! filesink location=%s",
            path);
    });
}

std::string MediaFiles::wav(double seconds, int rate) {
    return once(key("tone-wav", seconds, rate), "wav", [&](const std::string& path) {
        return launch("audiotestsrc " + buffers(seconds, 441, rate) + " ! audio/x-raw,format=S16LE,channels=1,rate=" +
                          std::to_string(rate) + " ! wavenc ! filesink location=%s",
                      path);
    });
}

std::string MediaFiles::aiff(double seconds, int rate) {
    return once(key("tone-aiff", seconds, rate), "aiff", [&](const std::string& path) {
        return launch("audiotestsrc " + buffers(seconds, 441, rate) + " ! audio/x-raw,format=S16BE,channels=1,rate=" +
                          std::to_string(rate) + " ! avmux_aiff ! filesink location=%s",
                      path);
    });
}

std::string MediaFiles::caf(double seconds, int rate) {
    // Built by hand rather than through GStreamer: the header, a desc chunk and a data chunk.
    return once(key("tone-caf", seconds, rate), "caf", [&](const std::string& path) {
        const long frames = std::lround(seconds * rate);
        std::string s = "caff";
        put16(s, 1);
        put16(s, 0);
        s += "desc";
        // 32 is the size of the desc body that follows: the 8-byte rate, the 4-byte format tag and
        // five 4-byte fields.
        put64(s, 32);
        double r = rate;
        uint64_t bits;
        std::memcpy(&bits, &r, 8);
        put64(s, bits);
        s += "lpcm";
        put32(s, 2);   // little-endian integers
        put32(s, 2);   // bytes per packet
        put32(s, 1);   // frames per packet
        put32(s, 1);   // channels
        put32(s, 16);  // bits
        s += "data";
        // The 4-byte edit count plus 2 bytes for each mono frame.
        put64(s, uint64_t(4 + frames * 2));
        put32(s, 0);  // edit count
        for (long i = 0; i < frames; ++i) {
            // A 440 Hz sine with peak 8000, written low byte first to match the little-endian flag
            // above.
            int16_t v = int16_t(std::lround(8000 * std::sin(2 * M_PI * 440 * double(i) / rate)));
            s.push_back(char(v & 0xFF));
            s.push_back(char((uint16_t(v) >> 8) & 0xFF));
        }
        std::ofstream out(path, std::ios::binary);
        out << s;
        return bool(out);
    });
}

std::string MediaFiles::video(double seconds) {
    return once(key("video-3gp", seconds, 0), "3gp", [&](const std::string& path) {
        const int frames = int(std::lround(seconds * 10));
        // Both branches feed the muxer named mux, each through its own queue.
        return launch(
            "3gppmux name=mux faststart=true ! filesink location=%s "
            "videotestsrc num-buffers=" +
                std::to_string(frames) +
                " pattern=smpte horizontal-speed=6 ! video/x-raw,width=176,height=144,framerate=10/1 "
                "! avenc_h263 ! queue ! mux. "
                "audiotestsrc " +
                buffers(seconds, 1024, 44100) + " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac ! queue ! mux.",
            path);
    });
}

// The doubled %% in the segment name becomes %05d once launch formats the line, leaving hlssink2
// to number the segments; target-duration is segmentSeconds rounded up, so 1.5 s gives 2.
bool MediaFiles::makeLiveStream(const std::string& playlistPath, double seconds, double segmentSeconds) {
    const auto slash = playlistPath.rfind('/');
    // Segments go beside the playlist, or into the working folder when the path has no slash.
    const std::string folder = slash == std::string::npos ? "." : playlistPath.substr(0, slash);
    const int frames = int(std::lround(seconds * 10));
    // Frames per segment at 10 frames a second, at least 1: 1.0 s gives 10, and 0.04 s rounds to 0
    // and becomes 1.
    const int gop = std::max(1, int(std::lround(segmentSeconds * 10)));
    // A key frame starts every segment, so each one plays on its own after the one before.
    return launch("videotestsrc num-buffers=" + std::to_string(frames) +
                      " pattern=ball ! video/x-raw,width=176,height=144,framerate=10/1"
                      " ! openh264enc gop-size=" +
                      std::to_string(gop) +
                      " ! h264parse ! hls.video "
                      "audiotestsrc " +
                      buffers(seconds, 1024, 44100) +
                      " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac ! aacparse ! hls.audio "
                      "hlssink2 name=hls playlist-length=0 max-files=0 target-duration=" +
                      std::to_string(int(std::ceil(segmentSeconds))) + " location=" + folder +
                      "/segment%%05d.ts playlist-location=%s",
                  playlistPath);
}

std::string MediaFiles::liveStream(double seconds, double segmentSeconds) {
    std::lock_guard lock(mutex);
    // The segment length enters the key in milliseconds: liveStream(4, 1.0) uses
    // "live-4.000-1000", which also names its folder.
    const std::string name = key("live", seconds, int(std::lround(segmentSeconds * 1000)));
    if (auto it = made.find(name); it != made.end()) return it->second;
    const std::string folder = dir().file(name);
    // This overload throws when the folder cannot be made, instead of answering an empty path.
    std::filesystem::create_directories(folder);
    const std::string playlist = folder + "/live.m3u8";
    if (!makeLiveStream(playlist, seconds, segmentSeconds)) {
        std::fprintf(stderr, "could not make %s\n", playlist.c_str());
        return {};
    }
    made[name] = playlist;
    return playlist;
}

pf::Data MediaFiles::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a missing or unreadable file gives empty data.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pf::Data(std::move(bytes));
}

std::string MediaFiles::folder() { return dir().path(); }

}  // namespace pftest

namespace pftest {

std::string MediaFiles::asOwnClip(const std::string& path) {
    const std::string folder = pf::joinPath(pf::Sandbox::cachesPath(), "TestClips");
    pf::FileManager::createDirectory(folder);
    // Named by what follows the last slash, or the whole path if there is none; an existing copy
    // is kept, so sources with the same base name share one copy.
    const std::string copy = pf::joinPath(folder, path.substr(path.find_last_of('/') + 1));
    if (!pf::FileManager::isFile(copy)) pf::FileManager::writeFile(copy, read(path));
    return copy;
}

}  // namespace pftest
