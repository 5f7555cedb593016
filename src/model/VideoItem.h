// A video attached to an info, with its poster image.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// Element type of VideoInfoSummary's list of videos.
class VideoItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<VideoItem> itemWithDictionary(const pf::Value& d) { return build<VideoItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Each field copies the reply key of the same name. The media fields describe the video and
    // the image fields describe its poster.
    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(std::string, mediaTitle, setMediaTitle)
    JV_PROPERTY(std::string, mediaUrl, setMediaUrl)
    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(int32_t, duration, setDuration)
};
