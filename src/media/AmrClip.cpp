/*
 * Reads and writes voice clips: the magic, then AMR-NB frames. walk checks the magic and steps
 * from frame to frame by each header's frame type, and refuses a cut frame or too many frames.
 * frameCount and decode both build on walk. decode walks once to check the clip and size its
 * output, then again to feed each frame to the opencore decoder. encode cuts PCM into 160-sample
 * blocks for AmrEncoder, and decodeFile reads a whole file, refusing one too large to be a valid
 * clip, before handing it to decode.
 */
#include "media/AmrClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <opencore-amrnb/interf_dec.h>

#include "media/AmrEncoder.h"

namespace {

// AMR-NB payload sizes by frame type (3GPP TS 26.101); 9 to 15 carry no data.
constexpr int kPayload[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};

// Returns false so a check can fail and return in one statement; with a null error nothing is
// recorded.
bool fail(pf::Error* error, int code, const std::string& text) {
    if (error) *error = pf::Error::withDescription(AmrClip::kErrorDomain, code, text);
    return false;
}

// Walks the frames, handing each frame's start to `frame`; false when the clip is damaged.
template <typename Fn>
bool walk(const pf::Data& clip, pf::Error* error, Fn frame) {
    if (clip.length() < AmrClip::kMagicLength || std::memcmp(clip.bytes(), AmrClip::kMagic, AmrClip::kMagicLength) != 0)
        return fail(error, AmrClip::BadMagic, "not an AMR clip");
    size_t pos = AmrClip::kMagicLength;
    size_t frames = 0;
    while (pos < clip.length()) {
        // Counted before the frame's bytes are looked at, so frame 45001 fails even when it is
        // complete.
        if (++frames > AmrClip::kMaxFrames) return fail(error, AmrClip::TooLong, "AMR clip is too long");
        // One header byte plus the payload; frameType masks to 0...15, so the lookup stays in the
        // table (a type with payload 12 gives a 13-byte frame).
        size_t length = 1 + size_t(AmrClip::payloadLength(AmrClip::frameType(clip.bytes()[pos])));
        // Written as a subtraction because pos < clip.length() here, so it cannot wrap, while pos
        // + length could; a clip one byte short of its last frame fails here.
        if (clip.length() - pos < length) return fail(error, AmrClip::TruncatedFrame, "AMR clip ends inside a frame");
        frame(clip.bytes() + pos);
        pos += length;
    }
    return true;
}

}  // namespace

int AmrClip::payloadLength(int frameType) { return frameType >= 0 && frameType < 16 ? kPayload[frameType] : 0; }

pf::Data AmrClip::encode(const std::vector<int16_t>& pcm) {
    pf::Data out(kMagic, kMagicLength);
    AmrEncoder encoder;
    // 200 samples give two frames, the second being 40 samples and 120 zeros; empty PCM gives the
    // magic alone.
    for (size_t i = 0; i < pcm.size(); i += kSamplesPerFrame) {
        int16_t block[kSamplesPerFrame] = {};
        std::memcpy(block, pcm.data() + i, std::min<size_t>(kSamplesPerFrame, pcm.size() - i) * sizeof(int16_t));
        encoder.encodeFrame(block, out);
    }
    return out;
}

std::optional<size_t> AmrClip::frameCount(const pf::Data& clip) {
    size_t n = 0;
    if (!walk(clip, nullptr, [&](const uint8_t*) { ++n; })) return std::nullopt;
    return n;
}

std::optional<std::vector<int16_t>> AmrClip::decode(const pf::Data& clip, pf::Error* error) {
    // Check the whole clip first so a damaged one costs no decoder work and yields nothing.
    std::optional<size_t> frames = frameCount(clip);
    if (!frames) {
        // Walked again only to fill in `error`, which frameCount does not take.
        walk(clip, error, [](const uint8_t*) {});
        return std::nullopt;
    }
    // Zero-filled, sized from the frame count so each frame's decoder output has its 160-sample
    // slot.
    std::vector<int16_t> pcm(*frames * kSamplesPerFrame);
    void* decoder = Decoder_Interface_init();
    if (!decoder) {
        fail(error, Unreadable, "AMR decoder unavailable");
        return std::nullopt;
    }
    size_t index = 0;
    // The result is ignored: the same clip already passed the walk above.
    walk(clip, nullptr, [&](const uint8_t* frame) {
        Decoder_Interface_Decode(decoder, frame, pcm.data() + index * kSamplesPerFrame, 0);
        ++index;
    });
    Decoder_Interface_exit(decoder);
    return pcm;
}

std::optional<std::vector<int16_t>> AmrClip::decodeFile(const std::string& path, pf::Error* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        fail(error, Unreadable, "cannot open AMR clip");
        return std::nullopt;
    }
    // The largest frame is 32 bytes (header plus 31), so a longer file must hold more than
    // kMaxFrames frames; a failed tellg gives -1, which becomes a huge size_t and is refused here
    // too.
    if (size_t(in.tellg()) > kMaxClipBytes) {
        fail(error, TooLong, "AMR clip is too long");
        return std::nullopt;
    }
    in.seekg(0);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(pf::Data::fromString(bytes), error);
}
