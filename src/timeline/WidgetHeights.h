// Heights that the vote and PK widgets reserve, shared by rows and quoted boxes.
#pragma once

#include "model/JVResponseObject.h"

class VoteItem;

namespace widget_heights {
float votingViewHeight(const JVList<VoteItem>& items);     // open vote: 40 per option less 10
float voteFinishViewHeight(const JVList<VoteItem>& items); // results: 45 per option
float pkViewHeight(const JVList<VoteItem>& items, float width);
bool anySelected(const JVList<VoteItem>& items);
}  // namespace widget_heights
