// The push settings screen ("通知推送"): the master switch, the five events that are pushed and
// vibration and sound, the last two sections shown only while pushes are on. Pushed by the
// settings screen (router: "JVPushSettingViewController"). Hub and synchronisation: see
// JVNoticeSettingScreen.
#pragma once

#include <vector>

#include "app/screens/JVNoticeSettingScreen.h"
#include "app/screens/JVSettingTableCell.h"

class JVPushSettingViewController : public JVNoticeSettingScreen, public JVSettingTableCellDelegate {
public:
    static constexpr float kRowHeight = 44, kHeaderHeight = 10;

    const std::vector<int32_t>& numberOfRowInSection() const { return numberOfRowInSection_; }

    void switchValueDidChangeAtCell(JVSettingTableCell& cell) override;

    int32_t numberOfSectionsInTableView(pf::TableView&) override { return int32_t(numberOfRowInSection_.size()); }
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    float heightForHeaderInSection(pf::TableView&, int32_t section) override {
        return section == 0 ? 0 : kHeaderHeight;
    }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;

protected:
    const char* screenTitle() const override { return "通知推送"; }
    bool clearsTimestamp() const override { return true; }
    void settingDidChange() override { computeRows(); }

private:
    void computeRows();
    // The field a detail row edits.
    struct Field {
        const char* title;
        const bool& (AppSetting::*get)() const;
        void (AppSetting::*set)(bool);
    };
    static const Field* fieldAt(pf::IndexPath indexPath);

    std::vector<int32_t> numberOfRowInSection_;
};
