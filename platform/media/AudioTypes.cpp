/*
 * Turns packed four-character codes back into text and builds stream descriptions for signed,
 * packed integer PCM.
 */
#include "pf/media/AudioTypes.h"

#include <cctype>

namespace pf {

std::string fourCCString(uint32_t code) {
    // Highest byte first, the same order fourCC packs them, so fourCC("stop") reads back as
    // "stop".
    char c[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    for (char ch : c)
        if (!std::isprint(static_cast<unsigned char>(ch))) return std::to_string(int32_t(code));
    return std::string(c, 4);
}

AudioStreamDescription AudioStreamDescription::linearPCM(double sampleRate, uint32_t channels, uint32_t bits) {
    AudioStreamDescription d;
    d.sampleRate = sampleRate;
    d.formatId = AudioFormat::LinearPCM;
    d.formatFlags = AudioFormatFlag::IsSignedInteger | AudioFormatFlag::IsPacked;
    // Whole bytes per sample times channels: 16-bit stereo gives 2 * 2 = 4 bytes per frame.
    d.bytesPerFrame = channels * (bits / 8);
    d.bytesPerPacket = d.bytesPerFrame;
    d.framesPerPacket = 1;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = bits;
    return d;
}

}  // namespace pf
