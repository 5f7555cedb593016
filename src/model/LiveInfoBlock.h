// A live broadcast of an article; its live state follows the rule of LiveItem.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// An article block holding one live broadcast; it reads its own fields after InfoBlock's and
// answers its state like a LiveItem.
class LiveInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // Passes the record address, end flag and start time to LiveItem::liveStateFor, so both types
    // give the same answer for the same values.
    int32_t getCurrentLiveState() const;

    // Of these fields, isSubscibed is the only one that initWithDictionary does not read.
    JV_PROPERTY(std::string, liveTitle, setLiveTitle)
    JV_PROPERTY(std::string, liveUrl, setLiveUrl)
    JV_PROPERTY(std::string, recordResId, setRecordResId)
    JV_PROPERTY(std::string, recordUrl, setRecordUrl)
    JV_PROPERTY(std::string, imageTitle, setImageTitle)
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(std::string, liveMIME, setLiveMIME)
    JV_PROPERTY(int64_t, startTime, setStartTime)
    JV_PROPERTY(int64_t, endTime, setEndTime)
    JV_PROPERTY(std::string, timeLabel, setTimeLabel)
    JV_PROPERTY(bool, isSubscibed, setIsSubscibed)
    JV_PROPERTY(bool, isEnd, setIsEnd)
};
