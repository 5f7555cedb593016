/*
 * Takes an audio file's bytes in pieces of any size and turns them into stream properties and
 * packets. AudioFileStream keeps the bytes in Impl::head until sniff recognises the first bytes,
 * or until 12 bytes have arrived and the hint decides. Impl::start then creates a backend:
 * AmrReader, CafReader, or a GstReader that drives a GStreamer parser or demuxer. Each backend
 * reports back through Impl as its StreamOutput: announce stores the properties and fires the
 * property listener, and deliver counts packets and forwards them. The getters read the stored
 * properties, while finish and close decide which later calls are refused.
 */
#include "pf/media/AudioFileStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gst/gst.h>

#include "pf/media/internal/AacConfig.h"
#include "pf/media/internal/AudioStreamReader.h"
#include "pf/media/internal/CafReader.h"
#include "pf/media/internal/ChunkScanner.h"
#include "pf/media/internal/Gst.h"

namespace pf {

namespace {

// The containers this parser can tell apart; Unknown means neither the first bytes nor the hint
// named one, and start refuses it.
enum class Kind { Unknown, MP3, ADTS, MP4, WAV, AIFF, CAF, AMR };

// The largest frame of each compressed format, which bounds a packet.
constexpr uint32_t kMp3MaxFrame = 1441;           // MPEG-1 layer III, 320 kbit/s at 32 kHz, padded
// A bound is this times the channel count, plus the header for ADTS: a stereo ADTS stream gives
// 768 * 2 + 9 = 1545 bytes, and stereo MP4 gives 1536.
constexpr uint32_t kAacMaxFramePerChannel = 768;  // 6144 bits a channel
constexpr uint32_t kAdtsHeader = 9;               // with CRC
// How long GstReader::finish waits for the element to report end of stream before it collects the
// last output.
constexpr double kDemuxerDrainSeconds = 5;
// 8 << 20 is 8 MiB; if a WAV or AIFF head grows past this without its data chunk being found, the
// file is treated as invalid.
constexpr size_t kLongestHead = 8 << 20;  // before a WAV or AIFF file's audio data

// Maps a detected Kind back to the file type code that fileFormat reports; Unknown maps to 0.
uint32_t fileTypeOf(Kind k) {
    switch (k) {
        case Kind::MP3: return AudioFileType::MP3;
        case Kind::ADTS: return AudioFileType::AAC_ADTS;
        case Kind::MP4: return AudioFileType::MPEG4;
        case Kind::WAV: return AudioFileType::WAVE;
        case Kind::AIFF: return AudioFileType::AIFF;
        case Kind::CAF: return AudioFileType::CAF;
        case Kind::AMR: return AudioFileType::AMR;
        case Kind::Unknown: return 0;
    }
    return 0;
}

// Used only when the first bytes say nothing. M4A and MPEG4 both map to MP4, and AIFC maps to
// AIFF; any other hint gives Unknown.
Kind kindOfHint(uint32_t hint) {
    if (hint == AudioFileType::MP3) return Kind::MP3;
    if (hint == AudioFileType::AAC_ADTS) return Kind::ADTS;
    if (hint == AudioFileType::M4A || hint == AudioFileType::MPEG4) return Kind::MP4;
    if (hint == AudioFileType::WAVE) return Kind::WAV;
    if (hint == AudioFileType::AIFF || hint == AudioFileType::AIFC) return Kind::AIFF;
    if (hint == AudioFileType::CAF) return Kind::CAF;
    if (hint == AudioFileType::AMR) return Kind::AMR;
    return Kind::Unknown;
}

// Enough bytes to test every pattern in sniff, the farthest of which ends at byte 12. Below this,
// an Unknown answer only means "wait for more".
constexpr size_t kSniffBytes = 12;

// What the first bytes say; Unknown when they say nothing (or are too few, unless `final`).
Kind sniff(const uint8_t* b, size_t n) {
    // A pattern matches only when n covers all of it, so a short head fails the test instead of
    // being read past its end.
    auto starts = [&](size_t at, const char* s) {
        size_t len = std::strlen(s);
        return n >= at + len && std::memcmp(b + at, s, len) == 0;
    };
    if (starts(0, "#!AMR\n")) return Kind::AMR;
    if (starts(0, "caff")) return Kind::CAF;
    if (starts(0, "RIFF") && starts(8, "WAVE")) return Kind::WAV;
    if (starts(0, "FORM") && (starts(8, "AIFF") || starts(8, "AIFC"))) return Kind::AIFF;
    // MP4 begins with a 4-byte box size, so its type is found at offset 4.
    if (starts(4, "ftyp")) return Kind::MP4;
    if (starts(0, "ID3")) return Kind::MP3;
    // A frame sync is 0xFF followed by a byte whose top three bits are set. A zero layer field
    // together with all four top bits set means ADTS; any nonzero layer means MP3; a zero layer
    // with only three sync bits stays Unknown.
    if (n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) {
        const int layer = (b[1] >> 1) & 3;
        if (layer == 0 && (b[1] & 0xF0) == 0xF0) return Kind::ADTS;
        if (layer != 0) return Kind::MP3;
    }
    return Kind::Unknown;
}

using Props = media::StreamProperties;

}  // namespace

// Holds both the stream's state and the StreamOutput that every backend reports into, so the
// properties and packet counts all end up in one place.
struct AudioFileStream::Impl final : media::StreamOutput {
    AudioFileStream* owner = nullptr;
    PropertyListener onProperty;
    PacketsListener onPackets;
    uint32_t hint = 0;
    Kind kind = Kind::Unknown;
    Props props;
    bool ready = false;
    std::vector<uint8_t> head;  // bytes kept until the format is known
    // The file offset the caller gave for the first head byte (-1 if not given); it is handed to
    // the backend together with the replayed head.
    int64_t headOffset = -1;
    uint32_t headFlags = 0;
    std::unique_ptr<media::StreamReader> backend;
    // Set by finish and cleared by a Discontinuity; while it is set, parseBytes refuses further
    // bytes.
    bool finished = false;
    bool closed = false;
    // Running totals over the packets actually forwarded; byteOffsetOfPacket divides one by the
    // other to get an average packet size.
    uint64_t packetsSeen = 0;
    uint64_t packetBytesSeen = 0;

    // A listener call fires only for the properties the backend filled in. ready is set before the
    // final ReadyToProducePackets call, so that listener already sees readyToProducePackets()
    // return true.
    void announce(Props p) override {
        props = std::move(p);
        // In the order a reader needs them: what the data is, then where it is, then go.
        if (props.format) onProperty(*owner, DataFormat);
        if (!props.formatList.empty()) onProperty(*owner, FormatList);
        if (props.cookie) onProperty(*owner, MagicCookieData);
        if (props.dataOffset) onProperty(*owner, DataOffset);
        if (props.byteCount) onProperty(*owner, AudioDataByteCount);
        ready = true;
        onProperty(*owner, ReadyToProducePackets);
    }

    void deliver(const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                 const AudioStreamPacketDescription* descriptions) override {
        // Empty deliveries and anything arriving after close are dropped before they are counted,
        // so the totals match what the listener received.
        if (!numberBytes || closed) return;
        packetsSeen += numberPackets;
        packetBytesSeen += numberBytes;
        onPackets(*owner, bytes, numberBytes, numberPackets, descriptions);
    }

    // GstReader checks this so that it describes the stream only on its first output.
    bool announced() const override { return ready; }

    AudioStatus start(Kind k);
};

namespace {

// ---- AMR: "#!AMR\n" and frames, each a packet ----------------------------------------------------

class AmrReader : public media::StreamReader {
public:
    using media::StreamReader::StreamReader;

    AudioStatus parse(const uint8_t* bytes, size_t size, bool discontinuity, int64_t) override {
        // After the magic, a jump makes the held partial frame meaningless, so it is dropped.
        // Before the magic, bytes keep accumulating.
        if (discontinuity && magicDone_) pending_.clear();
        pending_.insert(pending_.end(), bytes, bytes + size);
        if (!magicDone_) {
            // Fewer than 6 bytes cannot be checked yet, so the reader waits rather than failing.
            if (pending_.size() < 6) return AudioError::None;
            if (std::memcmp(pending_.data(), "#!AMR\n", 6) != 0) return AudioError::InvalidFile;
            pending_.erase(pending_.begin(), pending_.begin() + 6);
            magicDone_ = true;
            Props p;
            AudioStreamDescription f;
            f.sampleRate = 8000;
            f.formatId = AudioFormat::AMR;
            f.framesPerPacket = 160;
            f.channelsPerFrame = 1;
            p.format = f;
            // Frames begin immediately after the 6-byte magic.
            p.dataOffset = 6;
            // No packet bound: readers that decode these frames size their buffers for the
            // decoded sound, not for the tiny frames.
            s_.announce(std::move(p));
        }
        emitFrames();
        return AudioError::None;
    }

    // Whatever is left in pending_ is shorter than the frame its first byte announces.
    AudioStatus finish() override {
        // A frame cut off at the end is not a frame.
        pending_.clear();
        return AudioError::None;
    }

private:
    // Indexed by bits 3 to 6 of a frame's first byte. A frame's length is that byte plus the
    // entry, so an entry of 0 gives a one-byte frame.
    static constexpr int kPayload[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};

    // Walks whole frames from the front of pending_, describing each by its offset inside the
    // delivered block. All complete frames go out in one call, and only they are erased, so a
    // cut-off tail waits for the next bytes. For example, 14 pending bytes whose first byte has
    // index bits 0 hold one 13-byte frame, and 1 byte stays behind.
    void emitFrames() {
        descs_.clear();
        size_t pos = 0;
        while (pos < pending_.size()) {
            size_t length = 1 + size_t(kPayload[(pending_[pos] >> 3) & 15]);
            if (pending_.size() - pos < length) break;
            descs_.push_back({int64_t(pos), 0, uint32_t(length)});
            pos += length;
        }
        if (descs_.empty()) return;
        s_.deliver(pending_.data(), uint32_t(pos), uint32_t(descs_.size()), descs_.data());
        pending_.erase(pending_.begin(), pending_.begin() + long(pos));
    }

    std::vector<uint8_t> pending_;
    std::vector<AudioStreamPacketDescription> descs_;
    bool magicDone_ = false;
};

// ---- MP3, ADTS, MP4, WAV, AIFF through GStreamer -------------------------------------------------

bool describeCaps(GstCaps* caps, Kind kind, Props& p) {
    // Turns the first structure of the element's output caps into Props. It returns false when the
    // caps lack a positive rate and channel count or name a type not handled here; drain then
    // reports UnsupportedDataFormat.
    if (!caps || gst_caps_is_empty(caps)) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const std::string name = gst_structure_get_name(s);
    int rate = 0, channels = 0;
    gst_structure_get_int(s, "rate", &rate);
    gst_structure_get_int(s, "channels", &channels);
    if (rate <= 0 || channels <= 0) return false;
    AudioStreamDescription f;
    f.sampleRate = rate;
    f.channelsPerFrame = uint32_t(channels);
    if (name == "audio/mpeg") {
        int version = 0;
        gst_structure_get_int(s, "mpegversion", &version);
        // Only MPEG version 1 with layer III is taken as MP3; every other mpegversion is treated
        // as AAC.
        if (version == 1) {
            int layer = 3, audioVersion = 1;
            gst_structure_get_int(s, "layer", &layer);
            gst_structure_get_int(s, "mpegaudioversion", &audioVersion);
            if (layer != 3) return false;
            f.formatId = AudioFormat::MPEGLayer3;
            f.framesPerPacket = audioVersion == 1 ? 1152 : 576;
            p.upperBound = kMp3MaxFrame;
            p.maxPacket = kMp3MaxFrame;
        } else {
            f.formatId = AudioFormat::MPEG4AAC;
            f.framesPerPacket = 1024;
            const uint32_t bound = kAacMaxFramePerChannel * uint32_t(channels) + (kind == Kind::ADTS ? kAdtsHeader : 0);
            p.upperBound = bound;
            p.maxPacket = bound;
            // codec_data becomes the magic cookie. When AacConfig reports HE-AAC, the format list
            // gets the HE entry first and the plain AAC entry second. The HE entry's rate is the
            // extension rate, or else twice the core rate: a 22050 Hz core with no extension rate
            // gives 44100.
            const GValue* codecData = gst_structure_get_value(s, "codec_data");
            if (codecData && GST_VALUE_HOLDS_BUFFER(codecData)) {
                GstBuffer* cd = gst_value_get_buffer(codecData);
                GstMapInfo map;
                if (gst_buffer_map(cd, &map, GST_MAP_READ)) {
                    Data cookie(map.data, map.size);
                    gst_buffer_unmap(cd, &map);
                    if (auto config = media::AacConfig::parse(cookie); config && config->heAac) {
                        AudioFormatListItem he;
                        he.format = f;
                        he.format.formatId = config->psPresent ? AudioFormat::MPEG4AAC_HE_V2 : AudioFormat::MPEG4AAC_HE;
                        he.format.sampleRate = config->extensionSampleRate ? config->extensionSampleRate : rate * 2;
                        he.format.framesPerPacket = 2048;
                        p.formatList.push_back(he);
                        p.formatList.push_back({f, 0});
                    }
                    p.cookie = std::move(cookie);
                }
            }
        }
    } else if (name == "audio/x-raw") {
        const gchar* format = gst_structure_get_string(s, "format");
        const gchar* layout = gst_structure_get_string(s, "layout");
        // Only interleaved layouts are accepted. The format string's first letter gives the sample
        // kind and its digits the bit count.
        if (!format || (layout && std::strcmp(layout, "interleaved") != 0)) return false;
        std::string fmt = format;
        uint32_t bits = 0;
        // For "S16LE", stoul reads "16LE" up to the first non-digit and gives 16. "F32BE" sets the
        // float and big-endian flags. "U8" is too short for the endian check and is unsigned.
        bool isFloat = fmt[0] == 'F', isSigned = fmt[0] == 'S';
        try {
            bits = uint32_t(std::stoul(fmt.substr(1)));
        } catch (...) {
            return false;
        }
        // Bit counts that are not whole bytes are refused, and unsigned integer samples are
        // accepted only at 8 bits.
        if (bits % 8 || (!isFloat && !isSigned && bits != 8)) return false;
        f.formatId = AudioFormat::LinearPCM;
        f.formatFlags =
            (isFloat ? AudioFormatFlag::IsFloat : AudioFormatFlag::IsSignedInteger) | AudioFormatFlag::IsPacked |
            (fmt.size() > 3 && fmt.compare(fmt.size() - 2, 2, "BE") == 0 ? AudioFormatFlag::IsBigEndian : 0);
        // Every 8-bit format, S8 included, ends up without the signed-integer flag.
        if (bits == 8) f.formatFlags &= ~AudioFormatFlag::IsSignedInteger;
        f.bitsPerChannel = bits;
        // S16LE stereo gives 4 bytes per frame; at 44100 Hz the bit rate is 44100 * 4 * 8 =
        // 1411200.
        f.bytesPerFrame = bits / 8 * uint32_t(channels);
        f.bytesPerPacket = f.bytesPerFrame;
        f.framesPerPacket = 1;
        p.bitRate = uint32_t(rate) * f.bytesPerFrame * 8;
    } else {
        return false;
    }
    p.format = f;
    return true;
}

class GstReader : public media::StreamReader {
public:
    // For WAV and AIFF, holding_ starts true: the head is kept back and walked by scanner_ until
    // the audio data is found, and only then pushed to the element.
    GstReader(media::StreamOutput& s, Kind kind)
        : media::StreamReader(s),
          kind_(kind),
          scanner_(kind == Kind::WAV),
          holding_(kind == Kind::WAV || kind == Kind::AIFF) {}

    // Picks the GStreamer element and, for the elementary MP3 and ADTS streams, the caps to feed
    // it; the demuxers get no caps. Fails with UnsupportedFileType when the element cannot be
    // created.
    AudioStatus open() {
        const char* factory = nullptr;
        const char* caps = nullptr;
        switch (kind_) {
            case Kind::MP3:
                factory = "mpegaudioparse";
                caps = "audio/mpeg, mpegversion=(int)1";
                break;
            case Kind::ADTS:
                factory = "aacparse";
                caps = "audio/mpeg, mpegversion=(int)4, stream-format=(string)adts";
                break;
            case Kind::MP4: factory = "qtdemux"; break;
            case Kind::WAV: factory = "wavparse"; break;
            // In place, as for WAV: libav's AIFF demuxer plays on across a seek and spins on a cut file.
            case Kind::AIFF: factory = "aiffparse"; break;
            default: return AudioError::UnsupportedFileType;
        }
        driver_ = media::ElementDriver::create(factory, caps ? gst_caps_from_string(caps) : nullptr,
                                               media::ElementDriver::SegmentFormat::Bytes);
        return driver_ ? AudioError::None : AudioError::UnsupportedFileType;
    }

    AudioStatus parse(const uint8_t* bytes, size_t size, bool discontinuity, int64_t fileOffset) override {
        // Keeps the released head alive while it is pushed, because bytes is repointed into it.
        std::vector<uint8_t> head;
        if (holding_) {
            // GStreamer's parsers spin or crash on some damaged heads: they only see one our walk passed.
            if (discontinuity && !held_.empty()) return AudioError::InvalidFile;
            scanner_.feed(bytes, size);
            held_.insert(held_.end(), bytes, bytes + size);
            if (scanner_.damaged() || (!scanner_.dataOffset() && held_.size() > kLongestHead))
                return AudioError::InvalidFile;
            if (!scanner_.dataOffset()) return AudioError::None;
            // Once the data offset is known, the whole held head is pushed in one piece, starting
            // at offset 0.
            holding_ = false;
            head.swap(held_);
            bytes = head.data();
            size = head.size();
        }
        // This counts as a jump only after something has been pushed. It clears ended_ so that a
        // seek after the container's end can resume. With no fileOffset (-1), offset_ carries on
        // from where the last push ended.
        if (discontinuity && offset_ > 0) {
            ended_ = false;
            if (fileOffset >= 0) offset_ = fileOffset;
            // A jump resumes at the audio data, not in the head: wavparse spins on one a sample short.
            skip_ = 0;
            // If the audio data starts at 44 and the jump lands at 20, skip_ becomes 24 and
            // offset_ becomes 44, so the first 24 new bytes are dropped.
            if (const auto start = scanner_.dataOffset(); start && offset_ < *start) {
                skip_ = *start - offset_;
                offset_ = *start;
            }
            // Anything already out belongs to before the jump.
            for (GstBuffer* b : driver_->takeOutput()) gst_buffer_unref(b);
            driver_->flush(offset_);
        }
        // The skip may span several calls when the pieces are smaller than skip_.
        if (skip_ > 0) {
            const size_t n = size_t(std::min<int64_t>(skip_, int64_t(size)));
            bytes += n;
            size -= n;
            skip_ -= int64_t(n);
        }
        // Once the element has reported end of stream, further bytes are ignored until a jump.
        if (ended_ || !size) return AudioError::None;
        const GstFlowReturn flow = GstFlowReturn(driver_->pushBytes(bytes, size, offset_));
        // offset_ always advances by what was pushed, so it stays the file offset of the next
        // byte.
        offset_ += int64_t(size);
        if (flow == GST_FLOW_EOS) ended_ = true;  // the container said where its audio ends
        AudioStatus status = drain();
        // NOT_LINKED and EOS are tolerated. Any other flow becomes InvalidFile only when drain
        // returned no error of its own, so drain's error wins.
        if (flow != GST_FLOW_OK && flow != GST_FLOW_EOS && flow != GST_FLOW_NOT_LINKED && status == AudioError::None)
            status = AudioError::InvalidFile;
        return status;
    }

    AudioStatus finish() override {
        // A file that ends while still held yields neither packets nor an error.
        if (holding_) return AudioError::None;  // it ended before its audio data
        driver_->pushEndOfStream();
        driver_->waitForEndOfStream(kDemuxerDrainSeconds);
        return drain();
    }

private:
    // The first output triggers announce, using the element's caps. WAV and AIFF take the data
    // offset and byte count from the scanner; the others take the offset of the first buffer when
    // it is valid. When the caps are not understood, this output is released without delivery, and
    // the next drain tries again because nothing was announced.
    AudioStatus drain() {
        std::vector<GstBuffer*> out = driver_->takeOutput();
        if (out.empty()) return AudioError::None;
        AudioStatus status = AudioError::None;
        if (!s_.announced()) {
            Props p;
            GstCaps* caps = driver_->outputCaps();
            const bool known = describeCaps(caps, kind_, p);
            if (caps) gst_caps_unref(caps);
            if (!known) {
                status = AudioError::UnsupportedDataFormat;
            } else {
                if (kind_ == Kind::WAV || kind_ == Kind::AIFF) {
                    p.dataOffset = scanner_.dataOffset();
                    p.byteCount = scanner_.byteCount();
                } else if (GST_BUFFER_OFFSET_IS_VALID(out.front())) {
                    p.dataOffset = int64_t(GST_BUFFER_OFFSET(out.front()));
                }
                // The format's PCM-ness and frame size are fixed here, at announcement, and
                // deliver relies on them from then on.
                pcm_ = p.format->isPCM();
                bytesPerFrame_ = p.format->bytesPerFrame;
                s_.announce(std::move(p));
            }
        }
        if (status == AudioError::None) deliver(out);
        for (GstBuffer* b : out) gst_buffer_unref(b);
        return status;
    }

    // Concatenates all mapped buffers into bytes_; buffers that cannot be mapped are skipped. For
    // compressed data, each buffer becomes one packet described by its offset in bytes_.
    void deliver(const std::vector<GstBuffer*>& out) {
        bytes_.clear();
        descs_.clear();
        for (GstBuffer* b : out) {
            GstMapInfo map;
            if (!gst_buffer_map(b, &map, GST_MAP_READ)) continue;
            if (map.size) {
                if (!pcm_) descs_.push_back({int64_t(bytes_.size()), 0, uint32_t(map.size)});
                bytes_.insert(bytes_.end(), map.data, map.data + map.size);
            }
            gst_buffer_unmap(b, &map);
        }
        if (bytes_.empty()) return;
        if (pcm_) {
            // Only whole frames go out: 1001 bytes at 4 bytes per frame deliver 1000 bytes as 250
            // packets, and the 1-byte remainder is not delivered.
            const size_t whole = bytes_.size() / bytesPerFrame_ * bytesPerFrame_;
            s_.deliver(bytes_.data(), uint32_t(whole), uint32_t(whole / bytesPerFrame_), nullptr);
        } else {
            s_.deliver(bytes_.data(), uint32_t(bytes_.size()), uint32_t(descs_.size()), descs_.data());
        }
    }

    Kind kind_;
    media::ChunkScanner scanner_;
    std::unique_ptr<media::ElementDriver> driver_;
    // The file offset of the next byte to be pushed to the element.
    int64_t offset_ = 0;
    int64_t skip_ = 0;  // head bytes still to drop after a jump into them
    bool holding_;
    std::vector<uint8_t> held_;
    bool ended_ = false;
    bool pcm_ = false;
    uint32_t bytesPerFrame_ = 1;
    std::vector<uint8_t> bytes_;
    std::vector<AudioStreamPacketDescription> descs_;
};

}  // namespace

// AMR and CAF use the readers in this code base; every other known kind goes through GstReader.
// The backend is set only when open succeeds, so after a failure the head stays in place and the
// next parseBytes tries start again. kind is recorded even when start fails.
AudioStatus AudioFileStream::Impl::start(Kind k) {
    kind = k;
    switch (k) {
        case Kind::AMR: backend = std::make_unique<AmrReader>(*this); return AudioError::None;
        case Kind::CAF: backend = std::make_unique<media::CafReader>(*this); return AudioError::None;
        case Kind::Unknown: return AudioError::UnsupportedFileType;
        default: {
            auto reader = std::make_unique<GstReader>(*this, k);
            AudioStatus status = reader->open();
            if (status == AudioError::None) backend = std::move(reader);
            return status;
        }
    }
}

// The comparison ignores case but takes no leading dot: "MP3" matches, ".mp3" does not.
std::optional<uint32_t> AudioFileStream::fileTypeForExtension(const std::string& extension) {
    std::string e = extension;
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (e == "mp3") return AudioFileType::MP3;
    if (e == "wav") return AudioFileType::WAVE;
    if (e == "aifc") return AudioFileType::AIFC;
    if (e == "aiff" || e == "aif") return AudioFileType::AIFF;
    if (e == "m4a") return AudioFileType::M4A;
    if (e == "mp4") return AudioFileType::MPEG4;
    if (e == "caf") return AudioFileType::CAF;
    if (e == "aac") return AudioFileType::AAC_ADTS;
    if (e == "amr") return AudioFileType::AMR;
    return std::nullopt;
}

AudioFileStream::AudioFileStream() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

// close destroys the backend, so no callback fires after destruction.
AudioFileStream::~AudioFileStream() { close(); }

// Missing listeners are replaced by no-ops so Impl can call them without checks. The format is not
// chosen here, so status is always None.
std::unique_ptr<AudioFileStream> AudioFileStream::open(PropertyListener onProperty, PacketsListener onPackets,
                                                       uint32_t fileTypeHint, AudioStatus* status) {
    media::ensureGstreamer();
    std::unique_ptr<AudioFileStream> stream(new AudioFileStream);
    stream->impl_->onProperty = onProperty ? std::move(onProperty) : [](AudioFileStream&, uint32_t) {};
    stream->impl_->onPackets =
        onPackets ? std::move(onPackets)
                  : [](AudioFileStream&, const uint8_t*, uint32_t, uint32_t, const AudioStreamPacketDescription*) {};
    stream->impl_->hint = fileTypeHint;
    if (status) *status = AudioError::None;
    return stream;
}

AudioStatus AudioFileStream::parseBytes(const uint8_t* bytes, size_t size, uint32_t flags, int64_t fileOffset) {
    Impl& s = *impl_;
    if (s.closed) return AudioError::IllegalOperation;
    // After the end only a jump back into the file brings more bytes.
    if (s.finished && !(flags & Discontinuity)) return AudioError::IllegalOperation;
    // A jump re-opens a finished stream, including the case where size is 0.
    if (flags & Discontinuity) s.finished = false;
    if (!size) return AudioError::None;
    if (!s.backend) {
        // The offset and flags of the first piece are kept for the whole head.
        if (s.head.empty()) {
            s.headOffset = fileOffset;
            s.headFlags = flags;
        }
        s.head.insert(s.head.end(), bytes, bytes + size);
        // The whole head is sniffed again on every piece. For example, a head starting "ID3" is
        // MP3 after 3 bytes, while unrecognised bytes wait until 12 have arrived and then fall
        // back on the hint.
        Kind k = sniff(s.head.data(), s.head.size());
        if (k == Kind::Unknown) {
            if (s.head.size() < kSniffBytes) return AudioError::None;
            k = kindOfHint(s.hint);
        }
        AudioStatus status = s.start(k);
        if (status != AudioError::None) return status;
        std::vector<uint8_t> head;
        head.swap(s.head);
        // The head is replayed to the backend as one continuous piece from its first offset.
        return s.backend->parse(head.data(), head.size(), false, s.headOffset);
    }
    return s.backend->parse(bytes, size, (flags & Discontinuity) != 0, fileOffset);
}

// A second finish is refused until a Discontinuity. A head that never reached 12 bytes is sniffed
// once more here, falling back on the hint; with no bytes at all, nothing happens.
AudioStatus AudioFileStream::finish() {
    Impl& s = *impl_;
    if (s.closed || s.finished) return AudioError::IllegalOperation;
    s.finished = true;
    if (!s.backend) {
        if (s.head.empty()) return AudioError::None;
        Kind k = sniff(s.head.data(), s.head.size());
        if (k == Kind::Unknown) k = kindOfHint(s.hint);
        AudioStatus status = s.start(k);
        if (status != AudioError::None) return status;
        std::vector<uint8_t> head;
        head.swap(s.head);
        status = s.backend->parse(head.data(), head.size(), false, s.headOffset);
        if (status != AudioError::None) return status;
    }
    return s.backend->finish();
}

AudioStatus AudioFileStream::close() {
    // Calling close more than once is harmless; after the first call every parse call is refused.
    if (!impl_ || impl_->closed) return AudioError::None;
    impl_->closed = true;
    impl_->backend.reset();
    return AudioError::None;
}

bool AudioFileStream::readyToProducePackets() const { return impl_->ready; }

uint32_t AudioFileStream::fileFormat() const {
    return impl_->kind != Kind::Unknown ? fileTypeOf(impl_->kind) : impl_->hint;
}

namespace {
// Returns UnsupportedProperty when the property was never announced, converts the value into the
// caller's type, and with a null out only reports that the property exists.
template <class T, class U>
AudioStatus answer(const std::optional<T>& value, U* out) {
    if (!value) return AudioError::UnsupportedProperty;
    if (out) *out = U(*value);
    return AudioError::None;
}
}  // namespace

AudioStatus AudioFileStream::dataFormat(AudioStreamDescription* out) const { return answer(impl_->props.format, out); }

AudioStatus AudioFileStream::formatList(std::vector<AudioFormatListItem>* out) const {
    const Props& p = impl_->props;
    if (!p.format) return AudioError::UnsupportedProperty;
    // Without an announced list, the answer is a one-item list holding the data format with layout
    // tag 0.
    if (out) *out = p.formatList.empty() ? std::vector<AudioFormatListItem>{{*p.format, 0}} : p.formatList;
    return AudioError::None;
}

AudioStatus AudioFileStream::magicCookie(Data* out) const { return answer(impl_->props.cookie, out); }
AudioStatus AudioFileStream::audioDataByteCount(uint64_t* out) const { return answer(impl_->props.byteCount, out); }
AudioStatus AudioFileStream::audioDataPacketCount(uint64_t* out) const { return answer(impl_->props.packetCount, out); }
AudioStatus AudioFileStream::dataOffset(int64_t* out) const { return answer(impl_->props.dataOffset, out); }
AudioStatus AudioFileStream::packetSizeUpperBound(uint32_t* out) const { return answer(impl_->props.upperBound, out); }
AudioStatus AudioFileStream::maximumPacketSize(uint32_t* out) const { return answer(impl_->props.maxPacket, out); }
AudioStatus AudioFileStream::bitRate(uint32_t* out) const { return answer(impl_->props.bitRate, out); }

// For formats with a constant packet size, the offset is packet * bytesPerPacket and is exact.
// Otherwise it is the average packet size seen so far: after 10 packets totalling 4180 bytes,
// packet 100 gives 41800. Before any packet has been delivered, the answer is DataUnavailable.
AudioStatus AudioFileStream::byteOffsetOfPacket(int64_t packet, int64_t* byteOffset, bool* isEstimate) const {
    const Props& p = impl_->props;
    if (!p.format || packet < 0) return AudioError::UnsupportedProperty;
    if (p.format->bytesPerPacket) {
        if (byteOffset) *byteOffset = packet * int64_t(p.format->bytesPerPacket);
        if (isEstimate) *isEstimate = false;
        return AudioError::None;
    }
    if (!impl_->packetsSeen) return AudioError::DataUnavailable;
    if (byteOffset) *byteOffset = int64_t(double(packet) * double(impl_->packetBytesSeen) / double(impl_->packetsSeen));
    if (isEstimate) *isEstimate = true;
    return AudioError::None;
}

}  // namespace pf
