// The state of a vote or PK that the server answers after the user voted or joined; the screens
// copy it into the matching summary. The end time is carried as read (32 bits), never interpreted.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class VoteItem;

class Vote : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Vote> voteWithDictionary(const pf::Value& d) { return build<Vote>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(int32_t, count, setCount)
    JV_PROPERTY(int64_t, endTime, setEndTime)
    JV_PROPERTY(bool, finished, setFinished)
    JV_PROPERTY(JVList<VoteItem>, voteItems, setVoteItems)
};
