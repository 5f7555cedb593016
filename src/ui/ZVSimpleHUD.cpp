#include "ui/ZVSimpleHUD.h"

#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"

namespace {
// Each box carries its generation so that a pending auto-hide of a replaced box does nothing.
uint64_t gGeneration = 0;

pf::Ref<pf::Label> makeLabel(const std::string& text, const pf::Rect& r) {
    auto l = pf::make<pf::Label>(r);
    l->setText(text);
    l->setFont(pf::Font::systemFont(14));
    l->setTextColor(pf::Color::white());
    l->setBackgroundColor(pf::Color::clear());
    l->setTextAlignment(pf::TextAlignment::Center);
    l->setNumberOfLines(2);
    return l;
}
}  // namespace

pf::Ref<pf::Window> ZVSimpleHUD::hudWindow() {
    const float screenH = pf::Screen::main().bounds().size.height;
    pf::Ref<pf::Window> best;
    for (auto& w : pf::Window::windows()) {   // lowest first: ties go to the later window
        if (w->frame().size.height != screenH) continue;
        if (!best || w->windowLevel() >= best->windowLevel()) best = w;
    }
    return best;
}

void ZVSimpleHUD::showWithTitle(const std::string& title, const std::string& message) {
    auto window = hudWindow();
    if (!window) return;
    if (auto old = window->viewWithTag(kBoxTag)) old->removeFromSuperview();
    const float W = 230, H = 70, m = 15;
    auto b = window->bounds();
    auto box = pf::make<pf::View>(pf::Rect((b.size.width - W) / 2, (b.size.height - H) / 2, W, H));
    box->setTag(kBoxTag);
    box->setBackgroundColor(pf::Color(0, 0, 0, 0.8f));
    box->setUserInteractionEnabled(false);
    if (title.empty() || message.empty()) {
        box->addSubview(makeLabel(title.empty() ? message : title, pf::Rect(m, m, W - 2 * m, H - 2 * m)));
    } else {
        box->addSubview(makeLabel(title, pf::Rect(m, m, W - 2 * m, 20)));
        box->addSubview(makeLabel(message, pf::Rect(m, H - m - 20, W - 2 * m, 20)));
    }
    window->addSubview(box);
    uint64_t gen = ++gGeneration;
    std::weak_ptr<pf::View> weak = box;
    pf::DispatchQueue::main().after(kAutoHideSeconds, [weak, gen] {
        if (auto v = weak.lock(); v && gen == gGeneration) v->removeFromSuperview();
    });
}

void ZVSimpleHUD::hideAnimated(bool) {
    if (auto window = hudWindow())
        if (auto box = window->viewWithTag(kBoxTag)) box->removeFromSuperview();
}

void ZVSimpleHUD::showError(const std::optional<pf::Error>& error, const std::string& message) {
    if (error && error->domain() == ZVHTTPConnection::kErrorDomain) return showWithTitle("网络不给力, 请稍后再试", "");
    switch (error ? error->code() : 0) {
    case 102: return showWithTitle("昵称已存在", "");
    case 3001: return showWithTitle("已达上限, 关注失败", "");
    case 2001: return showWithTitle("投注失败, 竞猜积分不足", "");
    case 2000: return showWithTitle("投注已截止, 去试试其它竞猜吧", "");
    case 2002: return showWithTitle("投注失败, 竞猜不存在或已删除", "");
    case 2005: return showWithTitle("投注失败", "每日最多使用2个帐号进行投注");
    default: return showWithTitle(message, "");
    }
}
