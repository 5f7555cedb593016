#include "journeys/support/Steps.h"

#include "app/screens/K6HomeViewController.h"
#include "tools/grid/K6ToolView.h"
#include "pf/foundation/Text.h"
#include "ui/RichAttributedLabel.h"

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

void openOwnHomePage(Journey& j) {
    j.tapAt({302, 42});
    j.see("JVMeViewController", {"消息泡", "我的主页"});
    j.tap("我的主页");
    j.see("JVMeViewController", {"发表", "草稿", "我的第一条讨论，大家多多指教 #卡组分享#"});
}

}  // namespace journey
