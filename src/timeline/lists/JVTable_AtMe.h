// The discussion page of the @-me screen: an info list whose rows are infos (timeline cells) or
// comments addressed to the user (the people subsystem's comment rows). Everything else is the
// info list's.
#pragma once

#include "timeline/lists/JVTable_InfoList.h"

class JVTable_AtMe : public JVTable_InfoList {
public:
    using JVTable_InfoList::JVTable_InfoList;

    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
};
