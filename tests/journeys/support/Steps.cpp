#include "journeys/support/Steps.h"

#include "app/screens/K6HomeViewController.h"
#include "tools/grid/K6ToolView.h"
#include "model/InfoSummary.h"

namespace journey {

void passFirstStart(Journey& j) {
    j.see("JVGuidesViewController");
    for (int page = 1; page < 4; ++page) j.drag({290, 300}, {30, 300});
    j.tapAt({160, 300});
    j.see("K6HomeViewController", {"玩家百宝箱"});
}

void signInWithPassport(Journey& j, const std::string& name, const std::string& password) {
    j.tap("星港通行证/邮箱");
    j.type(name);
    // The suggestions cover the password field until one is picked.
    j.tap(name + "@xinggang.com");
    j.tap("密码");
    j.type(password);
    j.tap("登录");
}

void signInFromFirstStart(Journey& j) {
    passFirstStart(j);
    j.tapAt({302, 42});
    j.see("JVLoginViewController", {"星港通行证登录", "手机号登录"});
    j.tap("星港通行证登录");
    j.see("JVPGVLoginViewController");
    signInWithPassport(j, "yunzhong", "k5demo123");
    j.see("K6HomeViewController");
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

// ---- Timelines ------------------------------------------------------------------------------

pf::Point onScreen(const pf::View& view, pf::Point local) {
    const pf::Point p = view.convertPoint(local, nullptr);
    const pf::Rect window = view.window()->frame();
    return {p.x + window.origin.x, p.y + window.origin.y};
}

pf::Ref<InfoSummaryBaseCell> rowOfKind(Journey& j, int32_t type, const std::string& infoId) {
    for (int drag = 0; drag < 24; ++drag) {
        for (const auto& cell : j.findAll<InfoSummaryBaseCell>()) {
            if (!cell->infoSummary() || cell->infoSummary()->infoType() != type) continue;
            if (!infoId.empty() && cell->infoSummary()->infoId() != infoId) continue;
            const float top = cell->convertRect(cell->bounds(), nullptr).origin.y;
            if (top >= 64 && top <= 300) return cell;
        }
        j.drag({160, 440}, {160, 320}, 0.8, 16);
    }
    j.check("a row of info type " + std::to_string(type) + " comes into sight", false);
    return nullptr;
}

pf::Point blankOf(Journey& j, InfoSummaryBaseCell& row) {
    for (float y = 44; y < row.bounds().size.height - 10; y += 6)
        for (float x : {240.0f, 160.0f, 290.0f}) {
            const pf::Point screen = onScreen(row, {x, y});
            if (screen.y > 80 && screen.y < 560 && row.hitTest({x, y}, nullptr) == row.bgBtn()) return screen;
        }
    j.check("a blank part of the row is in sight", false);
    return {};
}

}  // namespace journey
