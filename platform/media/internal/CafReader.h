// Inside pf_media: the reader of Core Audio Format files behind pf::AudioFileStream, our own.
// It walks the chunks as the bytes arrive, keeping the description ("desc"), the magic cookie
// ("kuki") and the packet table ("pakt"); at the data chunk it announces the stream and hands
// out its packets, sized by the packet table when they differ. Any chunk but the data past
// 16 MiB is skipped, not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pf/media/internal/AudioStreamReader.h"

namespace pf::media {

class CafReader : public StreamReader {
public:
    using StreamReader::StreamReader;

    AudioStatus parse(const uint8_t* bytes, size_t size, bool discontinuity, int64_t fileOffset) override;
    AudioStatus finish() override;

private:
    enum class State { FileHeader, ChunkHeader, ChunkBody, DataEditCount, Data, Skip };

    bool take(size_t n, std::vector<uint8_t>* out);
    bool step(AudioStatus* status);
    void readChunk(const std::vector<uint8_t>& b, AudioStatus* status);
    static bool varint(const std::vector<uint8_t>& b, size_t& pos, uint64_t& out);
    void readPacketTable(const std::vector<uint8_t>& b);
    void announce();
    bool emitData(AudioStatus* status);

    State state_ = State::FileHeader;
    std::vector<uint8_t> pending_;
    int64_t position_ = 0;
    char chunkType_[4] = {};
    int64_t chunkSize_ = 0;
    int64_t skipLeft_ = 0;
    int64_t dataLeft_ = 0;
    std::optional<AudioStreamDescription> format_;
    std::optional<Data> cookie_;
    std::vector<uint32_t> sizes_, frames_;
    size_t nextPacket_ = 0;
    std::vector<AudioStreamPacketDescription> descs_;
};

}  // namespace pf::media
