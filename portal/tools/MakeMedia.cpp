// Makes the portal's sample media in portal/seed/static/media/ from GStreamer's test sources and
// our own AMR encoder: an MP3 song, an AMR voice clip, an M4A radio piece, a WAV sound and a
// short 3GP video (also as clip.mp4). Run through scripts/make-portal-media; the files are kept
// in the repository.
//
//   make_portal_media <folder>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "media/AmrClip.h"
#include "support/media/MediaFiles.h"

namespace {

// A short tune at 8000 Hz: each note a sine with a soft start and end.
std::vector<int16_t> tune() {
    const double notes[] = {523.25, 659.25, 783.99, 659.25, 587.33, 698.46, 880.0, 783.99,
                            659.25, 523.25, 587.33, 523.25};
    const int perNote = 8000 / 3;
    std::vector<int16_t> pcm;
    for (double f : notes) {
        for (int i = 0; i < perNote; ++i) {
            const double t = double(i) / 8000;
            const double envelope = std::min(1.0, std::min(i, perNote - i) / 400.0);
            pcm.push_back(int16_t(7000 * envelope * std::sin(2 * M_PI * f * t)));
        }
    }
    return pcm;
}

bool make(const std::string& what, const std::string& pipeline, const std::string& path) {
    const bool ok = pftest::MediaFiles::launch(pipeline, path);
    std::printf("%s %s\n", ok ? "made" : "FAILED", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    ok &= make("song", "audiotestsrc num-buffers=345 samplesperbuffer=1024 freq=392 volume=0.4"
                       " ! audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate cbr=true bitrate=128"
                       " ! filesink location=%s",
               dir + "/song.mp3");
    ok &= make("radio", "audiotestsrc num-buffers=345 samplesperbuffer=1024 freq=523 volume=0.4"
                        " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac bitrate=64000 ! mp4mux faststart=true"
                        " ! filesink location=%s",
               dir + "/radio.m4a");
    ok &= make("sound", "audiotestsrc num-buffers=150 samplesperbuffer=160 freq=440 volume=0.4"
                        " ! audio/x-raw,format=S16LE,rate=8000,channels=1 ! wavenc ! filesink location=%s",
               dir + "/sound.wav");
    ok &= make("video", "3gppmux name=mux faststart=true ! filesink location=%s"
                        " videotestsrc num-buffers=50 pattern=smpte horizontal-speed=6"
                        " ! video/x-raw,width=176,height=144,framerate=10/1 ! avenc_h263 ! queue ! mux."
                        " audiotestsrc num-buffers=216 samplesperbuffer=1024 freq=330 volume=0.3"
                        " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac ! queue ! mux.",
               dir + "/clip.3gp");
    // The same clip under the name video infos give it; players look at the bytes, not the name.
    if (ok) {
        std::ifstream in(dir + "/clip.3gp", std::ios::binary);
        std::ofstream(dir + "/clip.mp4", std::ios::binary) << in.rdbuf();
        std::printf("made %s/clip.mp4\n", dir.c_str());
    }
    const pf::Data clip = AmrClip::encode(tune());
    std::ofstream(dir + "/voice.amr", std::ios::binary) << clip.toString();
    std::printf("made %s/voice.amr\n", dir.c_str());
    return ok ? 0 : 1;
}
