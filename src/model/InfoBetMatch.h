// A match offered for betting inside an article.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// Filled by initWithDictionary from one match dictionary; unlike the banner and cover items, it
// has no archive support.
class InfoBetMatch : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<InfoBetMatch> matchWithDictionary(const pf::Value& d) { return build<InfoBetMatch>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // matchId holds "guessingId"; the other four properties mirror keys of the same names.
    JV_PROPERTY(std::string, matchId, setMatchId)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, teamA, setTeamA)
    JV_PROPERTY(std::string, teamB, setTeamB)
    JV_PROPERTY(std::string, gameName, setGameName)
};
