/*
 * Reads the summary fields, then the "videos" list as VideoItem objects.
 */
#include "model/VideoInfoSummary.h"

#include "model/VideoItem.h"

void VideoInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    videoItems_ = JVRead::listOrNone<VideoItem>(d, "videos");
}
