// A discussion: the author's text with pictures and voice clips, and the reposted item when it
// reposts one. data() writes it back as a one-item list reply (how a quoted discussion is kept
// with a draft).
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"
#include "pf/foundation/Data.h"

class ImageItem;
class AudioItem;

class DiscussInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // The bytes of a one-item list reply holding this discussion; see the .cpp for what is kept.
    pf::Data data() const;

    JV_PROPERTY(JVList<ImageItem>, imageItems, setImageItems)
    JV_PROPERTY(JVList<AudioItem>, audioItems, setAudioItems)
    JV_PROPERTY(pf::Ref<InfoSummary>, originInfo, setOriginInfo)
};
