// A video info.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class VideoItem;

// A summary whose only addition is its list of attached videos.
class VideoInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Built from the reply's "videos" array through listOrNone.
    JV_PROPERTY(JVList<VideoItem>, videoItems, setVideoItems)
};
