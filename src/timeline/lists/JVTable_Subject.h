// The game subjects a user subscribes to: one row per subject (a subscribe cell of layout 0 on
// the own list, 2 on another user's) and, under a tapped subject, one drop-down row holding the
// list of that subject's sources. It keeps the subjects' counters in step with subscriptions
// changed anywhere ("Notification_SourceSubsStateChange") and may tell its owner through
// JVTableCounts (subscribeCountMinus); on the own list it asks for a refresh when a subject has
// no subscribed source left.
#pragma once

#include <string>
#include <vector>

#include "pf/runtime/Lifetime.h"
#include "timeline/cells/JVSubscribeCell.h"
#include "ui/JVTable_Base.h"

class Subject;

class JVTable_Subject : public JVTable_Base, public JVSubscribeCellDelegate {
public:
    static constexpr float kSubjectRowHeight = 52;
    static constexpr float kSourceRowHeight = 50;
    static constexpr double kReopenDelay = 0.25;

    explicit JVTable_Subject(std::optional<pf::Rect> frame = std::nullopt);
    ~JVTable_Subject() override;

    bool iShowActionButton() const { return iShowActionButton_; }
    void setIShowActionButton(bool on) { iShowActionButton_ = on; }
    bool isShowTableViewHeader() const { return isShowTableViewHeader_; }
    void setIsShowTableViewHeader(bool on) { isShowTableViewHeader_ = on; }
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    const std::vector<std::string>& dropDownOrNotArray() const { return dropDownOrNotArray_; }

    void setDataSource(const pf::Array& subjects);
    // -2 for the load-more row, -1 for a drop-down row, else the subject's index.
    int32_t subjectIndexOfCellIndex(int32_t row) const;
    void dropDownRowAtIndexPath(pf::IndexPath indexPath);
    void cellClicked(JVSubscribeCell& cell) override;
    void sourceSubsStateChange(const pf::Notification& notification);

    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForHeaderInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

protected:
    void additionInitialize() override;

private:
    pf::Ref<Subject> subjectAt(size_t index) const;
    // The row of this table that is, or holds, the view a change was posted with.
    std::optional<pf::IndexPath> rowHolding(const pf::Value& poster) const;
    void setArrow(int32_t row, bool open);

    bool iShowActionButton_ = true, isShowTableViewHeader_ = true;
    std::vector<std::string> dropDownOrNotArray_;
    int32_t type_ = 0;
    pf::Lifetime lifetime_;
};
