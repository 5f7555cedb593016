// Writes the seeds that only our own code can make into fuzz/corpus/: keyed archives of every
// coding class (empty, and built from the portal's sample users where the class reads replies),
// AMR clips from our encoder, JPEG pictures from our encoder, and a few frames of encoded sound
// (MP3, ADTS, M4A) from GStreamer's encoders. Run by hand after adding a coding class:
// build-dir/fuzz/fuzz_seeds <repository>/fuzz/corpus <repository>/portal/seed
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gst/gst.h>

#include "media/AmrClip.h"
#include "model/JVResponseObject.h"
#include "model/ModelRegistration.h"
#include "people/PeopleRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Coding.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/graphics/Image.h"
#include "share/ShareRegistration.h"

namespace fs = std::filesystem;

namespace {
std::string gCorpus;

// The file a GStreamer launch line writes; empty when it cannot run.
pf::Data launched(const std::string& pipeline) {
    const std::string path = (fs::temp_directory_path() / "fuzz-seed-sound").string();
    GError* error = nullptr;
    GstElement* p = gst_parse_launch((pipeline + " ! filesink location=" + path).c_str(), &error);
    if (!p) {
        if (error) g_error_free(error);
        return {};
    }
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    GstMessage* m =
        gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    auto data = ok ? pf::FileManager::readFile(path) : std::nullopt;
    fs::remove(path);
    return data ? *data : pf::Data();
}

void put(const std::string& target, const pf::Data& data) {
    if (data.empty()) return;
    fs::create_directories(fs::path(gCorpus) / target);
    std::string name = "seed-" + pf::Crypto::md5Hex(data).substr(0, 16);
    std::ofstream out(fs::path(gCorpus) / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.bytes()), std::streamsize(data.size()));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <fuzz/corpus> <portal/seed>\n");
        return 2;
    }
    gCorpus = argv[1];
    registerModelClasses();
    registerPeopleClasses();
    registerShareClasses();
    auto users = pf::Json::parse(*pf::FileManager::readFile(std::string(argv[2]) + "/users.json"));

    // Keyed archives.
    put("keyed_archive", pf::KeyedArchiver::archivedData(pf::Value(pf::Array{0, 1048576, 2097152})));
    put("keyed_archive", pf::KeyedArchiver::archivedData(pf::Value(
                             pf::Dictionary{{"a", "文字"}, {"b", 2.5}, {"c", pf::Value(pf::Data("\x01\x02", 2))}})));
    for (const auto& name : pf::ClassRegistry::allNames()) {
        if (!pf::Coding::isCodingClass(name)) continue;
        if (auto object = pf::ClassRegistry::create(name))
            put("keyed_archive", pf::KeyedArchiver::archivedData(pf::Value(object)));
        if (!JVResponseObject::conforms(name) || !users || !users->isArray()) continue;
        pf::Array built;
        for (const auto& user : *users->asArray())
            if (auto object = JVResponseObject::objectOfClass(name, user)) built.push_back(pf::Value(object));
        put("keyed_archive", pf::KeyedArchiver::archivedData(pf::Value(built)));
    }

    // AMR clips: a tone, and silence.
    std::vector<int16_t> tone(8000 / 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i) * 0.2));
    put("amr_clip", AmrClip::encode(tone));
    put("amr_clip", AmrClip::encode(std::vector<int16_t>(160 * 3)));

    // JPEG pictures.
    for (int side : {1, 7, 33}) {
        auto image = pf::Image::filled({float(side), float(side)}, 1, 200, 40, 40, 255);
        if (auto jpeg = image->jpegData(0.7f)) put("image", *jpeg);
    }
    // Encoded sound, a few frames each. The first byte picks how the audio file stream is fed
    // (fuzz/audio_file.cpp): 0x18 in pieces of 2048 bytes, 0x98 in pieces of 7 and then a seek.
    gst_init(nullptr, nullptr);
    const std::string sine = "audiotestsrc num-buffers=4 samplesperbuffer=1152 ! audio/x-raw,rate=22050,channels=1";
    const pf::Data mp3 = launched(sine + " ! lamemp3enc target=bitrate cbr=true bitrate=32");
    pf::Data tagged = pf::Data::fromString(std::string("ID3\x04\0\0\0\0\0\x0a", 10) + std::string(10, '\0'));
    tagged.append(mp3);
    const pf::Data adts = launched(sine + " ! avenc_aac bitrate=32000 ! aacparse ! audio/mpeg,stream-format=adts");
    const pf::Data m4a = launched(sine + " ! avenc_aac bitrate=32000 ! mp4mux faststart=true");
    for (const pf::Data* sound : std::initializer_list<const pf::Data*>{&mp3, &tagged, &adts, &m4a}) {
        if (sound->empty() || (sound == &tagged && mp3.empty())) continue;
        for (uint8_t choice : {0x18, 0x98}) {
            pf::Data seed(&choice, 1);
            seed.append(*sound);
            put("audio_file", seed);
        }
    }
    std::printf("seeds written to %s\n", gCorpus.c_str());
    return 0;
}
