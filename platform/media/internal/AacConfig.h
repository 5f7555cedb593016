// Inside pf_media: the AAC decoder configuration (AudioSpecificConfig) read from a magic cookie,
// which is either that configuration itself (MP4's codec data) or an MPEG-4 elementary stream
// descriptor holding it (CAF's cookie).
#pragma once

#include <cstdint>
#include <optional>

#include "pf/foundation/Data.h"

namespace pf::media {

struct AacConfig {
    Data audioSpecificConfig;
    int objectType = 0;
    int sampleRate = 0;
    int channels = 0;
    bool heAac = false;           // SBR signalled explicitly
    bool psPresent = false;       // parametric stereo (HE-AAC v2)
    int extensionSampleRate = 0;  // the SBR output rate, when signalled

    static std::optional<AacConfig> parse(const Data& cookie);
};

}  // namespace pf::media
