// Voice clips from the server and from drafts through the AMR-NB decoder: a damaged clip is an
// error, never a crash, and a clip that decodes gives 160 samples for each frame it counts.
#include "FuzzSupport.h"
#include "media/AmrClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Data clip = fuzz::bytes(data, size);
    auto frames = AmrClip::frameCount(clip);
    pf::Error error;
    auto pcm = AmrClip::decode(clip, &error);
    if (pcm) {
        FUZZ_CHECK(frames);
        FUZZ_CHECK(pcm->size() == *frames * size_t(AmrClip::kSamplesPerFrame));
    }
    return 0;
}
