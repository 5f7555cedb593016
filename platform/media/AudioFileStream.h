// An audio file stream parser: the bytes of an audio file go in as they arrive, in pieces of any
// size, and come out as the stream's properties (its format, where the audio data starts, how
// long it is) and as packets with their descriptions, each call on the thread that parses.
//
//   auto parser = pf::AudioFileStream::open(onProperty, onPackets, pf::AudioFileType::MP3, &status);
//   parser->parseBytes(chunk.data(), chunk.size());      // calls back with what the chunk completed
//   ...
//   parser->finish();                                     // end of the data: the last packets
//
// The format is told from the first bytes (MP3, ADTS AAC, M4A/MP4, WAV, AIFF, CAF, AMR); the
// hint decides only when the bytes say nothing. MP3, ADTS, MP4, WAV and AIFF go through
// GStreamer's parsers and demuxers; CAF and AMR through our own readers. A property that the
// format does not carry answers AudioError::UnsupportedProperty, and callers fall back.
// Compressed packets come with descriptions; linear PCM comes as plain bytes (no descriptions,
// a packet being one frame).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/media/AudioTypes.h"

namespace pf {

struct AudioFormatListItem {
    AudioStreamDescription format;
    uint32_t channelLayoutTag = 0;
};

class AudioFileStream {
public:
    enum Property : uint32_t {
        ReadyToProducePackets = fourCC("redy"),
        FileFormat = fourCC("ffmt"),
        DataFormat = fourCC("dfmt"),
        FormatList = fourCC("flst"),
        MagicCookieData = fourCC("mgic"),
        AudioDataByteCount = fourCC("bcnt"),
        AudioDataPacketCount = fourCC("pcnt"),
        MaximumPacketSize = fourCC("psze"),
        DataOffset = fourCC("doff"),
        PacketSizeUpperBound = fourCC("pkub"),
        BitRate = fourCC("brat"),
    };
    enum ParseFlags : uint32_t { Discontinuity = 1 };

    using PropertyListener = std::function<void(AudioFileStream&, uint32_t property)>;
    using PacketsListener =
        std::function<void(AudioFileStream&, const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                           const AudioStreamPacketDescription* descriptions)>;

    // The file type code of a file extension ("mp3", "m4a", "caf" ...), nothing when unknown.
    static std::optional<uint32_t> fileTypeForExtension(const std::string& extension);

    static std::unique_ptr<AudioFileStream> open(PropertyListener onProperty, PacketsListener onPackets,
                                                 uint32_t fileTypeHint, AudioStatus* status = nullptr);
    ~AudioFileStream();
    AudioFileStream(const AudioFileStream&) = delete;
    AudioFileStream& operator=(const AudioFileStream&) = delete;

    // Parses the next bytes of the file. With Discontinuity the bytes do not follow the previous
    // ones (a seek): the parser drops what it held and finds the next packet; `fileOffset` is
    // where in the file they start, when known.
    AudioStatus parseBytes(const uint8_t* bytes, size_t size, uint32_t flags = 0, int64_t fileOffset = -1);
    // No more bytes come: hands over what is left. Further bytes are refused, unless they come
    // with Discontinuity (a seek back into the file).
    AudioStatus finish();
    // Stops parsing for good; later calls answer an error. Also done by the destructor.
    AudioStatus close();

    bool readyToProducePackets() const;
    uint32_t fileFormat() const;  // the file type found (or the hint); 0 before any bytes
    AudioStatus dataFormat(AudioStreamDescription* out) const;
    AudioStatus formatList(std::vector<AudioFormatListItem>* out) const;
    AudioStatus magicCookie(Data* out) const;
    AudioStatus audioDataByteCount(uint64_t* out) const;
    AudioStatus audioDataPacketCount(uint64_t* out) const;
    AudioStatus dataOffset(int64_t* out) const;
    AudioStatus packetSizeUpperBound(uint32_t* out) const;
    AudioStatus maximumPacketSize(uint32_t* out) const;
    AudioStatus bitRate(uint32_t* out) const;
    // Where packet `packet` starts, counted from the start of the audio data; an estimate for
    // formats whose packets differ in size.
    AudioStatus byteOffsetOfPacket(int64_t packet, int64_t* byteOffset, bool* isEstimate) const;

    struct Impl;

private:
    AudioFileStream();
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
