// An audio clip of an article.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// An InfoBlock whose four audio fields all come from the nested "audio" dictionary, not from the
// block's top level.
class AudioInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, audioTitle, setAudioTitle)
    JV_PROPERTY(std::string, audioUrl, setAudioUrl)
    JV_PROPERTY(uint32_t, audioDuration, setAudioDuration)
    JV_PROPERTY(std::string, audioMIME, setAudioMIME)
};
