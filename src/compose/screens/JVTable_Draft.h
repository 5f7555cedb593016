// The drafts of the signed-in user, newest first: one JVCell_Draft a row. A tap reopens the draft
// on the write screen (presented modally); when that screen closes the list reads the drafts
// again, so a reopened draft that was sent or discarded leaves it. Made for the drafts tab of the
// user's own home page, which hands it DraftManager::draftsWithUserId.
#pragma once

#include "model/Draft.h"
#include "ui/JVCellBase.h"
#include "ui/JVTable_Base.h"

class JVTable_Draft : public JVTable_Base, public JVTableCellDelegate {
public:
    using JVTable_Base::JVTable_Base;

    // Reads the drafts of the user signed in now (load-more row off).
    void reloadDrafts();

    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 1; }
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return 5; }
    float heightForFooterInSection(pf::TableView&, int32_t) override { return 0.000001f; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView&, int32_t) override;
    pf::Ref<pf::View> viewForFooterInSection(pf::TableView&, int32_t) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void cellClicked(JVCellBase& cell) override;

    // The write screen this list opened has gone: the drafts are read again.
    void writeScreenClosed();

private:
    void openDraft(size_t index);
};
