// Inside pf_media: a reader of one audio file format behind pf::AudioFileStream. The stream hands
// it the file's bytes as they come, in pieces of any size (after a seek, with discontinuity), and
// the reader tells the stream what it found: the stream's properties once, before its first
// packets, then the packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/media/AudioFileStream.h"

namespace pf::media {

// What a reader found out about the stream; what it does not know stays unset.
struct StreamProperties {
    std::optional<AudioStreamDescription> format;
    std::vector<AudioFormatListItem> formatList;
    std::optional<Data> cookie;
    std::optional<uint64_t> byteCount;
    std::optional<uint64_t> packetCount;
    std::optional<int64_t> dataOffset;
    std::optional<uint32_t> upperBound;
    std::optional<uint32_t> maxPacket;
    std::optional<uint32_t> bitRate;
};

// The stream's side: what a reader hands its findings to.
class StreamOutput {
public:
    virtual void announce(StreamProperties properties) = 0;
    // Linear PCM comes without descriptions, a packet being one frame.
    virtual void deliver(const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                         const AudioStreamPacketDescription* descriptions) = 0;
    virtual bool announced() const = 0;

protected:
    ~StreamOutput() = default;
};

class StreamReader {
public:
    explicit StreamReader(StreamOutput& s) : s_(s) {}
    virtual ~StreamReader() = default;
    virtual AudioStatus parse(const uint8_t* bytes, size_t size, bool discontinuity, int64_t fileOffset) = 0;
    virtual AudioStatus finish() = 0;

protected:
    StreamOutput& s_;
};

}  // namespace pf::media
