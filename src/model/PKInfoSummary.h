// A PK (a two-sided vote), read from the object under "pk". The end time is carried as read (32 bits).
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class VoteItem;

class PKInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(int64_t, endTime, setEndTime)
    JV_PROPERTY(bool, finished, setFinished)
    JV_PROPERTY(JVList<VoteItem>, pkItems, setPkItems)
};
