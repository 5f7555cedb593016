// The share board the lottery screens offer for one more draw: the self-made card kind with the
// lottery's own title and texts and the application's icon. Made on the first share and shown
// again on later ones; the delegate hears the share's outcome.
//
//   shareListView_ = LotteryShareBoard::show(shareListView_, self<pf::ViewController>(), self<pf::Object>());
#pragma once

#include "pf/foundation/Object.h"
#include "pf/ui/ViewController.h"

namespace LotteryShareBoard {

// `board` shown again, or a new one when there is none yet; answers the board (null when the
// share screens are not installed).
pf::Ref<pf::Object> show(const pf::Ref<pf::Object>& board, const pf::Ref<pf::ViewController>& from,
                         const pf::Ref<pf::Object>& delegate);

}  // namespace LotteryShareBoard
