// A video of an article with its poster.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// An article block holding one video, read from the block's nested "video" object.
class VideoInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // The reply keys differ from these names: videoTitle comes from "mediaTitle" and videoUrl from
    // "mediaUrl". The two image fields describe the poster.
    JV_PROPERTY(std::string, videoTitle, setVideoTitle)
    JV_PROPERTY(std::string, videoUrl, setVideoUrl)
    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(uint32_t, videoDuration, setVideoDuration)
    JV_PROPERTY(std::string, videoMIME, setVideoMIME)
};
