/*
 * Fills the lottery's share parameters (share type 4, the application icon as both images, fixed
 * title and texts, the given delegate), then either re-applies them to the board already made or
 * opens a new JVShareListView through the router.
 */
#include "tools/lottery/LotteryShareBoard.h"

#include "ui/JVRouter.h"
#include "ui/UIImageCustomDir.h"

namespace LotteryShareBoard {

pf::Ref<pf::Object> show(const pf::Ref<pf::Object>& board, const pf::Ref<pf::ViewController>& from,
                         const pf::Ref<pf::Object>& delegate) {
    auto icon = CustomDir::imageWithFileName("login_icon_418");
    pf::Dictionary params{{"shareType", 4},
                          {"aImage", pf::Value(pf::Ref<pf::Object>(icon))},
                          {"oImage", pf::Value(pf::Ref<pf::Object>(icon))},
                          {"shareTitle", "抽奖啊抽奖啊"},
                          {"sourceName", "快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊"},
                          {"shareContent", "快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊"},
                          {"delegate", pf::Value(delegate)}};
    // A board is reused only when it is a routable overlay; null or any other object falls through
    // to a fresh one.
    if (auto shown = std::dynamic_pointer_cast<JVRoutableOverlay>(board)) {
        shown->applyRouteParameters(params);
        shown->showOver(from);
        return board;
    }
    return JVRouter::openOverlay("JVShareListView", params, from);
}

}  // namespace LotteryShareBoard
