// A list whose cells hand every tap to its TimelineCellActions (JVTable_InfoList,
// JVTimelineHandler): the cell delegate's operations forwarded as they are, written once. The
// list makes `actions_` in its constructor, over its own settings:
//
//   class JVTimelineHandler : public PullListViewHandler, public TimelineCellActionForwarder, ... {};
//   actions_ = pf::make<TimelineCellActions>(*this, TimelineCellActions::Settings{...});
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/lists/TimelineCellActions.h"

class TimelineCellActionForwarder : public InfoSummaryBaseCellDelegate {
public:
    const std::optional<pf::IndexPath>& operationCellIndex() const { return actions_->operationCellIndex(); }
    const pf::Ref<TimelineCellActions>& actions() const { return actions_; }

    void votedInfoItem(const pf::Ref<InfoSummaryBaseCell>& cell, int32_t itemIndex) override {
        actions_->votedInfoItem(cell, itemIndex);
    }
    void praiseInfo(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) override { actions_->praiseInfo(cell, flag); }
    void clickImageView(const pf::Ref<InfoSummaryBaseCell>& cell) override { actions_->clickImageView(cell); }
    void previewHeadImageWithUrl(const std::string& url, pf::Rect frame,
                                 const pf::Ref<InfoSummaryBaseCell>& cell) override {
        actions_->previewHeadImageWithUrl(url, frame, cell);
    }
    void radioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) override { actions_->radioPlay(cell, flag); }
    void audioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) override { actions_->audioPlay(cell, flag); }
    void videoPlay(const pf::Ref<InfoSummary>& info) override { actions_->videoPlay(info); }
    void galleryPressed(const pf::Ref<InfoSummary>& info, int32_t index) override {
        actions_->galleryPressed(info, index);
    }
    void specialPressed(const pf::Ref<SpecialItem>& item) override { actions_->specialPressed(item); }
    void subscribeLive(const pf::Ref<InfoSummary>& info, bool flag) override { actions_->subscribeLive(info, flag); }
    // Answered only by lists whose settings ask for the live refresh.
    void requestCurrentCellData(const pf::Ref<InfoSummaryBaseCell>& cell) override {
        actions_->requestCurrentCellData(cell);
    }
    void cellButtonPressed(const pf::Ref<InfoSummaryBaseCell>& cell) override { actions_->cellButtonPressed(cell); }
    void moreSpecialsPressed(const pf::Ref<InfoSummary>& info) override { actions_->moreSpecialsPressed(info); }
    void userInfoPressed(const pf::Ref<InfoSummaryBaseCell>& cell) override { actions_->userInfoPressed(cell); }

protected:
    pf::Ref<TimelineCellActions> actions_;
};
