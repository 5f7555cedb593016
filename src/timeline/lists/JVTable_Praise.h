// A list of praises, each row the info detail's praise row (who praised, when), 50 points high,
// without a load-more row; a tap does nothing. No screen of the application owns one yet.
#pragma once

#include "ui/JVTable_Base.h"

class JVTable_Praise : public JVTable_Base {
public:
    static constexpr float kRowHeight = 50;
    using JVTable_Base::JVTable_Base;

    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    void didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath) override {}
};
