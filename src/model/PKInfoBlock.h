// A PK inside an article; its id is the one inside "pk". The end time is carried as read.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class VoteItem;

class PKInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(int64_t, endTime, setEndTime)
    JV_PROPERTY(bool, finished, setFinished)
    JV_PROPERTY(JVList<VoteItem>, voteItems, setVoteItems)
};
