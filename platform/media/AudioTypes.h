// The words the audio classes share: a stream's format (what the phone called a stream basic
// description), the description of one packet inside a buffer, four-character codes, and the
// status numbers the audio calls answer with (0 is success).
//
//   pf::AudioStreamDescription pcm = pf::AudioStreamDescription::linearPCM(8000, 1, 16);
//   pf::fourCC("mp3 ") == pf::AudioFormat::MPEGLayer3 ... pf::fourCCString(status)
#pragma once

#include <cstdint>
#include <string>

namespace pf {

using AudioStatus = int32_t;

constexpr uint32_t fourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}
// The code as four characters when all are printable, else its decimal value.
std::string fourCCString(uint32_t code);

namespace AudioFormat {
inline constexpr uint32_t LinearPCM = fourCC("lpcm");
inline constexpr uint32_t MPEG4AAC = fourCC("aac ");
inline constexpr uint32_t MPEG4AAC_HE = fourCC("aach");
inline constexpr uint32_t MPEG4AAC_HE_V2 = fourCC("aacp");
inline constexpr uint32_t MPEGLayer3 = fourCC(".mp3");
inline constexpr uint32_t AMR = fourCC("samr");
inline constexpr uint32_t AppleLossless = fourCC("alac");
inline constexpr uint32_t AppleIMA4 = fourCC("ima4");
}  // namespace AudioFormat

namespace AudioFormatFlag {
inline constexpr uint32_t IsFloat = 1;
inline constexpr uint32_t IsBigEndian = 2;
inline constexpr uint32_t IsSignedInteger = 4;
inline constexpr uint32_t IsPacked = 8;
}  // namespace AudioFormatFlag

// File types of the stream parser's hint.
namespace AudioFileType {
inline constexpr uint32_t MP3 = fourCC("MPG3");
inline constexpr uint32_t WAVE = fourCC("WAVE");
inline constexpr uint32_t AIFF = fourCC("AIFF");
inline constexpr uint32_t AIFC = fourCC("AIFC");
inline constexpr uint32_t M4A = fourCC("m4af");
inline constexpr uint32_t MPEG4 = fourCC("mp4f");
inline constexpr uint32_t CAF = fourCC("caff");
inline constexpr uint32_t AAC_ADTS = fourCC("adts");
inline constexpr uint32_t AMR = fourCC("amrf");
}  // namespace AudioFileType

struct AudioStreamDescription {
    double sampleRate = 0;
    uint32_t formatId = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;   // 0 for variable packet sizes
    uint32_t framesPerPacket = 0;  // 0 when packets differ
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;

    // Signed, packed, little-endian integer samples.
    static AudioStreamDescription linearPCM(double sampleRate, uint32_t channels, uint32_t bits);
    bool isPCM() const { return formatId == AudioFormat::LinearPCM; }
    bool operator==(const AudioStreamDescription&) const = default;
};

struct AudioStreamPacketDescription {
    int64_t startOffset = 0;
    uint32_t variableFramesInPacket = 0;  // 0 when the format's frames per packet apply
    uint32_t dataByteSize = 0;
};

// Status numbers of the audio calls, as the phone's audio toolbox numbered them.
namespace AudioError {
inline constexpr AudioStatus None = 0;
inline constexpr AudioStatus Unspecified = -1;
inline constexpr AudioStatus InvalidBuffer = -66687;
inline constexpr AudioStatus BufferEmpty = -66686;
inline constexpr AudioStatus DisposalPending = -66685;
inline constexpr AudioStatus InvalidProperty = -66684;
inline constexpr AudioStatus InvalidParameter = -66682;
inline constexpr AudioStatus CannotStart = -66681;
inline constexpr AudioStatus InvalidDevice = -66680;
inline constexpr AudioStatus BufferInQueue = -66679;
inline constexpr AudioStatus InvalidRunState = -66678;
inline constexpr AudioStatus CodecNotFound = -66673;
inline constexpr AudioStatus InvalidCodecAccess = -66672;
// The queue is not running, so it has no current time.
inline constexpr AudioStatus QueueStopped = int32_t(fourCC("stop"));
// File stream parser.
inline constexpr AudioStatus UnsupportedFileType = int32_t(fourCC("typ?"));
inline constexpr AudioStatus UnsupportedDataFormat = int32_t(fourCC("fmt?"));
inline constexpr AudioStatus UnsupportedProperty = int32_t(fourCC("pty?"));
inline constexpr AudioStatus BadPropertySize = int32_t(fourCC("!siz"));
inline constexpr AudioStatus InvalidFile = int32_t(fourCC("dta?"));
inline constexpr AudioStatus DataUnavailable = int32_t(fourCC("more"));
inline constexpr AudioStatus IllegalOperation = int32_t(fourCC("nope"));
// Audio session.
inline constexpr AudioStatus SessionNotInitialized = int32_t(fourCC("!ini"));
inline constexpr AudioStatus SessionNoHardware = int32_t(fourCC("nohw"));
}  // namespace AudioError

}  // namespace pf
