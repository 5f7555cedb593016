// A competition as an item of the tab strip (the model layer knows nothing of the strip).
#pragma once

#include "model/BetCompetition.h"
#include "ui/JVMenuHead.h"

class BetCompetitionTab : public pf::Object, public JVTableHeadColumnDelegate {
public:
    explicit BetCompetitionTab(pf::Ref<BetCompetition> competition) : competition_(std::move(competition)) {}
    std::string tableHeadColumnName() const override { return competition_->competitionName(); }
    std::string tableHeadColumnId() const override { return competition_->competitionId(); }
    const pf::Ref<BetCompetition>& competition() const { return competition_; }

private:
    pf::Ref<BetCompetition> competition_;
};
