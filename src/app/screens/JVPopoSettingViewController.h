// The message-bubble settings screen ("消息泡提醒"): whose private messages and whose comments
// reach the user (everyone, or the people the user follows). Pushed by the settings screen
// (router: "JVPopoSettingViewController"). Hub and synchronisation: see JVNoticeSettingScreen.
#pragma once

#include "app/screens/JVNoticeSettingScreen.h"

class JVPopoSettingViewController : public JVNoticeSettingScreen {
public:
    static constexpr float kRowHeight = 44, kHeaderHeight = 30;
    static constexpr int64_t kTitleTag = 1, kTickTag = 2;

    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 2; }
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 2; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return kHeaderHeight; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

protected:
    const char* screenTitle() const override { return "消息泡提醒"; }
    bool clearsTimestamp() const override { return false; }

private:
    bool fieldOfSection(int32_t section) const;
};
