// A live broadcast attached to an info. Start and end times are seconds since 1970 (the server's
// milliseconds divided by 1000); getCurrentLiveState() answers what the timeline and detail
// screens show.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class LiveItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<LiveItem> itemWithDictionary(const pf::Value& d) { return build<LiveItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    enum LiveState : int32_t {
        kLiveNotStarted = 0,
        kLiveStartingSoon = 1,
        kLiveOn = 2,
        kLiveEnded = 3,
        kLiveRecorded = 4
    };
    // A recording wins, then the end flag; otherwise the start time against the clock's now:
    // within 300 whole seconds ahead is "starting", further ahead "not started", passed is live
    // (the end time plays no part: the server reports the end).
    static int32_t liveStateFor(const std::string& recordUrl, bool isEnd, int64_t startTime);
    int32_t getCurrentLiveState() const { return liveStateFor(recordUrl_, isEnd_, startTime_); }

    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(std::string, mediaTitle, setMediaTitle)
    JV_PROPERTY(std::string, mediaUrl, setMediaUrl)
    JV_PROPERTY(std::string, recordUrl, setRecordUrl)
    JV_PROPERTY(std::string, recordResId, setRecordResId)
    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(int64_t, startTime, setStartTime)
    JV_PROPERTY(int64_t, endTime, setEndTime)
    JV_PROPERTY(int32_t, duration, setDuration)
    JV_PROPERTY(std::string, timeLabel, setTimeLabel)
    JV_PROPERTY(bool, isEnd, setIsEnd)
};
