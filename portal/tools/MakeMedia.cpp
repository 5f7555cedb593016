// Makes the portal's sample media in portal/seed/static/media/ from GStreamer's test sources and
// our own AMR encoder: an MP3 song, an AMR voice clip, an M4A radio piece, a WAV sound, a
// short 3GP video (also as clip.mp4) and a live broadcast as an HTTP live stream ("live/"); and
// the pictures the server draws: the videos' stills and the finals' cover (pictures/), the video
// tool's column tiles and tab icons, and the home's tool pictures (their art from
// portal/tools/art/ with the name the home gives each tool). Run through
// scripts/make-portal-media; the files are kept in the repository.
//
//   make_portal_media <folder>            everything
//   make_portal_media <folder> pictures   only the pictures
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "media/AmrClip.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"
#include "portal/ToolPicture.h"
#include "portal/VideoToolPictures.h"
#include "support/media/MediaFiles.h"

namespace {

// A short tune at 8000 Hz: each note a sine with a soft start and end.
std::vector<int16_t> tune() {
    const double notes[] = {523.25, 659.25, 783.99, 659.25, 587.33, 698.46,
                            880.0,  783.99, 659.25, 523.25, 587.33, 523.25};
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

// A tile of the video tool's grid (120 x 85 points at scale 2), as the server draws them: the
// column's picture over the top, its name on a white strip below, a thin frame round it.
bool makeTile(const std::string& picture, const std::string& name, const std::string& path) {
    auto image = pf::Image::fromFile(picture, 1);
    if (!image) return false;
    auto ctx = pf::GraphicsContext::imageContext({120, 85}, 2);
    ctx->beginPath();
    ctx->addRoundedRect({0, 0, 120, 85}, 6);
    ctx->clip();
    ctx->setFillColor(pf::Color::white());
    ctx->fillRect({0, 0, 120, 85});
    // The picture fills the top, cut to its width.
    const pf::Size size = image->size();
    const float scale = std::max(120 / size.width, 54 / size.height);
    const pf::Size drawn{size.width * scale, size.height * scale};
    ctx->save();
    ctx->clipToRect({0, 0, 120, 54});
    ctx->drawImage(*image, {(120 - drawn.width) / 2, (54 - drawn.height) / 2, drawn.width, drawn.height});
    ctx->restore();
    const pf::Font font = pf::Font::systemFont(13);
    const float h = pf::TextLayout::sizeOfString(name, font, 112).height;
    pf::TextLayout::drawString(*ctx, name, font, pf::Color::rgb(34, 34, 34), {4, 54 + (31 - h) / 2, 112, h},
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Center);
    ctx->setStrokeColor(pf::Color::rgb(213, 219, 225));
    ctx->setLineWidth(1);
    ctx->beginPath();
    ctx->addRoundedRect({0.5f, 0.5f, 119, 84}, 6);
    ctx->strokePath();
    auto png = pf::GraphicsContext::takeImage(std::move(ctx))->pngData();
    if (!png) return false;
    std::ofstream(path, std::ios::binary) << png->toString();
    return true;
}

// The home's tool pictures: each tool of the home seed that names a picture under
// "/static/tools/" gets it drawn from its art and its name.
bool makeToolPictures(const std::string& stat) {
    const std::string seed = stat + "/..", art = seed + "/../tools/art";
    std::ifstream in(seed + "/home.json");
    std::stringstream text;
    text << in.rdbuf();
    const pf::Value home = pf::Json::parse(text.str()).value_or(pf::Value());
    const pf::Array* tools = home["tools"].asArray();
    if (!tools) return false;
    bool ok = true;
    for (const auto& tool : *tools) {
        const std::string picture = tool["gameAssistantImageUrl"].stringValue();
        if (picture.rfind("/static/tools/", 0) != 0) continue;
        const std::string file = picture.substr(std::string("/static/tools/").size());
        auto image = pf::Image::fromFile(art + "/" + file, 1);
        auto png = image ? portal::ToolPicture::draw(*image, tool["name"].stringValue()) : std::nullopt;
        if (png) std::ofstream(stat + "/tools/" + file, std::ios::binary) << png->toString();
        std::printf("%s %s/tools/%s\n", png ? "made" : "FAILED", stat.c_str(), file.c_str());
        ok &= png.has_value();
    }
    return ok;
}

bool writePicture(const std::optional<pf::Data>& png, const std::string& path) {
    if (png) std::ofstream(path, std::ios::binary) << png->toString();
    std::printf("%s %s\n", png ? "made" : "FAILED", path.c_str());
    return png.has_value();
}

// The videos' stills and the finals' cover, before the tiles that are cut from the stills.
bool makeVideoPictures(const std::string& stat) {
    bool ok = true;
    for (int n = 1; n <= portal::VideoToolPictures::kStills; ++n)
        ok &= writePicture(portal::VideoToolPictures::still(n), stat + "/pictures/p" + std::to_string(n) + ".png");
    return ok & writePicture(portal::VideoToolPictures::finalsCover(), stat + "/pictures/cover_finals.png");
}

// The columns screen's tiles carry their names, the only place a column's name shows there; a
// child column's tab prints its name under its icon, so its icon carries none.
bool makeTiles(const std::string& stat) {
    std::filesystem::create_directories(stat + "/tools/columns");
    const struct {
        const char* column;
        const char* picture;
        const char* name;  // none for a tab
    } tiles[] = {
        {"v1", "p5", "比赛集锦"}, {"v2", "p3", "教学视频"}, {"v3", "p7", "娱乐时刻"}, {"v1-1", "p1", nullptr},
        {"v1-2", "p2", nullptr},  {"v1-3", "p3", nullptr},  {"v1-4", "p4", nullptr},  {"v1-5", "p8", nullptr},
        {"v1-6", "p6", nullptr},  {"v2-1", "p7", nullptr},  {"v2-2", "p5", nullptr},  {"v3-1", "p8", nullptr},
    };
    bool ok = true;
    for (const auto& t : tiles) {
        const std::string picture = stat + "/pictures/" + t.picture + ".png";
        const std::string path = stat + "/tools/columns/" + t.column + ".png";
        if (t.name) {
            const bool made = makeTile(picture, t.name, path);
            std::printf("%s %s\n", made ? "made" : "FAILED", path.c_str());
            ok &= made;
        } else {
            auto still = pf::Image::fromFile(picture, portal::VideoToolPictures::kScale);
            ok &= writePicture(still ? portal::VideoToolPictures::tabIcon(*still) : std::nullopt, path);
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "pictures")) {
        std::fprintf(stderr, "usage: %s <folder> [pictures]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The column tiles and tool pictures, in the static folder above the media.
    const std::string stat = dir + "/..";
    if (argc == 3) return makeVideoPictures(stat) && makeTiles(stat) && makeToolPictures(stat) ? 0 : 1;
    bool ok = true;
    ok &= make("song",
               "audiotestsrc num-buffers=345 samplesperbuffer=1024 freq=392 volume=0.4"
               " ! audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate cbr=true bitrate=128"
               " ! filesink location=%s",
               dir + "/song.mp3");
    ok &= make("radio",
               "audiotestsrc num-buffers=345 samplesperbuffer=1024 freq=523 volume=0.4"
               " ! audio/x-raw,rate=44100,channels=2 ! avenc_aac bitrate=64000 ! mp4mux faststart=true"
               " ! filesink location=%s",
               dir + "/radio.m4a");
    ok &= make("sound",
               "audiotestsrc num-buffers=150 samplesperbuffer=160 freq=440 volume=0.4"
               " ! audio/x-raw,format=S16LE,rate=8000,channels=1 ! wavenc ! filesink location=%s",
               dir + "/sound.wav");
    ok &= make("video",
               "3gppmux name=mux faststart=true ! filesink location=%s"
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
    // A live broadcast as an HTTP live stream: a playlist and its segments in "live/".
    std::filesystem::create_directories(dir + "/live");
    const bool live = pftest::MediaFiles::makeLiveStream(dir + "/live/live.m3u8", 12.0, 2.0);
    std::printf("%s %s/live/live.m3u8\n", live ? "made" : "FAILED", dir.c_str());
    ok &= live;
    // The videos' pictures, the video tool's column tiles and tab icons; the tool pictures.
    ok &= makeVideoPictures(stat);
    ok &= makeTiles(stat);
    ok &= makeToolPictures(stat);
    const pf::Data clip = AmrClip::encode(tune());
    std::ofstream(dir + "/voice.amr", std::ios::binary) << clip.toString();
    std::printf("made %s/voice.amr\n", dir.c_str());
    return ok ? 0 : 1;
}
