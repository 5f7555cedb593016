// A league heading the match lists; it names itself to the tab strip by its id and name.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class BetCompetition : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<BetCompetition> competitionWithDictionary(const pf::Value& d) { return build<BetCompetition>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // The tab strip's item protocol.
    const std::string& tableHeadColumnId() const { return competitionId_; }
    const std::string& tableHeadColumnName() const { return competitionName_; }

    JV_PROPERTY(std::string, competitionId, setCompetitionId)
    JV_PROPERTY(std::string, competitionName, setCompetitionName)
};
