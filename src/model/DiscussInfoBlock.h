// The body of a discussion in the detail screen: its text (from "discuss"), pictures and voice
// clips.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class ImageItem;
class AudioItem;

class DiscussInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(JVList<ImageItem>, imageItems, setImageItems)
    JV_PROPERTY(JVList<AudioItem>, audioItems, setAudioItems)
};
