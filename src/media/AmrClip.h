// The voice clip format: the single-channel AMR storage format, the magic "#!AMR\n" followed by
// AMR-NB frames (one header byte, frame type in bits 3-6, then the payload), each frame 20 ms of
// 8000 Hz mono speech. Our clips are written in mode MR475 (13 bytes a frame); reading accepts
// every frame type.
//
//   pf::Data clip = AmrClip::encode(pcm);            // pcm: 16-bit samples at 8000 Hz
//   std::optional<std::vector<int16_t>> back = AmrClip::decode(clip, &error);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"

class AmrClip {
public:
    static constexpr const char* kMagic = "#!AMR\n";
    static constexpr size_t kMagicLength = 6;
    static constexpr int kSampleRate = 8000;
    static constexpr int kSamplesPerFrame = 160;
    static constexpr const char* kErrorDomain = "AmrClip";
    enum ErrorCode : int { BadMagic = 1, TruncatedFrame = 2, Unreadable = 3, TooLong = 4 };

    // The longest clip decoded: fifteen minutes. Counted in frames before anything is decoded or
    // allocated, since a frame can be one byte (no data) and still stands for 160 samples; a
    // file longer than the largest such clip is refused before it is read.
    static constexpr size_t kMaxFrames = 45000;
    static constexpr size_t kMaxClipBytes = kMagicLength + kMaxFrames * 32;

    // Payload bytes of a frame type (0...15), without the header byte.
    static int payloadLength(int frameType);
    static int frameType(uint8_t header) { return (header >> 3) & 15; }

    // The whole clip; a trailing part shorter than 160 samples is padded with silence.
    static pf::Data encode(const std::vector<int16_t>& pcm);
    // The clip's frames as PCM (160 samples a frame). Fails on a missing magic, a cut frame or
    // more than kMaxFrames frames.
    static std::optional<std::vector<int16_t>> decode(const pf::Data& clip, pf::Error* error = nullptr);
    static std::optional<std::vector<int16_t>> decodeFile(const std::string& path, pf::Error* error = nullptr);
    // Frames in a clip, after checking it as decode() does; nullopt for a damaged clip.
    static std::optional<size_t> frameCount(const pf::Data& clip);
};
