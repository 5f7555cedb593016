#include "journeys/support/Steps.h"

#include "app/screens/K6HomeViewController.h"
#include "tools/grid/K6ToolView.h"

namespace journey {

void passFirstStart(Journey& j) {
    j.see("JVGuidesViewController");
    for (int page = 1; page < 4; ++page) j.drag({290, 300}, {30, 300});
    j.tapAt({160, 300});
    j.see("K6HomeViewController", {"玩家百宝箱"});
}

pf::Ref<pf::View> toolIcon(Journey& j, size_t index) {
    auto home = j.top<K6HomeViewController>();
    if (!home) j.check("the home screen is on top", false);
    const auto& tools = home->tools();
    if (index >= tools.size()) j.check("the home has tool " + std::to_string(index), false);
    for (const auto& icon : j.findAll<K6ToolView>())
        if (icon->tool() == tools[index]) return icon;
    j.check("the icon of tool " + tools[index]->nameK6Tool() + " shows", false);
    return nullptr;
}

}  // namespace journey
