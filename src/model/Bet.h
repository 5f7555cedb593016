// One bet of the user; the vote time is converted to seconds.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class Bet : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<Bet> betWithDictionary(const pf::Value& d) { return build<Bet>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, betMatchId, setBetMatchId)
    JV_PROPERTY(std::string, betId, setBetId)
    JV_PROPERTY(std::string, gameName, setGameName)
    JV_PROPERTY(std::string, teamA, setTeamA)
    JV_PROPERTY(std::string, teamB, setTeamB)
    JV_PROPERTY(int32_t, betPoints, setBetPoints)
    JV_PROPERTY(int32_t, voteSide, setVoteSide)
    JV_PROPERTY(int32_t, winPoint, setWinPoint)
    JV_PROPERTY(int64_t, voteTime, setVoteTime)
    // The time as the server sent it: the lists page by it, and seconds would lose the bets of
    // the boundary's own second.
    JV_PROPERTY(int64_t, voteTimeMilliseconds, setVoteTimeMilliseconds)
    JV_PROPERTY(int32_t, status, setStatus)
};
