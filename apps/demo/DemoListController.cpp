/*
 * Shows a table of sample topics and opens a detail screen for the one chosen. loadView builds a
 * white root with a table filling it. viewDidLoad fills the topic list before wiring the data
 * source and reloading, so the first row count already sees every topic. A tap, or a direct
 * openRow call, pushes a detail controller titled with that topic.
 */
#include "DemoListController.h"

#include "DemoDetailController.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TableViewCell.h"

void DemoListController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    root->setBackgroundColor(pf::Color::white());
    table_ = pf::make<pf::TableView>(root->bounds(), pf::TableView::Style::Plain);
    table_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    root->addSubview(table_);
    setView(root);
}

void DemoListController::viewDidLoad() {
    setTitle("社区");
    topics_ = {
        {"新版本卡牌平衡性调整公告", "官方 · 2 小时前"}, {"周末线下赛报名开始了", "赛事 · 5 小时前"},
        {"新手入门：如何组一套快攻卡组", "攻略 · 昨天"}, {"竞猜：本周冠军会是谁？", "竞猜 · 昨天"},
        {"玩家原创同人画作精选", "同人 · 3 天前"},       {"服务器维护时间通知", "公告 · 3 天前"},
        {"卡牌数据库工具上线", "工具 · 1 周前"},         {"社区规则更新说明", "公告 · 2 周前"},
    };
    table_->setDataSource(self<DemoListController>());
    table_->setDelegate(self<DemoListController>());
    table_->reloadData();
}

// Zero until viewDidLoad fills the list.
int32_t DemoListController::numberOfRowsInSection(pf::TableView&, int32_t) { return int32_t(topics_.size()); }

pf::Ref<pf::TableViewCell> DemoListController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Cells are reused by the "topic" identifier; a new Subtitle cell is made only when none is
    // free.
    auto cell = table.dequeueReusableCell("topic");
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle, "topic");
    const Topic& t = topics_[size_t(indexPath.row)];
    cell->textLabel()->setText(t.title);
    cell->detailTextLabel()->setText(t.detail);
    cell->setAccessoryType(pf::TableViewCell::AccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<std::string> DemoListController::titleForHeaderInSection(pf::TableView&, int32_t) { return "热门话题"; }

void DemoListController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    openRow(indexPath.row, true);
}

void DemoListController::openRow(int32_t row, bool animated) {
    // Guards direct callers: with 8 topics, rows 0 to 7 open and 8 or −1 do nothing.
    if (row < 0 || size_t(row) >= topics_.size()) return;
    // Without a navigation controller, nothing is pushed.
    if (auto nav = navigationController())
        nav->pushViewController(pf::make<DemoDetailController>(topics_[size_t(row)].title), animated);
}
