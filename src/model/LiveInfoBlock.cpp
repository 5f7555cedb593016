/*
 * Fills an article's live block, the base InfoBlock fields first and then the live fields from the
 * object under "live", and answers its live state through LiveItem's shared rule.
 */
#include "model/LiveInfoBlock.h"

#include "model/LiveItem.h"

void LiveInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "live");
    setResId(JVRead::text(n, "resId"));
    liveTitle_ = JVRead::text(n, "mediaTitle");
    liveUrl_ = JVRead::text(n, "mediaUrl");
    recordResId_ = JVRead::text(n, "recordResId");
    recordUrl_ = JVRead::text(n, "recordUrl");
    imageTitle_ = JVRead::text(n, "imageTitle");
    imageUrl_ = JVRead::text(n, "imageUrl");
    liveMIME_ = JVRead::text(n, "mime");
    // Milliseconds to whole seconds by integer division: 1700000000999 becomes 1700000000.
    startTime_ = JVRead::int64(n, "startTime") / 1000;
    endTime_ = JVRead::int64(n, "endTime") / 1000;
    timeLabel_ = JVRead::text(n, "timeLabel");
    isEnd_ = JVRead::boolean(n, "finished");
}

int32_t LiveInfoBlock::getCurrentLiveState() const { return LiveItem::liveStateFor(recordUrl_, isEnd_, startTime_); }
