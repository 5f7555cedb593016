#include "journeys/support/Steps.h"

#include <cmath>

#include "app/screens/K6HomeViewController.h"
#include "tools/grid/K6ToolListView.h"
#include "tools/grid/K6ToolView.h"
#include "pf/foundation/Text.h"
#include "ui/RichAttributedLabel.h"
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

// ---- Tools by id ----------------------------------------------------------------------------

pf::Ref<K6ToolView> toolIconWithId(Journey& j, const std::string& toolId) {
    auto home = j.top<K6HomeViewController>();
    j.check("the home screen is on top", home != nullptr);
    auto grid = std::dynamic_pointer_cast<K6ToolListView>(home->toolListView());
    j.check("the home shows its tool grid", grid != nullptr);
    for (const auto& icon : grid->toolViews()) {
        if (icon->tool()->toolId() != toolId) continue;
        const float width = grid->scrollView()->bounds().size.width;
        const int page = int(std::floor(icon->frame().origin.x / width));
        const pf::Point centre = grid->convertPoint({grid->bounds().size.width / 2, grid->bounds().size.height / 2}, nullptr);
        for (int turns = 0; turns < 4; ++turns) {
            const int shown = int(std::lround(grid->scrollView()->contentOffset().x / width));
            if (shown == page) break;
            const float dx = shown < page ? -200 : 200;
            j.drag({centre.x - dx / 2, centre.y}, {centre.x + dx / 2, centre.y}, 0.3);
        }
        return icon;
    }
    j.check("the grid has the icon of tool " + toolId, false);
    return nullptr;
}

}  // namespace journey

namespace journey {

// ---- Rich texts and the own home page ------------------------------------------------------------

void tapLink(Journey& j, const std::string& link) {
    for (const auto& label : j.findAll<RichAttributedLabel>()) {
        const pf::Range at = pf::text::rangeOf(label->attributedText().string(), link);
        if (!at.found()) continue;
        for (const auto& l : label->customLinks()) {
            if (l.range.location > at.location || l.range.location + l.range.length < at.location + at.length) continue;
            auto rects = label->highlightRectsForLink(l);
            if (rects.empty()) continue;
            j.tapAt(label->convertPoint({rects.front().midX(), rects.front().midY()}, nullptr));
            return;
        }
    }
    j.check("the link " + link + " shows", false);
}

void signOutFromSettings(Journey& j) {
    j.see("JVSettingsViewController", {"云中漫步"});
    j.tap("云中漫步");
    j.see("JVAccountsViewController", {"云中漫步", "退出当前帐号"});
    j.tap("退出当前帐号");
    j.see("JVAccountsViewController", {"确定退出当前帐号吗？", "退出后, 你将以游客身份浏览"});
    j.tap("确定");
}

void openOwnHomePage(Journey& j) {
    j.tapAt({302, 42});
    j.see("JVMeViewController", {"消息泡", "我的主页"});
    j.tap("我的主页");
    j.see("JVMeViewController", {"发表", "草稿", "我的第一条讨论，大家多多指教 #卡组分享#"});
}

}  // namespace journey

namespace journey {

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
