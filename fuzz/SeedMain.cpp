// Writes the seeds that only our own code can make into fuzz/corpus/: keyed archives of every
// coding class (empty, and built from the portal's sample users where the class reads replies),
// AMR clips from our encoder, and JPEG pictures from our encoder. Run by hand after adding a
// coding class: build-dir/fuzz/fuzz_seeds <repository>/fuzz/corpus
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    std::printf("seeds written to %s\n", gCorpus.c_str());
    return 0;
}
