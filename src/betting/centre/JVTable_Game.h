// Page 0 of the guess centre: the games with matches open for betting, below an optional
// activity banner (section 0, 60 points). A game opens its match lists (JVGuessListViewController,
// by class name, with the banner); the banner opens its activity page in the in-app browser.
#pragma once

#include "model/BetBanner.h"
#include "ui/JVTable_Base.h"

class JVTable_Game : public JVTable_Base {
public:
    static constexpr float kBannerHeight = 60;

    using JVTable_Base::JVTable_Base;

    const pf::Ref<BetBanner>& banner() const { return banner_; }
    void setBanner(const pf::Ref<BetBanner>& banner);
    // A separator header over a non-empty list without a banner; then the rows.
    void setDataSource(const pf::Array& rows);

    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

protected:
    void additionInitialize() override;

private:
    bool isBannerSection(int32_t section) const { return banner_ && section == 0; }
    pf::Ref<BetBanner> banner_;
};
