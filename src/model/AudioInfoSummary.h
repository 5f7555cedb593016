// An audio info.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class AudioItem;

// A summary whose audioItems hold the info's clips, each an AudioItem parsed from an entry of
// "audios".
class AudioInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(JVList<AudioItem>, audioItems, setAudioItems)
};
