/*
 * Fills a live broadcast from a dictionary and decides its state from the recording address, the
 * end flag and the start time against the clock.
 */
#include "model/LiveItem.h"

#include "pf/runtime/Clock.h"

void LiveItem::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    mediaTitle_ = JVRead::text(d, "mediaTitle");
    mediaUrl_ = JVRead::text(d, "mediaUrl");
    recordUrl_ = JVRead::text(d, "recordUrl");
    recordResId_ = JVRead::text(d, "recordResId");
    imageTitle_ = JVRead::text(d, "imageTitle");
    imageUrl_ = JVRead::text(d, "imageUrl");
    // Milliseconds to whole seconds by integer division, since liveStateFor compares seconds.
    startTime_ = JVRead::int64(d, "startTime") / 1000;
    endTime_ = JVRead::int64(d, "endTime") / 1000;
    duration_ = JVRead::int32(d, "duration");
    timeLabel_ = JVRead::text(d, "timeLabel");
    isEnd_ = JVRead::boolean(d, "finished");
}

int32_t LiveItem::liveStateFor(const std::string& recordUrl, bool isEnd, int64_t startTime) {
    if (!recordUrl.empty()) return kLiveRecorded;
    if (isEnd) return kLiveEnded;
    const double now = pf::Clock::current().now().timeIntervalSince1970();
    const double start = double(startTime);
    // With start 1000 and now 800.5 the gap truncates to 199, so it is starting soon; with now 600
    // the gap is 400, so it is not started.
    if (now < start) return int64_t(start - now) <= 300 ? kLiveStartingSoon : kLiveNotStarted;
    if (now > start) return kLiveOn;
    // Reached only when now equals the start exactly.
    return kLiveNotStarted;
}
