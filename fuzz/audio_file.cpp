// Sound files from the server, from drafts and from the player's cache through the audio file
// stream: WAV and AIFF heads, CAF chunks and packet tables, MP4 boxes, ADTS and MP3 frames and
// AMR clips, the kind taken from the bytes. A first byte picks the hint, the size of the pieces
// the file arrives in and whether a jump back into the file follows, as a seek does; the rest
// is the file. A hostile file is an error or no packets, never a crash or a hang; every packet
// lies inside the bytes handed over; linear PCM comes in whole frames; a magic cookie goes
// through the reader the output queue uses for it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "pf/media/AudioFileStream.h"
#include "pf/media/internal/AacConfig.h"

namespace {

constexpr uint32_t kHints[] = {0,
                               pf::AudioFileType::MP3,
                               pf::AudioFileType::AAC_ADTS,
                               pf::AudioFileType::M4A,
                               pf::AudioFileType::WAVE,
                               pf::AudioFileType::AIFF,
                               pf::AudioFileType::CAF,
                               pf::AudioFileType::AMR};
constexpr size_t kPieces[] = {1, 7, 512, 2048, 4096, SIZE_MAX};

void checkPackets(pf::AudioFileStream& stream, const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                  const pf::AudioStreamPacketDescription* descriptions) {
    FUZZ_CHECK(stream.readyToProducePackets());
    pf::AudioStreamDescription format;
    FUZZ_CHECK(stream.dataFormat(&format) == pf::AudioError::None);
    FUZZ_CHECK(std::isfinite(format.sampleRate));
    FUZZ_CHECK(numberBytes > 0);
    volatile uint8_t touch = bytes[0] ^ bytes[numberBytes - 1];
    (void)touch;
    if (!descriptions) {
        FUZZ_CHECK(format.bytesPerFrame > 0);
        FUZZ_CHECK(numberBytes % format.bytesPerFrame == 0);
        FUZZ_CHECK(numberPackets == numberBytes / format.bytesPerFrame);
        return;
    }
    FUZZ_CHECK(numberPackets > 0);
    for (uint32_t i = 0; i < numberPackets; ++i) {
        const pf::AudioStreamPacketDescription& d = descriptions[i];
        FUZZ_CHECK(d.startOffset >= 0);
        FUZZ_CHECK(uint64_t(d.startOffset) + d.dataByteSize <= numberBytes);
    }
}

void readWhatWasFound(pf::AudioFileStream& stream) {
    pf::Data cookie;
    if (stream.magicCookie(&cookie) == pf::AudioError::None) pf::media::AacConfig::parse(cookie);
    std::vector<pf::AudioFormatListItem> formats;
    if (stream.formatList(&formats) == pf::AudioError::None) FUZZ_CHECK(!formats.empty());
    for (int64_t packet : {int64_t(0), int64_t(1), int64_t(1) << 20}) {
        int64_t offset = 0;
        bool estimate = false;
        if (stream.byteOffsetOfPacket(packet, &offset, &estimate) == pf::AudioError::None) FUZZ_CHECK(offset >= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const uint8_t choice = in.take();
    const uint32_t hint = kHints[choice % std::size(kHints)];
    const size_t piece = kPieces[(choice >> 3) % std::size(kPieces)];
    const bool seek = choice & 0x80;

    auto stream = pf::AudioFileStream::open(nullptr, checkPackets, hint);
    FUZZ_CHECK(stream);
    pf::AudioStatus status = pf::AudioError::None;
    for (size_t at = 0; at < in.size && status == pf::AudioError::None; at += std::min(piece, in.size - at))
        status = stream->parseBytes(in.data + at, std::min(piece, in.size - at));
    if (status == pf::AudioError::None) stream->finish();
    if (seek && in.size > 1) {
        const size_t middle = in.size / 2;
        if (stream->parseBytes(in.data + middle, in.size - middle, pf::AudioFileStream::Discontinuity,
                               int64_t(middle)) == pf::AudioError::None)
            stream->finish();
    }
    readWhatWasFound(*stream);
    return 0;
}
