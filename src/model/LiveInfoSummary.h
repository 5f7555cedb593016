// A live-broadcast info.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoSummary.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class LiveItem;

// An info summary that also carries its live broadcasts.
class LiveInfoSummary : public InfoSummary {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Read with listOrNone, unlike the listOrEmpty reads of other types.
    JV_PROPERTY(JVList<LiveItem>, liveItems, setLiveItems)
};
