// The summary row of the match detail: the state, the odds type, the number of bets and one line
// per bet the user placed on the match.
#pragma once

#include "model/BetRecord.h"
#include "model/JVResponseObject.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "ui/ScreenServices.h"

class JVGuessBriefInfoCellDelegate {
public:
    virtual ~JVGuessBriefInfoCellDelegate() = default;
    virtual void shareBetItem(const pf::Ref<BetRecord>& record) = 0;
};

class JVGuessBriefInfoCell : public pf::TableViewCell, protected ScreenServices {
public:
    static pf::Ref<JVGuessBriefInfoCell> create();
    JVGuessBriefInfoCell();

    void configView();
    void getCellWithRecordList(const JVList<BetRecord>& records);
    // 24 without a list, 44 + 40 per record with one.
    static float getCellHeightWithRecordList(const JVList<BetRecord>& records);
    void shareBetItem(const pf::Ref<pf::Object>& sender);

    void setDelegate(pf::Weak<JVGuessBriefInfoCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Label>& endTimeLabel() const { return endTimeLabel_; }
    const pf::Ref<pf::Label>& oddsTypeLabel() const { return oddsTypeLabel_; }
    const pf::Ref<pf::Label>& countLabel() const { return countLabel_; }
    const pf::Ref<pf::View>& betRecordsView() const { return betRecordsView_; }

private:
    pf::Ref<pf::Label> endTimeLabel_, oddsTypeLabel_, countLabel_;
    pf::Ref<pf::View> betRecordsView_;
    JVList<BetRecord> voteRecordList_;
    pf::Weak<JVGuessBriefInfoCellDelegate> delegate_;
};
