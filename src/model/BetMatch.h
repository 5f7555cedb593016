// A bettable match with its options, the user's records on it and the infos about it. Times
// are seconds. The guess screens change the pick, options and records in place.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"
#include <memory>
#include <vector>

class BetItem;
class BetRecord;
class InfoSummary;

class BetMatch : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetMatch> matchWithDictionary(const pf::Value& d) { return build<BetMatch>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // The option the user picked (activeBetItemIndex counts from 1), or none; an index out of
    // range is logged and counts as no pick.
    pf::Ref<BetItem> getActiveBetItem() const;

    JV_PROPERTY(std::string, matchId, setMatchId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, teamA, setTeamA)
    JV_PROPERTY(std::string, teamB, setTeamB)
    JV_PROPERTY(JVList<BetItem>, betItems, setBetItems)
    JV_PROPERTY(int32_t, rateType, setRateType)
    JV_PROPERTY(int32_t, status, setStatus)
    JV_PROPERTY(int32_t, betCount, setBetCount)
    JV_PROPERTY(int64_t, startTime, setStartTime)
    JV_PROPERTY(int64_t, endTime, setEndTime)
    JV_PROPERTY(int64_t, createTime, setCreateTime)
    JV_PROPERTY(std::shared_ptr<std::vector<std::string>>, infoIds, setInfoIds)
    JV_PROPERTY(int32_t, minPoints, setMinPoints)
    JV_PROPERTY(int32_t, maxPoints, setMaxPoints)
    JV_PROPERTY(bool, sharePoints, setSharePoints)
    JV_PROPERTY(JVList<InfoSummary>, infos, setInfos)
    JV_PROPERTY(JVList<BetRecord>, betRecords, setBetRecords)
    JV_PROPERTY(int32_t, activeBetItemIndex, setActiveBetItemIndex)
};
